// The batch scripts: which script file runs after the batch heuristic reached each batch sequence.
// BatchScriptTable is the editable list (a file column with a "..." browse button in the cell being
// edited); BatchScriptDialogImpl is the modal "Batch Scripts" dialog over it.
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QDialog>

#include <cstdint>
#include <vector>

#include "dataeditor/matrixtable.h"

class QLabel;
class QPushButton;

class BatchScriptTable : public TabTable {
    Q_OBJECT
public:
    explicit BatchScriptTable(QWidget* parent, const QString& name = QString());

    // The column of file paths, the chooser's filter (empty: all files) and the refusal of a path
    // another row holds.
    int32_t fileColumn = 1;
    QString fileFilter;
    bool checkDuplicates = false;

    // Sets a cell's text; a refused text (a duplicate path) is reported and the old text restored.
    void setCellText(int row, int column, const QString& text);
    // Exchange-sorts the rows by the column: 0 as integers, 1 as text.
    void sortByColumn(int column, bool ascending);
    QPushButton* browseButton() const { return browse_; }

signals:
    void itemSelectionChangedBST();

public slots:
    void slotBrowse();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    // The pending error of a refused text; empty when accepted.
    QString checkCell(int row, int column, const QString& text) const;
    void placeBrowseButton();
    QPushButton* browse_;
    int lastRow_ = -1;
    QString editPrevious_;
};

struct BatchScriptEntry {
    int32_t sequence;
    QString script;
};

class BatchScriptDialogImpl : public QDialog {
    Q_OBJECT
public:
    BatchScriptDialogImpl(QWidget* parent, const std::vector<BatchScriptEntry>& entries,
                          const std::vector<int32_t>& sequences);

    // After an accepted run: sorted by sequence, no number twice, no empty script.
    const std::vector<BatchScriptEntry>& entries() const { return entries_; }

    QLabel* textLabel2;
    BatchScriptTable* postScriptsLB;
    QPushButton* addPostScriptPB;
    QPushButton* editPostScriptPB;
    QPushButton* deletePostScriptPB;
    QPushButton* applyClosePB;
    QPushButton* cancelPB;

public slots:
    void accept() override;
    void slotAddPostScript();
    void slotDeletePostScript();
    void slotEditPostScript();
    void tableSelectionChanged();

private:
    std::vector<BatchScriptEntry> entries_;
    std::vector<int32_t> sequences_;
};

// The sequence numbers of the model's batch nodes with attach points, each once.
std::vector<int32_t> CollectBatchSequences();
// "Advanced..." of the batch options: runs the dialog over the model's scripts and, when accepted,
// replaces them by its list (the document then counts as modified). True when accepted.
bool EditBatchScripts(QWidget* parent);
