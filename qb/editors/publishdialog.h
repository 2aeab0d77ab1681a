// The publish windows: the "Publish" dialog (pick, create, edit and delete publish profiles, edit the
// model's supply plan name and description, publish), the profile editor with the validator that
// keeps double quotes out of its fields (the profiles file quotes every value), and the script-run
// window shown while a post-publish script runs. Profiles live in PublishProfileManager; this file
// holds windows only.
#pragma once

#include <QtGui/QValidator>
#include <QtWidgets/QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QORBQtMainWindow;
struct PublishProfileRecord;

// Refuses any text holding the forbidden text or a line break; never calls a text acceptable.
class ProfileNameValidator : public QValidator {
    Q_OBJECT
public:
    ProfileNameValidator(const QString& forbidden, QObject* parent);
    State validate(QString& input, int& position) const override;

private:
    QString forbidden_;
};

// The editor of one profile; the title ("New" or "Edit") decides whether OK adds or changes it.
class ProfileDialog : public QDialog {
    Q_OBJECT
public:
    ProfileDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags = {});

    void setProfileData(const QString& name, const QString& description, const QString& outputFile,
                        const QString& scriptFile, const QString& reportFile);
    // The format box from the path's extension, else (a path without '.') from a file-dialog filter.
    void setFormatFromFileName(const QString& path, const QString& filter);
    QString profileName() const;

    QTabWidget* tabs = nullptr;
    QLineEdit* profileNameEdit = nullptr;
    QPlainTextEdit* descriptionEdit = nullptr;
    QComboBox* formatBox = nullptr;
    QLineEdit* outputFileEdit = nullptr;
    QPushButton* outputBrowseButton = nullptr;
    QLineEdit* scriptEdit = nullptr;
    QPushButton* scriptBrowseButton = nullptr;
    QLineEdit* reportEdit = nullptr;
    QPushButton* reportBrowseButton = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

public slots:
    void slotSmtFileChooser();
    void slotOutputFileChooser();
    void slotScriptFileChooser();
    void slotOkProfile();
    void slotChangeOKButtonState();
    void slotChangeFileFormat(const QString& text);
    void slotLedProfileNameLostFocus();
    void slotValidateDescription();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isNew() const;
    // The focus leaves the name field (its check runs when it had the focus); false when the name
    // was found a duplicate.
    bool leaveNameField(QWidget* next);

    QString oldName_;
    bool nameChecked_ = true;
};

class PublishDialog : public QDialog {
    Q_OBJECT
public:
    PublishDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags = {});

    QListWidget* profileList = nullptr;
    QPushButton* newButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* publishButton = nullptr;
    QPushButton* closeButton = nullptr;
    QLineEdit* profileNameField = nullptr;
    QPlainTextEdit* descriptionField = nullptr;
    QLineEdit* outputFileField = nullptr;
    QLineEdit* scriptField = nullptr;
    QLineEdit* supplyPlanNameField = nullptr;
    QLineEdit* demandPlanNameField = nullptr;
    QPlainTextEdit* supplyPlanDescField = nullptr;
    // "For XML output only:", the three labels and the three fields after them.
    QList<QWidget*> xmlGroup;

public slots:
    void changedProfile();
    void newProfile();
    void editProfile();
    void deleteProfile();
    void slotPublishProfile();
    void slotSupplyPlanNameChanged(const QString& text);
    void slotSupplyPlanDescChanged();
    void slotClose();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void refreshProfileList();
    void showProfile(const QString& name);
    void selectProfile(const QString& name);
    QString displayedOutputPath(const PublishProfileRecord& record) const;
    void setXmlGroupEnabled(bool enabled);
    // Writes the profiles file; a failure is told in a box, once per dialog.
    void writeProfiles();

    bool detailsLoaded_ = true;
    // The profiles file could not be written and the user was told (once: the plan fields write on
    // every keystroke).
    bool profilesWriteReported_ = false;
};

// The window shown while a post-publish script runs: "Publish: " and the profile name as its title.
class PublishScriptWindow : public QDialog {
    Q_OBJECT
public:
    PublishScriptWindow(QWidget* parent, const QString& profileName, const QString& scriptFile);
};

// File > Publish...: the profiles read again from their file, then the dialog, modal.
void OpenPublishDialog(QORBQtMainWindow* window);

// Gives File > Publish... its body and the publish run its script-run window.
void RegisterPublishWindows();
