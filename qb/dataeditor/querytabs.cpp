// Period and link tabs of the query windows.
#include "dataeditor/querytabs.h"

#include <QtCore/QSignalBlocker>

#include "console/hooks.h"
#include "groups/periodgroups.h"
#include "shell/gui/mainwindow.h"

// Connects a query window's tab bar with the query record through plain callbacks. A click goes
// from the bar to slotTabSelected, which maps the tab number to an item index and calls the select
// callback. In the other direction refresh() reads texts and current index from the callbacks and
// sets the bar with its signals blocked, so that it does not select again. In period mode at level
// "All" the bar shows only active periods, and the two numberings are matched by name.
QString StripFirstParenthesis(const QString& text) {
    const int open = text.indexOf(QLatin1Char('('));
    const int close = text.indexOf(QLatin1Char(')'));
    if (open < 0 || close < 0 || close < open) return text;
    return text.left(open) + text.mid(close + 1);
}

bool IsAllPeriodLevel() {
    QORBQtMainWindow* window = MainWindow();
    return window == nullptr || window->isAllPeriodsLevel();
}

QStringList ActivePeriodTabNames() {
    QORBQtMainWindow* window = MainWindow();
    if (window == nullptr) return {};
    return window->isAllPeriodsLevel() ? window->activePeriodTabNames() : window->periodTabNames();
}

// The name serves only to detect period mode, and null is tested before the std::string is built
// from it.
Tab::Tab(QObject* owner, const char* name, TabCountFn countFn, void* countContext, TabCurrentFn currentFn,
         void* currentContext, TabNameFn nameFn, void* nameContext, TabSelectFn selectFn, void* selectContext,
         TabNamesFn namesFn)
    : QObject(owner), countFn_(countFn), countContext_(countContext), currentFn_(currentFn),
      currentContext_(currentContext), nameFn_(nameFn), nameContext_(nameContext), selectFn_(selectFn),
      selectContext_(selectContext), namesFn_(namesFn),
      periodMode_(name != nullptr && std::string(name) == "periodTab") {}

QString Tab::itemText(int index) const {
    return nameFn_ ? QString::fromStdString(nameFn_(nameContext_, index)) : QString();
}

QStringList Tab::itemTexts(int count) const {
    QStringList texts;
    if (namesFn_ == nullptr) {
        for (int i = 0; i < count; ++i) texts << itemText(i);
        return texts;
    }
    const std::vector<std::string> names = namesFn_(nameContext_);
    // The result has exactly count texts: with a count of 3 and two names, the third is empty.
    for (int i = 0; i < count; ++i)
        texts << (static_cast<size_t>(i) < names.size() ? QString::fromStdString(names[static_cast<size_t>(i)])
                                                        : QString());
    return texts;
}

void Tab::setCurrentQuietly(QTabBar* bar, int index) {
    if (bar->currentIndex() == index || index < 0 || index >= bar->count()) return;
    // Without the blocker, currentChanged would reach slotTabSelected and run the select callback
    // during a refresh.
    QSignalBlocker block(bar);
    bar->setCurrentIndex(index);
}

QtTAVTabBar* Tab::newBar(QWidget* parent) {
    auto* bar = new QtTAVTabBar(parent, this);
    bar->setShape(QTabBar::RoundedSouth);
    return bar;
}

// Returns the bar without storing it, so refresh() does nothing until the caller passes it to
// setTabBar.
QtTAVTabBar* Tab::createTabBar(QWidget* parent) {
    QtTAVTabBar* bar = newBar(parent);
    // Filled before connecting, so the first tab becoming current does not count as a user's
    // choice.
    bar->fill(itemTexts(count()));
    connect(bar, SIGNAL(currentChanged(int)), this, SLOT(slotTabSelected(int)));
    return bar;
}

void Tab::refresh() {
    if (tabBar_ == nullptr) return;
    tabBar_->rename(itemTexts(tabBar_->count()));
    setCurrentQuietly(tabBar_, current());
}

