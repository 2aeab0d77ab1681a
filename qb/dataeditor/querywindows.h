// Query windows: the frame around the grids of an open query (its size, the period, link and unit
// choosers, the period or link tabs, the "Show/Hide Fields..." and "OK" buttons, rebuilding after the
// shown fields change, releasing the query when the window closes) and the openers that build a
// query record, create its window and link it at the head of the open-query list.
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QDialog>

#include <vector>

#include "kernel/records.h"

class MatrixTableWidget;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class Tab;
class QtTAVTabBar;

class QueryDialog : public QDialog {
    Q_OBJECT

public:
    ~QueryDialog() override;
    // Ends open edits, stops painting, clears the query's window and closes the query; once.
    virtual void releaseQuery() = 0;
    // Recreates the grids from the query after the shown fields changed.
    virtual void rebuild() = 0;
    Query* query() const { return query_; }
    int gridRows() const { return gridRows_; }
    int preferredWidth() const { return preferredWidth_; }
    const QString& typeName() const { return typeName_; }
    // The window of a query record when it is a live query window (the edit-management view is not).
    static QueryDialog* ofQuery(const Query* query);
    // Commits the cell edit open in any of the window's grids: before its cells are pointed at
    // other buckets, the typed text belongs to the bucket it was typed over.
    void endGridEdits();
    // The show/hide fields dialog for a type name (registered by its library; the windows' button is
    // disabled without it).
    static inline void (*openShowHideFields)(const QString& typeName) = nullptr;

protected:
    QueryDialog(Query* query, QWidget* parent, const char* name, const QString& typeName);
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;
    void fitToGrid(MatrixTableWidget* grid);
    // The "Show/Hide Fields..." / "OK" row.
    QHBoxLayout* addButtonRow(QVBoxLayout* outer, int spacing);
    // Ends the grids' edits, stops their painting and closes the query (once).
    bool releaseGrids(std::initializer_list<MatrixTableWidget*> grids);
    // The grid takes the old one's place in the layout (or the position), fitted and named; the old goes.
    MatrixTableWidget* replaceGrid(QVBoxLayout* layout, MatrixTableWidget* old, MatrixTableWidget* grid, int at,
                                   const char* name);
    // The base part of a query as one record: one row, one column per shown field.
    MatrixTableWidget* buildBaseGrid(LoadSave* baseQuery, QVBoxLayout* layout, MatrixTableWidget* old, int at);
    // Hides the Currency and Risk Strategy columns of a class without them (first step of rebuild).
    void hideMissingFields(QueryCell* cells, int count, int32_t classId);
    void showHideFields();

    int gridRows_ = 0;
    int preferredWidth_ = 0;
    int scrollBarHeight_ = 0;
    Query* query_;
    QString typeName_;
};

// One object's fields in one period: one row per shown field, one value column.
class QuerySingleDialog : public QueryDialog {
    Q_OBJECT

public:
    QuerySingleDialog(QuerySingle* query, QWidget* parent, const char* name, const QString& typeName);
    void releaseQuery() override;
    void rebuild() override;
    MatrixTableWidget* grid() const { return grid_; }

public slots:
    void slotshowhidefilter();

private:
    QVBoxLayout* outer_ = nullptr;
    MatrixTableWidget* grid_ = nullptr;
};

// The period choosers shared by the table and process windows: the "Show period:" combo and the
// period tab bar.
class QueryPeriodDialog : public QueryDialog {
    Q_OBJECT

public:
    QComboBox* periodCombo() const { return periodCombo_; }
    QtTAVTabBar* periodTabs() const { return periodTabs_; }
    // Rebuilds the period combo after the shown periods changed.
    void refreshPeriodCombo();
    // Shows the period position (-1: the model's current period).
    void showPeriod(int index);

public slots:
    void slotChangeQueryPeriod(int index);

protected:
    QueryPeriodDialog(Query* query, QWidget* parent, const char* name, const QString& typeName);
    QueryTable* table() const { return reinterpret_cast<QueryTable*>(query_); }
    void createPeriodCombo();
    // Creates the period tabs and inserts their bar into the outer layout at the position.
    void createPeriodTabs(int at);
    // After a rebuild: the new combo box and tabs show the period the query shows.
    void showShownPeriodInCombo();

    QVBoxLayout* outer_ = nullptr;
    QHBoxLayout* periodRow_ = nullptr;
    QComboBox* periodCombo_ = nullptr;
    Tab* tab_ = nullptr;
    QtTAVTabBar* periodTabs_ = nullptr;
};

// Many objects in one period: one row per object, one column per shown field.
class QueryTableDialog : public QueryPeriodDialog {
    Q_OBJECT

public:
    QueryTableDialog(QueryTable* query, QWidget* parent, const char* name, const QString& typeName, int32_t classId);
    void releaseQuery() override;
    void rebuild() override;
    MatrixTableWidget* grid() const { return grid_; }

public slots:
    void slotshowhidefilter();

private:
    void buildGrid();
    int32_t classId_;
    MatrixTableWidget* grid_ = nullptr;
};

