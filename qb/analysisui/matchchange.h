// The find-and-replace query dialog of an event: the query's name, its find record in the Find half
// (MatchWidget) and its replace record in the Replace half (ChangeWidget), each a grid with one
// row per field. The halves' query data are the engines' current find and replace queries while
// the dialog lives; a half going away takes its query data back from the engine.
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

#include "scenario/event.h"

struct ChangeQuery;
struct FindQuery;
struct LoadSave;
struct MatchChange;
struct QuerySingle;
class MatrixTableWidget;
class QLineEdit;
class QPushButton;

// The shared body of the two halves; `find` picks the variant and the engine slot.
class MatchChangeHalf : public QWidget {
    Q_OBJECT

public:
    ~MatchChangeHalf() override;
    LoadSave* record() const { return record_; }
    MatrixTableWidget* grid() const { return grid_; }
    int gridHeight() const;
    QPushButton* clearButton() const { return clear_; }
    // The non-blank rows as (label, value), in grid order.
    scen::ValuePairs collectValues() const;

public slots:
    void slotClearForm();

protected:
    MatchChangeHalf(bool find, int32_t type, LoadSave* record, QWidget* parent);

private:
    QuerySingle* query() const;
    bool find_;
    LoadSave* record_ = nullptr;
    FindQuery* findData_ = nullptr;
    ChangeQuery* changeData_ = nullptr;
    MatrixTableWidget* grid_ = nullptr;
    QPushButton* clear_ = nullptr;
};

class MatchWidget : public MatchChangeHalf {
    Q_OBJECT
public:
    MatchWidget(int32_t type, LoadSave* record, QWidget* parent) : MatchChangeHalf(true, type, record, parent) {}
};

class ChangeWidget : public MatchChangeHalf {
    Q_OBJECT
public:
    ChangeWidget(int32_t type, LoadSave* record, QWidget* parent) : MatchChangeHalf(false, type, record, parent) {}
};

class MatchChangeUIDialog : public QDialog {
    Q_OBJECT

public:
    MatchChangeUIDialog(scen::Event* event, MatchChange* query, QWidget* parent);

    QLineEdit* nameField() const { return nameField_; }
    MatchWidget* findHalf() const { return find_; }
    ChangeWidget* replaceHalf() const { return replace_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    bool existingQuery() const { return existingQuery_; }

public slots:
    void slotOK();
    void slotCancel();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // 0 empty, 1 contains a double quote, 2 another query of the event has it, 3 usable.
    int checkName(const QByteArray& name) const;
    void makeDefaultName();
    bool validateName();
    void updateSummary();

    scen::Event* event_;
    QString name_;
    bool existingQuery_ = true;
    int nameCounter_ = 0;
    MatchChange* query_;
    QLineEdit* nameField_ = nullptr;
    MatchWidget* find_ = nullptr;
    ChangeWidget* replace_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// The translated class name of an object type (5 shows as "Node").
QString ObjectTypeLabel(int32_t type);
