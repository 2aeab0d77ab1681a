// PeriodTabBar: the main window's period tabs, one a period (or a group of the chosen level). A
// model may have thousands of periods, and QTabBar lays out every tab again after each tab added,
// removed, renamed or given an icon: a refill tab by tab costs periods squared in tab size hints.
// setTabs changes only the tabs that differ, with trivial size hints meanwhile, and lays the bar
// out for real once at the end; a refill that changes no tab only sets the current one.
#pragma once

#include <QtGui/QIcon>
#include <QtWidgets/QTabBar>

#include <vector>

class PeriodTabBar : public QTabBar {
public:
    explicit PeriodTabBar(QWidget* parent = nullptr) : QTabBar(parent) {}

    // Leaves the bar with one tab a text in that order, `mark` on the tabs flagged in `marked` (no
    // icon on the others) and `current` as the current tab (ignored without tabs). It emits no
    // signal, and leaves the bar shown or hidden as it was.
    void setTabs(const QStringList& texts, const std::vector<bool>& marked, const QIcon& mark, int current);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;

private:
    void relayout();

    bool batch_ = false;
};
