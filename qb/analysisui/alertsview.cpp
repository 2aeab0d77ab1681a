// The alerts panel and its two pages.
#include "analysisui/alertsview.h"

#include "analysisui/alertstable.h"
#include "analysisui/kpistable.h"
#include "console/log.h"
#include "scenario/alertmanager.h"
#include "shell/gui/treepanel.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
// The latest panel built. The pointer turns null by itself when the panel is destroyed, so
// instance() never returns a dead one.
QPointer<AlertsView> thePanel;
}

AlertsView::AlertsView(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("alertsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(1);
    layout->addLayout(titleRow);
    title_ = new QLabel(this);
    title_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    title_->setFixedHeight(20);
    QFont bold = title_->font();
    bold.setWeight(QFont::Bold);
    title_->setFont(bold);
    title_->setText(tr("Alerts"));
    titleRow->addWidget(title_);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_, 1);
    // Tabs are added in category order, so a tab's index is its category; table(), the titles and
    // alertCategoryTabChanged rely on this.
    for (int c = 0; c < kAlertCategoryCount; ++c)
        tabs_->addTab(new AlertsTable(c, tabs_), categoryTabTitle(c, 0));
    // Connected after the tabs exist, because adding the first one already emits currentChanged
    // and would change the model tree's selection during construction.
    connect(tabs_, &QTabWidget::currentChanged, this, &AlertsView::alertCategoryTabChanged);
    kpiTable_ = new KpisTable(this);
    kpiTable_->hide();
    layout->addWidget(kpiTable_, 2);
    thePanel = this;
}

// A deleted child leaves its parent's list, so the base class does not delete it a second time.
AlertsView::~AlertsView()
{
    delete tabs_;
    delete kpiTable_;
    delete title_;
}

AlertsView* AlertsView::instance() { return thePanel.data(); }

AlertsTable* AlertsView::table(int category) const
{
    return category >= 0 && category < tabs_->count() ? qobject_cast<AlertsTable*>(tabs_->widget(category)) : nullptr;
}

// A count of 3 gives "Name (3)", a count of 0 the bare name. clearAllAlerts looks for this " (" to
// cut the count off.
QString AlertsView::categoryTabTitle(int category, int count)
{
    const QString name = tr(AlertManager::instance()->categoryName(category).toUtf8().constData());
    return count >= 1 ? name + QStringLiteral(" (") + QString::number(count) + QStringLiteral(")") : name;
}

void AlertsView::loadCategoryAlerts(int category, int alertType, bool selectTab)
{
    AlertsTable* t = table(category);
    if (!t)
        return;
    // Changing the tab also selects the category in the model tree, through
    // alertCategoryTabChanged.
    if (selectTab && tabs_->currentIndex() != category)
        tabs_->setCurrentIndex(category);
    const int rows = t->loadAlerts(alertType);
    tabs_->setTabText(category, categoryTabTitle(category, rows));
}

// Loads all types (16) of each category without switching tabs; the tab on screen is filled last.
void AlertsView::loadAllAlerts()
{
    clearAllAlerts();
    const int current = tabs_->currentIndex();
    for (int c = 0; c < kAlertCategoryCount; ++c)
        if (c != current)
            loadCategoryAlerts(c, 16, false);
    loadCategoryAlerts(current, 16, false);
    LogPrintf("Finished Calling loadAllAlerts");
}

void AlertsView::clearAllAlerts()
{
    for (int c = 0; c < tabs_->count(); ++c) {
        AlertsTable* t = table(c);
        if (!t)
            continue;
        t->clearAlerts();
        QString text = tabs_->tabText(c);
        // "Name (3)" is cut back to "Name"; a title without a count gives -1 and stays.
        const int cut = static_cast<int>(text.indexOf(QStringLiteral(" (")));
        if (cut > 0)
            tabs_->setTabText(c, text.left(cut));
    }
}

void AlertsView::showKpiPage()
{
    // Only a change from the alerts page records the size; a repeated call would otherwise store
    // the KPI page's size.
    if (page_ == 0)
        alertsPageSize_ = size();
    page_ = 1;
    title_->hide();
    tabs_->hide();
    kpiTable_->show();
}

void AlertsView::showAlertsPage()
{
    page_ = 0;
    title_->show();
    tabs_->show();
    kpiTable_->hide();
}

// Keeps the model tree's selection in step with the tab.
void AlertsView::alertCategoryTabChanged(int category) { SelectAlertInModelTree(category); }
