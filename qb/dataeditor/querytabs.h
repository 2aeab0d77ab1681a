// The period and link tabs under the query windows' grids: a controller (Tab) asks its owner through
// four callbacks how many items there are, which is current, what each is called and what to do
// when the user picks one; the tab bar keeps a pointer back to it so the query records can refresh
// it after they change the query's period or link.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtWidgets/QTabBar>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/gui/periodtabbar.h"

class QtTAVTabBar;

using TabCountFn = int32_t (*)(void* context);
using TabCurrentFn = int32_t (*)(void* context);
using TabNameFn = std::string (*)(void* context, int32_t index);  // UTF-8
using TabSelectFn = void (*)(void* context, int32_t index);
// Optional: every item's name in one call, in item order (UTF-8; items past its end are named ""),
// for lists whose names cost a walk from the start each (the periods).
using TabNamesFn = std::vector<std::string> (*)(void* context);

class Tab : public QObject {
    Q_OBJECT

public:
    // The owner window becomes the QObject parent: the controller goes with the window, after its
    // tab bar stopped using it.
    Tab(QObject* owner, const char* name, TabCountFn countFn, void* countContext, TabCurrentFn currentFn,
        void* currentContext, TabNameFn nameFn, void* nameContext, TabSelectFn selectFn, void* selectContext,
        TabNamesFn namesFn = nullptr);

    // Brings the tab texts and the current tab in line with the callbacks; never calls selectFn.
    virtual void refresh();
    virtual int mapTabIndex(int tabIndex);
    virtual QtTAVTabBar* createTabBar(QWidget* parent);

    QtTAVTabBar* tabBar() const { return tabBar_; }
    void setTabBar(QtTAVTabBar* bar) { tabBar_ = bar; }
    bool periodMode() const { return periodMode_; }
    QString itemText(int index) const;
    // The texts of items 0 to count - 1 (through namesFn when there is one, with nameContext).
    QStringList itemTexts(int count) const;

public slots:
    void slotTabSelected(int tabIndex);

protected:
    QtTAVTabBar* newBar(QWidget* parent);
    int count() const { return countFn_ ? countFn_(countContext_) : 0; }
    int current() const { return currentFn_ ? currentFn_(currentContext_) : -1; }
    static void setCurrentQuietly(QTabBar* bar, int index);

    QtTAVTabBar* tabBar_ = nullptr;
    TabCountFn countFn_;
    void* countContext_;
    TabCurrentFn currentFn_;
    void* currentContext_;
    TabNameFn nameFn_;
    void* nameContext_;
    TabSelectFn selectFn_;
    void* selectContext_;
    TabNamesFn namesFn_;
    bool periodMode_ = false;
};

// The query windows' variant: created as "periodTab" it follows the main window's period tabs
// (the periods in use, or the groups of the chosen level); item texts lose their first
// parenthesised part.
class TabUI : public Tab {
    Q_OBJECT

public:
    static TabUI* create(QWidget* parent, const char* name, TabCountFn countFn, void* countContext,
                         TabCurrentFn currentFn, void* currentContext, TabNameFn nameFn, void* nameContext,
                         TabSelectFn selectFn, void* selectContext, TabNamesFn namesFn = nullptr);
    void refresh() override;
    int mapTabIndex(int tabIndex) override;
    QtTAVTabBar* createTabBar(QWidget* parent) override;

private:
    using Tab::Tab;
    bool followsLevel() const;
};

// A bar may have a tab per period: it gets and renames its tabs in one go (PeriodTabBar::setTabs),
// since QTabBar lays out every tab again after each one added or renamed.
class QtTAVTabBar : public PeriodTabBar {
    Q_OBJECT

public:
    QtTAVTabBar(QWidget* parent, Tab* tab) : PeriodTabBar(parent), tab_(tab) {}
    Tab* tab() const { return tab_; }
    // Refreshes through the controller that built the bar.
    void refresh();
    // A new bar's tabs: one a text, the first current.
    void fill(const QStringList& texts);
    // The first tabs take these texts (the others keep theirs); the current tab stays.
    void rename(const QStringList& texts);

private:
    Tab* tab_;
};

// The text without its first "(...)" part (only when the ")" follows the "(").
QString StripFirstParenthesis(const QString& text);
// The main window's period tab names: the periods in use at level "All", else the groups of the level.
QStringList ActivePeriodTabNames();
// True without a main window or at its level "All".
bool IsAllPeriodLevel();
