// Period and link tabs of the query windows.
#include "dataeditor/querytabs.h"

#include <QtCore/QSignalBlocker>

#include "console/hooks.h"
#include "groups/periodgroups.h"
#include "shell/gui/mainwindow.h"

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

Tab::Tab(QObject* owner, const char* name, TabCountFn countFn, void* countContext, TabCurrentFn currentFn,
         void* currentContext, TabNameFn nameFn, void* nameContext, TabSelectFn selectFn, void* selectContext)
    : QObject(owner), countFn_(countFn), countContext_(countContext), currentFn_(currentFn),
      currentContext_(currentContext), nameFn_(nameFn), nameContext_(nameContext), selectFn_(selectFn),
      selectContext_(selectContext), periodMode_(name != nullptr && std::string(name) == "periodTab") {}

QString Tab::itemText(int index) const {
    return nameFn_ ? QString::fromStdString(nameFn_(nameContext_, index)) : QString();
}

void Tab::setCurrentQuietly(QTabBar* bar, int index) {
    if (bar->currentIndex() == index || index < 0 || index >= bar->count()) return;
    QSignalBlocker block(bar);
    bar->setCurrentIndex(index);
}

QtTAVTabBar* Tab::newBar(QWidget* parent) {
    auto* bar = new QtTAVTabBar(parent, this);
    bar->setShape(QTabBar::RoundedSouth);
    return bar;
}

QtTAVTabBar* Tab::createTabBar(QWidget* parent) {
    QtTAVTabBar* bar = newBar(parent);
    for (int i = 0; i < count(); ++i) bar->addTab(itemText(i));
    connect(bar, SIGNAL(currentChanged(int)), this, SLOT(slotTabSelected(int)));
    return bar;
}

void Tab::refresh() {
    if (tabBar_ == nullptr) return;
    for (int i = 0; i < tabBar_->count(); ++i) {
        const QString text = itemText(i);
        if (tabBar_->tabText(i) != text) tabBar_->setTabText(i, text);
    }
    setCurrentQuietly(tabBar_, current());
}

int Tab::mapTabIndex(int tabIndex) { return tabIndex; }

void Tab::slotTabSelected(int tabIndex) {
    if (selectFn_ != nullptr && tabIndex >= 0) selectFn_(selectContext_, mapTabIndex(tabIndex));
}

TabUI* TabUI::create(QWidget* parent, const char* name, TabCountFn countFn, void* countContext, TabCurrentFn currentFn,
                     void* currentContext, TabNameFn nameFn, void* nameContext, TabSelectFn selectFn,
                     void* selectContext) {
    auto* tab = new TabUI(parent, name, countFn, countContext, currentFn, currentContext, nameFn, nameContext, selectFn,
                          selectContext);
    if (tab->count() >= 1) tab->setTabBar(tab->createTabBar(parent));
    return tab;
}

bool TabUI::followsLevel() const { return periodMode_ && MainWindow() != nullptr; }

QtTAVTabBar* TabUI::createTabBar(QWidget* parent) {
    QtTAVTabBar* bar = newBar(parent);
    if (followsLevel()) {
        for (const QString& name : ActivePeriodTabNames()) bar->addTab(name);
    } else {
        for (int i = 0; i < count(); ++i) bar->addTab(StripFirstParenthesis(itemText(i)));
    }
    connect(bar, SIGNAL(currentChanged(int)), this, SLOT(slotTabSelected(int)));
    return bar;
}

void TabUI::refresh() {
    if (tabBar_ == nullptr) return;
    if (followsLevel()) {
        const QStringList names = ActivePeriodTabNames();
        for (int i = 0; i < tabBar_->count() && i < names.size(); ++i)
            if (tabBar_->tabText(i) != names[i]) tabBar_->setTabText(i, names[i]);
    } else {
        for (int i = 0; i < tabBar_->count(); ++i) {
            const QString text = StripFirstParenthesis(itemText(i));
            if (tabBar_->tabText(i) != text) tabBar_->setTabText(i, text);
        }
    }
    if (!IsAllPeriodLevel() || !periodMode_) {
        setCurrentQuietly(tabBar_, current());
        return;
    }
    PeriodGroupManager* groups = PeriodGroupManager::instance();
    const QStringList all = groups->allPeriodNames();
    const int at = current();
    if (at < 0 || at >= all.size()) return;
    setCurrentQuietly(tabBar_, groups->activePeriodNames().indexOf(all[at]));
}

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
