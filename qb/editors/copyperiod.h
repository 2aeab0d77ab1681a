// The "Copy Selected Data" dialog: copies the period data of the selected nodes and arcs (and the
// nodes' attach links) from one period into others.
#pragma once

#include <QtWidgets/QDialog>

class QListWidget;
class QPushButton;

class CopyPeriodUIDialogImpl : public QDialog {
    Q_OBJECT
public:
    explicit CopyPeriodUIDialogImpl(QWidget* parent);

    static CopyPeriodUIDialogImpl* instance();
    static CopyPeriodUIDialogImpl* existing();
    // Fills both lists when the dialog exists and selects the current period in each.
    static void refreshPeriodLists();

    QListWidget* fromListWidget = nullptr;
    QListWidget* toListWidget = nullptr;
    QPushButton* copyButton = nullptr;
    QPushButton* closeButton = nullptr;

public slots:
    void slotCopy();
};
