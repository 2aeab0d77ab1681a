// The event dialog: a new planned or unplanned event, or the properties of a stored one, edited on
// the dialog's own deep copy (the working event); OK hands it to the risk manager.
#pragma once

#include <QtWidgets/QDialog>

#include <cstdint>

#include "scenario/event.h"

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QTextEdit;

class EventDialogImpl : public QDialog {
    Q_OBJECT

public:
    EventDialogImpl(const scen::Event& event, QWidget* parent, const char* name);
    EventDialogImpl(uint32_t type, QWidget* parent, const char* name);

    scen::Event& workingEvent() { return working_; }
    bool isNewEvent() const { return newEvent_; }
    void fillModelChanges();

    QTabWidget* tabWidget;
    QLineEdit* nameLE;
    QTextEdit* descrTE;
    QListWidget* mcLB;
    QPushButton* mcOptionsPB;
    QPushButton* mcAddPB;
    QPushButton* mcEditPB;
    QPushButton* mcDeletePB;
    QPushButton* okButton;
    QPushButton* cancelButton;

public slots:
    virtual void OkSlot();
    virtual void CancelSlot();
    void AddModelChangesSlot();
    void DeleteModelChangesSlot();
    void EditModelChangesSlot();
    void EditModelChangesSlot(QListWidgetItem* item);
    void querySelectedSlot();
    void ImportDialogSlot();

private:
    void setup(const char* name);
    void editQuery(QListWidgetItem* item);
    bool newEvent_;
    scen::Event working_;
};

// The object types a new query may take: the node classes' translated names with Arc in place of
// the abstract Node, sorted; built once.
const QStringList& EventObjectTypes();
