// The event options: the import files (".imp", ".imp.gz") of an event, edited on the dialog's own
// copy of the event.
#pragma once

#include <QtCore/QStringListModel>
#include <QtWidgets/QDialog>

#include "scenario/event.h"

class QPushButton;
class QTreeView;

class EventOptionsDialogImpl : public QDialog {
    Q_OBJECT

public:
    class HeaderModel : public QStringListModel {
    public:
        explicit HeaderModel(QObject* parent) : QStringListModel(parent) {}
        QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    };

    EventOptionsDialogImpl(const scen::Event& event, QWidget* parent);
    // The result after an accepted run.
    const scen::Event& event() const { return event_; }

    QTreeView* importLB;
    QPushButton* importAddPB;
    QPushButton* importChangeFilePB;
    QPushButton* importDeletePB;
    QPushButton* buttonOk;
    QPushButton* buttonCancel;

public slots:
    void accept() override;
    void slotEditFile();
    void slotAddFile();
    void slotDeleteFile();
    void tableSelectionChanged();

private:
    QString selectImportFile();
    scen::Event event_;
    HeaderModel* model_;
};
