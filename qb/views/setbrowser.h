// The set browser: the rows of one model set's members (nodes, arcs and their per-period buckets),
// the one program-wide row list, the window that shows it and the refresh entry points the rest of
// the program calls after changing sets, the selection or the blocks.
#pragma once

#include "dataeditor/periodindexitem.h"

#include <QtCore/QString>
#include <QtWidgets/QDialog>
#include <QtWidgets/QTreeWidgetItem>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <vector>

struct Set;
struct LoadSave;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;

struct SetElementRow {
    QString type;
    QString name;
    QString id;
    QString fromName;
    QString fromId;
    QString toName;
    QString toId;
    QString commodityName;
    QString commodityId;
    QString period;
    int32_t periodIndex = -1;
    bool fromMatchRecord = false;
};
using SetElementRows = std::vector<SetElementRow>;

// Period mark bits owned by the browser; SelectedBucketMark belongs to the main window's selection.
constexpr uint32_t ShownSetMark = 0x1;
constexpr uint32_t PreviousShownSetMark = 0x2;
constexpr uint32_t SelectedBucketMark = 0x4;

enum BrowserQueryKind { kBrowserSinglePeriod = 0, kBrowserMultiPeriod = 1, kBrowserBarChart = 2 };

class SetBrowserWidget : public QWidget {
    Q_OBJECT

public:
    SetBrowserWidget(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    void fillTree(const SetElementRows& rows, Set* set);
    SetElementRow selectedRow() const;

    QTreeWidget* tree() const { return tree_; }
    QComboBox* queryKindBox() const { return kind_; }
    QPushButton* viewButton() const { return view_; }
    QPushButton* showButton() const { return show_; }
    QMenu* contextMenu() const { return menu_; }
    bool fromFoundSet = false;

public slots:
    void slotListViewItemActivated(QTreeWidgetItem* item, int column);
    void slotViewButtonClicked();
    void slotContextMenuRequested(const QPoint& pos);
    void openSinglePeriodDialogBox();
    void openMultiPeriodDialogBox();
    void openBarChartDialogBox();
    void slotUncover();
    void slotEnableViewButton();

private:
    void openKind(int kind);
    QTreeWidget* tree_;
    QLabel* label_;
    QComboBox* kind_;
    QPushButton* view_;
    QPushButton* show_;
    QMenu* menu_;
    // The name of the set of the last fill: "Show" looks the set up again when clicked, since the
    // set may have been deleted or re-created (every find makes "-Found" anew) since the fill.
    QByteArray browsedSetName_;
};

class SetBrowserDialogImpl : public QDialog {
    Q_OBJECT

public:
    SetBrowserDialogImpl(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                         Qt::WindowFlags flags = {});
    void showSet(const SetElementRows& rows, Set* set);
    SetBrowserWidget* browser() const { return sb_; }

public slots:
    void slotClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    SetBrowserWidget* sb_;
};

// Opens the chosen kind of query windows for the node or arc of the row.
void OpenQueriesOfBrowserSelection(const SetElementRow& row, int kind, bool fromFoundSet);
// The same for a row of the replace results: the object is one the last replace changed; a row
// from a match record (an attach point) is also looked up among the nodes of the changed links.
void OpenQueriesOfReplacedObject(const SetElementRow& row, int kind);

// ---- The module's state and refresh entry points.
SetElementRows& GetSetBrowserRows();
SetBrowserDialogImpl* ExistingSetBrowser();
Set* ShownBrowserSet();
bool IsSetBrowserVisible();
// The nodes and arcs of the last fill (in member order, repeated as the members name them).
const std::vector<LoadSave*>& BrowsedNodes();
const std::vector<LoadSave*>& BrowsedArcs();

void UpdateSetElementList(Set* set);
void UpdateSetBrowserDisplay(Set* set);
void RefreshSetBrowserIfShownImpl(Set* set);
void RefreshSetBrowserForClassSetImpl(int32_t classId);
void RefreshSetBrowserImpl();
void RefreshSetBrowserAfterLoad();
void ShowSetInSetBrowser(Set* set);
void OpenSetBrowserImpl(Set* set);
void CreateSetBrowser(QWidget* parent);
// Around loads, imports and re-blocking (also named HideSetBrowser(force), the tree's hook).
void SuspendSetBrowser(bool hide);
// Before an uncover changes the display (the period editing operations' argument-less suspend).
void HideSetBrowserForUncover();
void RestoreSetBrowserAfterUncover();
void CloseSetBrowser();
// Before a load (also named ResetSetBrowserSet).
void ForgetSetBrowserSet();