int Tab::mapTabIndex(int tabIndex) { return tabIndex; }

void Tab::slotTabSelected(int tabIndex) {
    // QTabBar reports -1 when no tab is current; that selects nothing.
    if (selectFn_ != nullptr && tabIndex >= 0) selectFn_(selectContext_, mapTabIndex(tabIndex));
}

TabUI* TabUI::create(QWidget* parent, const char* name, TabCountFn countFn, void* countContext, TabCurrentFn currentFn,
                     void* currentContext, TabNameFn nameFn, void* nameContext, TabSelectFn selectFn,
                     void* selectContext, TabNamesFn namesFn) {
    auto* tab = new TabUI(parent, name, countFn, countContext, currentFn, currentContext, nameFn, nameContext, selectFn,
                          selectContext, namesFn);
    // With no items there is no bar, and tabBar() stays null.
    if (tab->count() >= 1) tab->setTabBar(tab->createTabBar(parent));
    return tab;
}

bool TabUI::followsLevel() const { return periodMode_ && MainWindow() != nullptr; }

QtTAVTabBar* TabUI::createTabBar(QWidget* parent) {
    QtTAVTabBar* bar = newBar(parent);
    if (followsLevel()) {
        // Here the main window's names decide the number of tabs, not the count callback.
        bar->fill(ActivePeriodTabNames());
    } else {
        QStringList texts = itemTexts(count());
        for (QString& text : texts) text = StripFirstParenthesis(text);
        bar->fill(texts);
    }
    // As in the base class, connected only after filling.
    connect(bar, SIGNAL(currentChanged(int)), this, SLOT(slotTabSelected(int)));
    return bar;
}

void TabUI::refresh() {
    if (tabBar_ == nullptr) return;
    if (followsLevel()) {
        tabBar_->rename(ActivePeriodTabNames());
    } else {
        QStringList texts = itemTexts(tabBar_->count());
        for (QString& text : texts) text = StripFirstParenthesis(text);
        tabBar_->rename(texts);
    }
    // Away from level "All", or for link tabs, the stored index already is the tab number.
    if (!IsAllPeriodLevel() || !periodMode_) {
        setCurrentQuietly(tabBar_, current());
        return;
    }
    PeriodGroupManager* groups = PeriodGroupManager::instance();
    const QStringList all = groups->allPeriodNames();
    const int at = current();
    if (at < 0 || at >= all.size()) return;
    // With Jan, Feb and Mar in the model and Jan and Mar active, position 2 is "Mar" and becomes
    // tab 1. An inactive period gives -1, which leaves the current tab alone.
    setCurrentQuietly(tabBar_, groups->activePeriodNames().indexOf(all[at]));
}

// The reverse of the mapping in refresh(): with Jan and Mar active out of Jan, Feb and Mar, tab 1
// becomes position 2.
int TabUI::mapTabIndex(int tabIndex) {
    if (!IsAllPeriodLevel() || !periodMode_) return tabIndex;
    PeriodGroupManager* groups = PeriodGroupManager::instance();
    const QStringList active = groups->activePeriodNames();
    if (tabIndex < 0 || tabIndex >= active.size()) return tabIndex;
    return static_cast<int>(groups->allPeriodNames().indexOf(active[tabIndex]));
}

void QtTAVTabBar::refresh() {
    if (tab_ != nullptr) tab_->refresh();
}

void QtTAVTabBar::fill(const QStringList& texts) { setTabs(texts, {}, QIcon(), -1); }

void QtTAVTabBar::rename(const QStringList& texts) {
    QStringList wanted;
    bool changed = false;
    for (int i = 0; i < count(); ++i) {
        // The number of tabs is fixed here: surplus texts are dropped.
        wanted << (i < texts.size() ? texts[i] : tabText(i));
        changed = changed || wanted.back() != tabText(i);
    }
    // Unchanged texts skip setTabs and with it a new layout of the bar.
    if (changed) setTabs(wanted, {}, QIcon(), currentIndex());
}
