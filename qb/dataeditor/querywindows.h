// Query windows: the frame around the grids of an open query (its size, the "Show/Hide Fields..." and
// "OK" buttons, releasing the query when the window closes) and the openers that build a query record,
// create its window and link it at the head of the open-query list.
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QDialog>

#include <vector>

#include "kernel/records.h"

class MatrixTableWidget;
class QHBoxLayout;
class QVBoxLayout;

class QueryDialog : public QDialog {
    Q_OBJECT

public:
    // Ends open edits, stops painting, clears the query's window and closes the query; once.
    virtual void releaseQuery() = 0;
    Query* query() const { return query_; }
    int gridRows() const { return gridRows_; }
    int preferredWidth() const { return preferredWidth_; }

protected:
    QueryDialog(Query* query, QWidget* parent, const char* name);
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;
    void fitToGrid(MatrixTableWidget* grid);
    // The "Show/Hide Fields..." / "OK" row.
    QHBoxLayout* addButtonRow(QVBoxLayout* outer, int spacing);

    int gridRows_ = 0;
    int preferredWidth_ = 0;
    int scrollBarHeight_ = 0;
    Query* query_;
};

// One object's fields in one period: one row per shown field, one value column.
class QuerySingleDialog : public QueryDialog {
    Q_OBJECT

public:
    QuerySingleDialog(QuerySingle* query, QWidget* parent, const char* name, const QString& typeName);
    void releaseQuery() override;
    void rebuild();
    MatrixTableWidget* grid() const { return grid_; }
    const QString& typeName() const { return typeName_; }

public slots:
    void slotshowhidefilter();

private:
    QString typeName_;
    QVBoxLayout* outer_ = nullptr;
    MatrixTableWidget* grid_ = nullptr;
};

// The objects a list opener opens windows for.
struct QueryObjectList {
    std::vector<LoadSave*> nodes;
    std::vector<LoadSave*> arcs;
};

// The found or new query showing the object, or null.
QuerySingle* OpenSingleQuery(LoadSave* object, int x, int y);
// Nodes by name, last first, then arcs last first: the first of each lies on top.
void OpenSinglePeriodQueries(const QueryObjectList& list);
// The next cascade position (the display's point (offset, offset) on the screen).
QPoint NextQueryCascadePosition();
// Sets the cascade offset (tests and a fresh program run start at 0).
void ResetQueryCascade(int offset = 0);

void RegisterQueryWindows();
void UnregisterQueryWindows();
