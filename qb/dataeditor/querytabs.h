// The period and link tabs under the query windows' grids: a controller (Tab) asks its owner through
// four callbacks how many items there are, which is current, what each is called and what to do
// when the user picks one; the tab bar keeps a pointer back to it so the query records can refresh
// it after they change the query's period or link.
#pragma once

#include <QtCore/QObject>
#include <QtWidgets/QTabBar>

#include <cstdint>
#include <string>

class QtTAVTabBar;

using TabCountFn = int32_t (*)(void* context);
using TabCurrentFn = int32_t (*)(void* context);
using TabNameFn = std::string (*)(void* context, int32_t index);  // UTF-8
using TabSelectFn = void (*)(void* context, int32_t index);

class Tab : public QObject {
    Q_OBJECT

public:
    // The owner window becomes the QObject parent: the controller goes with the window, after its
    // tab bar stopped using it.
    Tab(QObject* owner, const char* name, TabCountFn countFn, void* countContext, TabCurrentFn currentFn,
        void* currentContext, TabNameFn nameFn, void* nameContext, TabSelectFn selectFn, void* selectContext);

    // Brings the tab texts and the current tab in line with the callbacks; never calls selectFn.
    virtual void refresh();
    virtual int mapTabIndex(int tabIndex);
    virtual QtTAVTabBar* createTabBar(QWidget* parent);

    QtTAVTabBar* tabBar() const { return tabBar_; }
    void setTabBar(QtTAVTabBar* bar) { tabBar_ = bar; }
    bool periodMode() const { return periodMode_; }
    QString itemText(int index) const;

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
                         TabSelectFn selectFn, void* selectContext);
    void refresh() override;
    int mapTabIndex(int tabIndex) override;
    QtTAVTabBar* createTabBar(QWidget* parent) override;

private:
    using Tab::Tab;
    bool followsLevel() const;
};

class QtTAVTabBar : public QTabBar {
    Q_OBJECT

public:
    QtTAVTabBar(QWidget* parent, Tab* tab) : QTabBar(parent), tab_(tab) {}
    Tab* tab() const { return tab_; }
    // Refreshes through the controller that built the bar.
    void refresh();

private:
    Tab* tab_;
};

// The text without its first "(...)" part (only when the ")" follows the "(").
QString StripFirstParenthesis(const QString& text);
// The main window's period tab names: the periods in use at level "All", else the groups of the level.
QStringList ActivePeriodTabNames();
// True without a main window or at its level "All".
bool IsAllPeriodLevel();
