// The property windows of the report tree: where a report query's file lies, and a report group's
// name, description and report queries. Both are made on first use over the main window and kept.
#pragma once

#include <QtWidgets/QDialog>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace Ui {
class ModelQueryItemPropertyDialog {
public:
    QLabel* _modelQueryNameLB;
    QLineEdit* _modelQueryName;
    QLabel* _modelQueryLocationLB;
    QLineEdit* _modelQueryLocation;
    QFrame* _commodityGroupContentLine;
    QPushButton* _okButton;
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class ModelQueryGroupPropertyDialog {
public:
    QGroupBox* _generalInfoGB;
    QLabel* _groupNameLB;
    QLineEdit* _groupNameLE;
    QLabel* _groupDescLB;
    QLineEdit* _groupDescLE;
    QFrame* _groupInfoLine;
    QTextEdit* reportsListTB;
    QPushButton* _okButton;
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};
} // namespace Ui

class ModelQueryItemPropertyDialogImpl : public QDialog, public Ui::ModelQueryItemPropertyDialog {
    Q_OBJECT
public:
    static ModelQueryItemPropertyDialogImpl* instance();
    void setQueryName(const QString& name);
    void setFileName(const QString& text);
    void setLocation(const QString& text);

private:
    explicit ModelQueryItemPropertyDialogImpl(QWidget* parent);
};

class ModelQueryGroupPropertyDialogImpl : public QDialog, public Ui::ModelQueryGroupPropertyDialog {
    Q_OBJECT
public:
    // parent is ignored: the dialog always stands over the main window.
    static ModelQueryGroupPropertyDialogImpl* instance(QWidget* parent = nullptr);
    void clearFields();
    void setHideDescription(bool hide) { hideDescription_ = hide; }
    void setGroupName(const QString& name);
    void setDescription(const QString& text);
    void setContents(const QStringList& names);

public slots:
    void slotOKButtonPressed();

private:
    explicit ModelQueryGroupPropertyDialogImpl(QWidget* parent);

    QString groupName_;
    bool hideDescription_ = false;
};

// The model tree's report query properties: the query's display name and file path (empty: no
// file yet).
void ShowModelQueryItemProperties(const QString& displayName, const QString& filePath);
// The model tree's report group properties: a group shows its stored description, the root
// ("Reports") none; reports are the names of the group's report queries.
void ShowModelQueryGroupProperties(const QString& groupName, bool isRoot, const QStringList& reports);
