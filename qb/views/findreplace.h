// The "Find and Replace" window of the main window: builds a find query and a replace query over
// template records of one object type, runs the find and change engines in the scope the user picks,
// shows "-Found" in a set browser, exports the found objects and keeps a find query as a favourite.
// The engines leave the window steps (busy cursor, open grid edit, display repaint, set window
// refreshes) to this dialog.
#pragma once

#include <QtWidgets/QDialog>

#include <cstdint>
#include <vector>

#include "match/matchcontext.h"
#include "match/replace.h"

struct LoadSave;
struct Set;
class MatrixTableWidget;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QORBQtMainWindow;
class QPushButton;
class QRadioButton;
class QTabWidget;
class SetBrowserWidget;

// The dialog's find and replace records are the engines' own query records: the engines read them
// as their current find query and current replace query.
using FindQueryData = FindQuery;
using ReplaceQueryData = ChangeQuery;

// The object types the dialog offers, ended by a row with a null name and class id -1.
struct FindObjectType {
    const char* name;
    int32_t classId;
};
extern const FindObjectType FindObjectTypes[];

class FindReplaceTabDialogImpl : public QDialog {
    Q_OBJECT

public:
    enum Mode { kModeFind = 0, kModeFound = 1, kModeReplaceSelected = 2 };

    FindReplaceTabDialogImpl(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                             Qt::WindowFlags flags = {});
    ~FindReplaceTabDialogImpl() override;

    void fillTypeCombo();
    void fillTypeComboFromSet(Set* set);
    void setFavoriteEnabled(bool on);
    void selectType(int32_t classId);
    void setSearchScope(int scope);
    void setMode(int mode, LoadSave* matchRecord = nullptr);
    void showMode(int mode, LoadSave* matchRecord = nullptr);
    void showForQuery(LoadSave* matchRecord);
    void refreshResults();
    static QString typeName(int32_t classId);

    // For callers and tests.
    QTabWidget* tabs() const { return tw_; }
    QComboBox* typeCombo() const { return typeCB_; }
    MatrixTableWidget* findTable() const { return findTable_; }
    MatrixTableWidget* replaceTable() const { return replaceTable_; }
    MatrixTableWidget* exportTable() const { return exportTable_; }
    SetBrowserWidget* resultBrowser() const { return sb_; }
    QLabel* resultsLabel() const { return resultsLabel_; }
    QLabel* replaceScopeLabel() const { return replaceScopeLabel_; }
    QLabel* replaceTypeLabel() const { return replaceTypeLabel_; }
    QPushButton* favoriteButton() const { return favoritePB_; }
    QPushButton* findButton() const { return findPB_; }
    QPushButton* replaceButton() const { return replacePB_; }
    QPushButton* exportButton() const { return exportPB_; }
    QPushButton* clearFindButton() const { return clearFindPB_; }
    QPushButton* clearReplaceButton() const { return clearReplacePB_; }
    QRadioButton* currentPeriodButton() const { return currentPeriodRB_; }
    QRadioButton* selectedButton() const { return findSelectedRB_; }
    QRadioButton* modelButton() const { return findAllRB_; }
    int resultCount() const { return resultCount_; }
    bool replacesFoundSet() const { return replaceFoundSet_; }
    FindQueryData* findQuery() const { return findQueryData_; }
    ReplaceQueryData* replaceQuery() const { return replaceQueryData_; }

public slots:
    void slotTypeChanged(int index);
    void slotSaveQuery();
    void slotClearFindTable();
    void slotClearReplaceTable();
    void slotFind();
    void slotReplace();
    void slotExport();
    void tabChanged(int index);

private:
    int32_t currentTypeClass() const;
    void setupFindTable(LoadSave* matchRecord);
    void setupReplaceTable();
    void setupExportTable();
    void updateResultTab();
    int maxFieldLabelWidth();
    // The attach-point values typed into the grids go to the find engine; true when one was taken.
    bool collectFindAttachValues();
    bool collectReplaceAttachValues();
    void setResultTabsEnabled(bool results, bool others);
    void freeFindQuery();
    void freeReplaceQuery();
    void freeExportQuery();

    FindQueryData* findQueryData_ = nullptr;
    bool ownsMatchRecord_ = false;
    // The dialog's own change handler: it outlives model loads, which drop the models' handlers.
    uint32_t changeHandler_ = 0;
    ReplaceQueryData* replaceQueryData_ = nullptr;
    int32_t resultCount_ = 0;
    int32_t labelColumnWidth_ = -1;
    bool replaceFoundSet_ = true;

    QTabWidget* tw_ = nullptr;
    QPushButton* buttonOk_ = nullptr;
    QGroupBox* scopeGroupBox_ = nullptr;
    QRadioButton* allPeriodsRB_ = nullptr;
    QRadioButton* currentPeriodRB_ = nullptr;
    QRadioButton* findAllRB_ = nullptr;
    QRadioButton* findSelectedRB_ = nullptr;
    QComboBox* typeCB_ = nullptr;
    MatrixTableWidget* findTable_ = nullptr;
    QPushButton* favoritePB_ = nullptr;
    QPushButton* clearFindPB_ = nullptr;
    QPushButton* findPB_ = nullptr;
    QLabel* resultsLabel_ = nullptr;
    SetBrowserWidget* sb_ = nullptr;
    QLabel* replaceScopeLabel_ = nullptr;
    QLabel* replaceTypeLabel_ = nullptr;
    MatrixTableWidget* replaceTable_ = nullptr;
    QPushButton* clearReplacePB_ = nullptr;
    QPushButton* replacePB_ = nullptr;
    MatrixTableWidget* exportTable_ = nullptr;
    QPushButton* exportPB_ = nullptr;
    QButtonGroup* periodGroup_ = nullptr;
    QButtonGroup* searchGroup_ = nullptr;
};

// The main window's one dialog, created on first use when asked (null otherwise).
FindReplaceTabDialogImpl* findReplaceDialog(QORBQtMainWindow* window, bool create = true);
// The dialog of the running main window, if it was ever opened.
FindReplaceTabDialogImpl* ExistingFindReplaceDialog();
// The set browser's steps: hidden with the browser, refreshed after an uncover when visible.
void HideFindReplaceDialog();
void RefreshFindReplaceDialogIfVisible();

// Gives the main window's Find, Replace, All Fixed and All Infinite entries their bodies.
void RegisterFindReplace();
