// The Replace Results window: one row per value the last replace changed (from the change
// context), query windows on a row's object, and Undo All. The newest window is the current one; a
// newer replace retires the previous window.
#pragma once

#include "dataeditor/periodindexitem.h"

#include <QtCore/QString>
#include <QtWidgets/QDialog>
#include <QtWidgets/QTreeWidgetItem>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;

// What a row names, handed to the opener of its query window.
struct ReplaceResultsRow {
    bool arc = false;
    QString name;       // node rows
    QString type;
    QString from;       // arc rows
    QString to;
    QString commodity;
    QString period;
    bool attachPoint = false;
    int periodIndex = 0;
};

// kind 0 single-period, 1 multi-period, 2 bar chart. The set browser's opener registers itself
// here; without it the row's changed object gets its single-period window.
using ReplaceResultsOpener = void (*)(const ReplaceResultsRow& row, int kind);
void SetReplaceResultsOpener(ReplaceResultsOpener opener);

class ReplaceResultsDialogImpl : public QDialog {
    Q_OBJECT

public:
    ReplaceResultsDialogImpl(QWidget* parent, bool modal, Qt::WindowFlags flags = {});
    ~ReplaceResultsDialogImpl() override;

    static ReplaceResultsDialogImpl* current();
    void setLabelText(const QString& text);

    QLabel* resultsLabel() const { return resultsLabel_; }
    QTreeWidget* listView() const { return list_; }
    QComboBox* kindCombo() const { return kind_; }
    QPushButton* viewButton() const { return view_; }
    QPushButton* undoAllButton() const { return undoAll_; }
    QPushButton* okButton() const { return ok_; }
    bool arcRowsShown() const { return arcRowsShown_; }
    // The row record the openers get for the selected row; false without a selection.
    bool selectedRow(ReplaceResultsRow* row) const;

public slots:
    void slotViewButtonClicked();
    void slotUndoAllButtonClicked();
    void slotCancelButtonClicked();
    void slotListViewItemActivated(QTreeWidgetItem* item, int column);
    void slotContextMenuRequested(const QPoint& point);
    void openSinglePeriodDialogBox();
    void openMultiPeriodDialogBox();
    void openBarChartDialogBox();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void initData();
    void initNodeData();
    void initAttachPointsData();
    void initArcData();
    void openQuery(int kind);
    void retire();

    QLabel* resultsLabel_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QComboBox* kind_ = nullptr;
    QPushButton* view_ = nullptr;
    QPushButton* undoAll_ = nullptr;
    QPushButton* ok_ = nullptr;
    bool arcRowsShown_ = false;
    QMenu* menu_ = nullptr;
};

// ChangeEpilog's window, and its retirement with the GUI.
void RegisterReplaceResults();
void UnregisterReplaceResults();
