// Attach points of the selected commodities put on and taken off the nodes selected in the network
// display, and the modeless "Node Attach Points" window that offers these operations over a
// filtered commodity list whose selection is the commodities' selection.
#pragma once

#include <QtWidgets/QDialog>

#include <string>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class GDisplayWidget;
struct Node;

// direction: 1 input, 0 output. Refusals are collected and shown together at the end.
void AddSelectedAttachPoints(int direction);
void DeleteSelectedAttachPoints(int direction);
void DeleteAllAttachPoints(int direction);

class AttachPointsUIDialog : public QDialog {
    Q_OBJECT
public:
    // The one window, created on first use; null before.
    static AttachPointsUIDialog* existing();
    static AttachPointsUIDialog* instance(QWidget* parent);
    AttachPointsUIDialog(QWidget* parent, Qt::WindowFlags flags = {});
    ~AttachPointsUIDialog() override;

    QTreeWidget* list() const { return list_; }
    QLineEdit* nameField() const { return nameField_; }
    QLineEdit* descriptionField() const { return descriptionField_; }
    QLineEdit* familyField() const { return familyField_; }
    QPushButton* filterButton() const { return filterButton_; }
    QPushButton* okButton() const { return okButton_; }
    // A menu entry by its text without '&' ("Input", "All Input", "Select Unused Commodities", ...).
    QAction* menuEntry(const QString& text) const;

public slots:
    void slotFilterButtonClicked();
    void slotUnselectButtonClicked();
    void slotActionsSelectUnused();
    void slotActionsClose();
    void slotItemSelected();
    void slotNodeAddInput();
    void slotNodeAddOutput();
    void slotNodeDeleteSelectedInput();
    void slotNodeDeleteSelectedOutput();
    void slotNodeDeleteSelectedInputOutput();
    void slotNodeDeleteAllInput();
    void slotNodeDeleteAllOutput();
    void slotNodeDeleteAllInputOutput();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLineEdit* nameField_;
    QLineEdit* descriptionField_;
    QLineEdit* familyField_;
    QTreeWidget* list_;
    QPushButton* filterButton_;
    QPushButton* okButton_;
};

// The main window's Tools > Node Attach Points...: the window created on first use, refilled, shown.
void ShowAttachPointsDialog(QWidget* parent);
// The commodity list, run modally (the attach points window hidden first); with a name, that
// commodity preselected; groupMode picks commodities for the model tree's chosen group.
void ShowCommodityUIDialog(const char* name, bool groupMode, const char* id);
