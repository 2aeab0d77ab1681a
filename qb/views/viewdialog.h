// The view dialog ("Views"): the saved views filtered by a name mask, with new, delete, rename,
// restore and save-current; built on PatternSelectionDialog, a name list filtered by a search mask.
#pragma once

#include <QtWidgets/QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPushButton;
struct View;

class PatternSelectionDialog : public QDialog {
    Q_OBJECT

public:
    PatternSelectionDialog(bool withNameField, bool withRestoreButton, QWidget* parent = nullptr,
                           const char* name = nullptr, bool modal = false, Qt::WindowFlags flags = {});
    virtual void refillList() = 0;
    // A null text keeps the filter as it is.
    void setFilterAndRefill(const QString& text);
    void setLabelText(const QString& text);
    void setListLabelText(const QString& text);
    void setNameLabelText(const QString& text);
    void setFilterButtonText(const QString& text);
    void setRestoreButtonText(const QString& text);

    QMenuBar* menuBar;
    QLabel* filterLabel;
    QLineEdit* filterField;
    QLabel* listLabel;
    QListWidget* list;
    QLabel* nameLabel = nullptr;
    QLineEdit* nameField = nullptr;
    QPushButton* filterButton;
    QPushButton* restoreButton = nullptr;
};

class ViewUIDialog : public PatternSelectionDialog {
    Q_OBJECT

public:
    ViewUIDialog(QWidget* parent, const char* name);
    void refillList() override;
    View* selectedView() const;
    void viewAdded(View* view);
    void viewDeleted(View* view);
    void viewRenamed(View* view, const char* oldName);

protected slots:
    void slotFilterButtonClicked();
    void slotRestoreButtonClicked();
    void slotItemSelected(int currentRow);
    void slotMenuNew();
    void slotMenuDelete();
    void slotMenuRename();
    void slotMenuRestore();
    void slotMenuSave();

private:
    void selectName(const QString& name);
};

ViewUIDialog* ExistingViewUIDialog();
void CreateViewUIDialog(QWidget* parent);
void ShowViewUIDialog(QWidget* parent);
void CloseViewUIDialog();
// The first selected item's view; null when none is selected or no view has its text.
View* GetSelectedView(const ViewUIDialog* dialog);
