// The summary of one find-and-replace query of an event: its name, object type, find values and
// replace values; "Edit..." edits a copy in the query dialog, which replaces the query in the event
// dialog's working event only when accepted.
#pragma once

#include <QtWidgets/QDialog>

#include "scenario/event.h"

struct MatchChange;
class QLineEdit;
class QListWidget;
class QPushButton;

class FindReplaceSummaryDialogImpl : public QDialog {
    Q_OBJECT

public:
    FindReplaceSummaryDialogImpl(MatchChange* query, QWidget* parent);

    void setSummary(const QString& name, const scen::ValuePairs& findValues, const scen::ValuePairs& replaceValues,
                    bool store);
    void fillSummaryLists();
    MatchChange* currentQuery() const { return currentQuery_; }

    QLineEdit* queryNameEdit;
    QListWidget* findLB;
    QListWidget* replaceLB;
    QPushButton* editPB;
    QPushButton* okPB;

public slots:
    void slotOKDo();
    void slotEditQueries();

private:
    class EventDialogImpl* eventDialog() const;

    QString name_;
    MatchChange* workingQuery_;
    MatchChange* currentQuery_;
    scen::ValuePairs findValues_;
    scen::ValuePairs replaceValues_;
};
