// The "Show/Hide Fields" dialog: fields of one node type, of arcs, and periods moved between a
// "Shown fields" and a "Hidden fields" list; OK writes the hidden marks into every field-table
// variant and the periods' ignore flags, and rebuilds the open query windows.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QDialog>

#include <cstdint>

struct LoadSave;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;

// Two lists with move buttons (selected items of one list go to the end of the other). After each
// moved item, the signal carries the item as it was in its old list and the new item; the old item
// is removed after the signal.
class KDListBoxPair : public QWidget {
    Q_OBJECT
public:
    KDListBoxPair(const QString& leftTitle, const QString& rightTitle, QWidget* parent, const char* name);
    QListWidget* leftListBox() const { return left_; }
    QListWidget* rightListBox() const { return right_; }
    QPushButton* moveRightButton() const { return toRight_; }
    QPushButton* moveLeftButton() const { return toLeft_; }

signals:
    void itemMovedLeftToRight(QListWidgetItem* oldItem, QListWidgetItem* newItem);
    void itemMovedRightToLeft(QListWidgetItem* oldItem, QListWidgetItem* newItem);

public slots:
    void moveSelectedRight();
    void moveSelectedLeft();

private:
    void move(QListWidget* from, QListWidget* to, bool toRight);
    QListWidget* left_;
    QListWidget* right_;
    QPushButton* toRight_;
    QPushButton* toLeft_;
};

class QueryCustom : public QDialog {
    Q_OBJECT
public:
    QueryCustom(QWidget* parent, const QString& typeName);
    ~QueryCustom() override;

    enum Page { NodesPage = 0, ArcsPage = 1, PeriodsPage = 2 };
    KDListBoxPair* pair(int page) const { return pairs_[page]; }
    QTabWidget* tabs() const { return tabs_; }
    QComboBox* nodeTypeCombo() const { return nodeTypes_; }
    QPushButton* okButton() const { return ok_; }
    // Fills the lists (after opening and after a view was applied).
    void refill();

public slots:
    void slotSelectNodeType(int index);
    void slotApply();
    void slotChangeTab(int index);
    void slotSortListBoxes();
    void slotVerifyMaybeUndoMoveNodes(QListWidgetItem* oldItem, QListWidgetItem* newItem);
    void slotVerifyMaybeUndoMoveArcs(QListWidgetItem* oldItem, QListWidgetItem* newItem);
    void slotVerifyMaybeUndoMove(int page, QListWidgetItem* oldItem, QListWidgetItem* newItem);

private:
    void okPressed();
    void newSampleNode(int32_t classId);
    void fillLists(int page);
    void takeSnapshot(int page);
    bool listsChanged(int page) const;
    bool validate();
    QList<QStringList> collectHiddenLabels() const;
    void applyVisibility(const QList<QStringList>& labels);
    bool applyPending();
    void addFields(int32_t classId, bool skipFirst, QListWidget* shown, QListWidget* hidden);

    QTabWidget* tabs_ = nullptr;
    QComboBox* nodeTypes_ = nullptr;
    QPushButton* ok_ = nullptr;
    KDListBoxPair* pairs_[3] = {};
    int32_t nodeType_ = -1;
    LoadSave* sample_ = nullptr;
    QMap<QString, QString> labelByText_;
    QStringList snapshotHidden_[2];
    QStringList snapshotShown_[2];
    QWidget* currentPage_ = nullptr;
};

// The one dialog reachable through the holder: OpenShowHideFieldsDialog makes a new one each time.
void OpenShowHideFieldsDialog(const QString& typeName);
void RefreshShowHideFieldsDialog();
// Forgets the dialog and closes it; the marks stay (a view was applied).
void DismissShowHideFieldsDialog();
// Closes the dialog when there is one and shows every field and period again (before a model is
// loaded; not in Report mode or for an import).
void CloseShowHideFieldsDialog();
QueryCustom* ShowHideFieldsDialog();
void RegisterShowHideFields();