// One object over the shown periods: the object's own fields, then one column per period.
class QueryMultiDialog : public QueryDialog {
    Q_OBJECT

public:
    QueryMultiDialog(QueryMulti* query, QWidget* parent, const char* name, const QString& typeName);
    void releaseQuery() override;
    void rebuild() override;
    // Builds a new rows grid over the query's period rows in place of the old one.
    void setQuery(QueryMulti* query);
    MatrixTableWidget* baseGrid() const { return baseGrid_; }
    MatrixTableWidget* rowsGrid() const { return rowsGrid_; }

public slots:
    void slotshowhidefilter();

private:
    void buildBaseGrid();
    QVBoxLayout* outer_ = nullptr;
    MatrixTableWidget* baseGrid_ = nullptr;
    MatrixTableWidget* rowsGrid_ = nullptr;
};

// A Process, Blender or Separator node with its attach links in one period.
class QueryProcessDialog : public QueryPeriodDialog {
    Q_OBJECT

public:
    QueryProcessDialog(QueryProcess* query, QWidget* parent, const char* name, const QString& typeName);
    void releaseQuery() override;
    void rebuild() override;
    MatrixTableWidget* baseGrid() const { return baseGrid_; }
    MatrixTableWidget* linksGrid() const { return linksGrid_; }

public slots:
    void slotshowhidefilter();

private:
    void buildGrids();
    MatrixTableWidget* baseGrid_ = nullptr;
    MatrixTableWidget* linksGrid_ = nullptr;
};

// Such a node over the shown periods, one attach link at a time.
class QueryMPMCDialog : public QueryDialog {
    Q_OBJECT

public:
    QueryMPMCDialog(QueryMultiPeriodMultiCommodity* query, QWidget* parent, const char* name, const QString& typeName);
    void releaseQuery() override;
    void rebuild() override;
    void setQuery(QueryMultiPeriodMultiCommodity* query);
    MatrixTableWidget* baseGrid() const { return baseGrid_; }
    MatrixTableWidget* rowsGrid() const { return rowsGrid_; }
    QComboBox* linkCombo() const { return linkCombo_; }
    QComboBox* unitCombo() const { return unitCombo_; }
    QLabel* linkLabel() const { return linkLabel_; }
    QtTAVTabBar* linkTabs() const { return linkTabs_; }

public slots:
    void slotChangeQueryCommodity(int index);
    void slotChangeQueryUOM(int index);
    void slotshowhidefilter();
    void slotTabSelected1(int index);

private:
    QueryMultiPeriodMultiCommodity* mpmc() const { return reinterpret_cast<QueryMultiPeriodMultiCommodity*>(query_); }
    void buildBaseGrid();
    void createLinkTabs();
    QVBoxLayout* outer_ = nullptr;
    QLabel* linkLabel_ = nullptr;
    QComboBox* linkCombo_ = nullptr;
    QComboBox* unitCombo_ = nullptr;
    MatrixTableWidget* baseGrid_ = nullptr;
    MatrixTableWidget* rowsGrid_ = nullptr;
    Tab* tab_ = nullptr;
    QtTAVTabBar* linkTabs_ = nullptr;
};

// The objects a list opener opens windows for.
struct QueryObjectList {
    std::vector<LoadSave*> nodes;
    std::vector<LoadSave*> arcs;
};

// The found or new query showing the object, or null.
QuerySingle* OpenSingleQuery(LoadSave* object, int x, int y);
QueryTable* OpenTableQuery(std::vector<LoadSave*> chain, int x, int y);
QueryProcess* OpenProcessQuery(Node* node, int x, int y);
QueryMulti* OpenMultiPeriodQuery(LoadSave* object, int x, int y);
QueryMultiPeriodMultiCommodity* OpenMultiCommodityQuery(Node* node, int x, int y);
// Nodes by name, last first, then arcs last first: the first of each lies on top.
void OpenSinglePeriodQueries(const QueryObjectList& list);
void OpenMultiPeriodQueries(const QueryObjectList& list);
// One table for the nodes, one for the arcs.
void OpenTableQueries(const QueryObjectList& list);
void OpenTableQueryAtPeriod(std::vector<LoadSave*> chain, int periodIndex);
// Shrinks the window to the desktop.
void FitWindowToDesktop(QWidget* window);
// The next cascade position (the display's point (offset, offset) on the screen).
QPoint NextQueryCascadePosition();
// Sets the cascade offset (tests and a fresh program run start at 0).
void ResetQueryCascade(int offset = 0);

void RegisterQueryWindows();
void UnregisterQueryWindows();
