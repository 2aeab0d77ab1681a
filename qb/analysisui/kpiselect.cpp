// The KPI selection dialog.
#include "analysisui/kpiselect.h"

#include "console/graphmode.h"
#include "scenario/riskmanager.h"
#include "scenario/scenariokpis.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

// Offers fourteen KPIs as check boxes in a modal dialog and writes the choice to the risk
// manager's shown flags on OK. The boxes start from the current flags, and nothing is written
// before OK, so Cancel leaves the flags as they were. fillKpiTable() creates table_ and therefore
// has to run before the table is added to the layout. RunSelectKPIsDialog() emits the update
// signal after the flags are set, so its listeners read the new choice.
SelectKPIsDialog::SelectKPIsDialog(QWidget* parent, const QString& name) : QDialog(parent)
{
    setObjectName(name);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    setWindowTitle(tr("KPI Selection Dialog"));
    setSizeGripEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    auto* label = new QLabel(tr("Select the KPIs you want to display from the available KPIs:"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    fillKpiTable();
    layout->addWidget(table_);
    auto* buttons = new QHBoxLayout();
    layout->addLayout(buttons);
    buttons->addStretch();
    auto* ok = new QPushButton(tr("OK"), this);
    connect(ok, &QPushButton::clicked, this, &SelectKPIsDialog::selectKpisSlot);
    buttons->addWidget(ok);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    // Closing a dialog that runs in exec() ends it as rejected, so no update signal follows.
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    buttons->addWidget(cancel);
}

void SelectKPIsDialog::fillKpiTable()
{
    table_ = new QTableWidget(7, 2, this);
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->verticalHeader()->setDefaultSectionSize(25);
    table_->setMinimumSize(296, 308);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setFrameShape(QFrame::Panel);
    table_->setFrameShadow(QFrame::Sunken);
    table_->setShowGrid(false);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    RiskManager* risk = RiskManager::instance();
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 7; ++r) {
            // Numbers run down the first column and then the second, starting at 1: row 0 of
            // column 1 is KPI 8 and row 6 is KPI 14. selectKpisSlot() must use the same formula,
            // or the ticks would go to other KPIs.
            const int kpi = r + 1 + 7 * c;
            auto* item = new QTableWidgetItem(tr(scen::KpiColumnNames[kpi]));
            item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            item->setCheckState(risk->isKpiShown(kpi) ? Qt::Checked : Qt::Unchecked);
            table_->setItem(r, c, item);
        }
    table_->resizeRowsToContents();
}

void SelectKPIsDialog::selectKpisSlot()
{
    RiskManager* risk = RiskManager::instance();
    bool changed = false;
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 7; ++r) {
            const int kpi = r + 1 + 7 * c;
            const bool on = table_->item(r, c)->checkState() == Qt::Checked;
            // Compared before the flag is written; afterwards both sides would be equal and no
            // change would be noticed.
            changed = changed || on != risk->isKpiShown(kpi);
            risk->setKpiShown(kpi, on);
        }
    // The shown KPIs are saved with the model.
    if (changed) SetModelModified(true);
    accept();
}

void RunSelectKPIsDialog(QWidget* parent)
{
    SelectKPIsDialog dialog(parent, SelectKPIsDialog::tr("Select KPIs to Be Shown"));
    // Emitted after every accepted run, even when no box changed; only the modified mark depends
    // on a real change.
    if (dialog.exec() == QDialog::Accepted)
        emit RiskManager::instance()->updateShownKpisSignal();
}
