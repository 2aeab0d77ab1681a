// The publish dialog, the profile editor with its validator, and the script-run window of a publish
// run; File > Publish... and the run's window hook get their bodies here.
#include "editors/publishdialog.h"

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/messages.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "match/querymanager.h"
#include "publish/publishprofiles.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/slotbodies.h"
#include "shell/gui/windowcommands.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// Counted in QString's UTF-16 units, as size() returns them. The message in
// slotValidateDescription spells the number out, so the two have to change together.
constexpr int kDescriptionLimit = 2048;

// Both dialogs and the script window hook work on this one instance, so a profile stored by
// ProfileDialog is there when PublishDialog rebuilds its list.
PublishProfileManager* Store()
{
    return PublishProfileManager::instance();
}

// The profiles file writes line breaks of a description as backslash and "n".
QString WithLineBreaks(QString text)
{
    // The text is taken by value, so the replacement touches a copy. The four characters a,
    // backslash, n, b become a, a line break and b.
    return text.replace(QLatin1String("\\n"), QLatin1String("\n"));
}

QString RootText(const char* text)
{
    // A null root string becomes a null QString, which QString's comparison treats as equal to an
    // empty one; StoreRootText relies on that.
    return text ? QString::fromUtf8(text) : QString();
}

// Stores the field's text into an owned root string; a text equal to the stored one (a null string
// counting as empty) leaves the root alone.
void StoreRootText(char** slot, const QString& text)
{
    // An empty field over a null slot compares equal here, so the slot stays null instead of
    // turning into an empty string.
    if (RootText(*slot) == text)
        return;
    // The slot goes in by address so that the call can replace the pointer. The UTF-8 bytes are a
    // temporary that ends with this statement.
    LSSetString(slot, text.toUtf8().constData());
}

// Qt keeps a null text for a field never written; the store reads null as "keep the stored value".
QString NonNull(const QString& text)
{
    // An empty QString built from "" is not null, which is the difference the store looks at.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// Read-only fields are drawn in the window's background colour (line and plain-text edits alike).
template <class Edit>
void MakeReadOnly(Edit* edit)
{
    edit->setReadOnly(true);
    // palette() gives a copy to work on; the changed colour reaches the widget through setPalette.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
}

// The text of a failed publish, empty where nothing is shown.
QString PublishFailureText(int result)
{
    // The space stands outside the translated text, so a translation cannot lose the gap between
    // the two sentences.
    const QString cancelled = QLatin1Char(' ') + PublishDialog::tr("Action cancelled.");
    // A result without a case of its own gives a null text, and slotPublishProfile then opens no
    // box. The external-profile text is the one that goes without the "cancelled" sentence.
    switch (result) {
    case kPublishMissingReport: return PublishDialog::tr("Invalid smt file.") + cancelled;
    case kPublishScriptFailed: return PublishDialog::tr("Script failed to run.") + cancelled;
    case kPublishXmlFailed: return PublishDialog::tr("Unable to open input file for publish.") + cancelled;
    case kPublishCancelled:
        return PublishDialog::tr("Smt file extraction stopped due to unrecoverable failure.") + cancelled;
    case kPublishExternalFailed:
        return PublishDialog::tr("External profile name does not exist or failed to run. Publish failed.");
    default: return QString();
    }
}

// The extension of a format item: the text between its last '.' and its last ')'.
QString FormatExtension(const QString& item)
{
    // For "CSV (*.csv)" the dot is at 6 and the parenthesis at 10, so mid(7, 3) gives "csv". An
    // item without a dot, or with no ')' after it, gives a null string.
    const qsizetype dot = item.lastIndexOf(QLatin1Char('.'));
    const qsizetype close = item.lastIndexOf(QLatin1Char(')'));
    return dot < 0 || close < dot ? QString() : item.mid(dot + 1, close - dot - 1);
}

// The dot of the file name's extension: the last '.' after the last separator, or -1. A dot in a
// folder's name ("out/v1.2/plan") starts no extension.
qsizetype ExtensionDot(const QString& path)
{
    // In "out/plan.csv" the dot at 8 lies after the separator at 3 and is returned; in
    // "out/v1.2/plan" the dot at 6 lies before the separator at 8, so the result is -1. With
    // neither present both searches give -1, and the strict comparison still yields -1. Both kinds
    // of slash count, since the fields hold native paths as well as typed ones.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype separator = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return dot > separator ? dot : -1;
}

} // namespace

// ---- ProfileNameValidator ----

ProfileNameValidator::ProfileNameValidator(const QString& forbidden, QObject* parent)
    : QValidator(parent), forbidden_(forbidden)
{
}

// Invalid makes the line field refuse the edit, while Intermediate lets the text in without
// calling it finished. Acceptable is never returned, so code that waits for editingFinished on
// such a field waits in vain. The forbidden text must not be empty: an empty string is contained
// in every input, and each edit would be refused.
QValidator::State ProfileNameValidator::validate(QString& input, int&) const
{
    // A line field takes a pasted line break as it stands; the profiles file keeps each profile on
    // one line, so a value cannot hold one either.
    return input.contains(forbidden_) || input.contains(QLatin1Char('\n')) ? Invalid : Intermediate;
}

// ---- ProfileDialog ----

ProfileDialog::ProfileDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    // The title doubles as state: isNew() compares it with "New". PublishDialog sets "New" or
    // "Edit" after construction, and a dialog left with this title counts as editing.
    setWindowTitle(tr("Profile"));
    setSizeGripEnabled(true);

    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->setSpacing(6);
    tabs = new QTabWidget(this);
    outer->addWidget(tabs, 0, 0);

    auto* general = new QWidget(tabs);
    auto* grid = new QGridLayout(general);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(4);
    profileNameEdit = new QLineEdit(general);
    profileNameEdit->setMaxLength(MaxStringLength);
    profileNameEdit->setFocusPolicy(Qt::WheelFocus);
    profileNameEdit->setMinimumWidth(200);
    grid->addWidget(new QLabel(tr("Profile name:"), general), 0, 0);
    grid->addWidget(profileNameEdit, 0, 1, 1, 2);
    descriptionEdit = new QPlainTextEdit(general);
    descriptionEdit->setMinimumWidth(200);
    descriptionEdit->setFixedHeight(50);
    // Tab moves on to the next field instead of entering a tab character.
    descriptionEdit->setTabChangesFocus(true);
    grid->addWidget(new QLabel(tr("Description:"), general), 1, 0, Qt::AlignTop);
    grid->addWidget(descriptionEdit, 1, 1, 1, 2);
    formatBox = new QComboBox(general);
    // setFormatFromFileName selects these by index, 0 for csv, 1 for smart and 2 for xml, so the
    // order is fixed. The extension in parentheses is also read back from the item's text, so a
    // translation has to keep it.
    formatBox->addItems({tr("CSV (*.csv)"), tr("SMART (*.smart)"), tr("XML (*.xml)")});
    grid->addWidget(new QLabel(tr("Format:"), general), 2, 0);
    grid->addWidget(formatBox, 2, 1, 1, 2);
    outputFileEdit = new QLineEdit(general);
    outputFileEdit->setMinimumWidth(200);
    outputBrowseButton = new QPushButton(tr("Browse..."), general);
    grid->addWidget(new QLabel(tr("Output file:"), general), 3, 0);
    grid->addWidget(outputFileEdit, 3, 1);
    grid->addWidget(outputBrowseButton, 3, 2);
    grid->addWidget(new QLabel(tr("Script to be run after the data has been published (optional):"), general), 4, 0, 1, 3);
    scriptEdit = new QLineEdit(general);
    scriptEdit->setMinimumWidth(200);
    scriptBrowseButton = new QPushButton(tr("Browse..."), general);
    grid->addWidget(scriptEdit, 5, 1);
    grid->addWidget(scriptBrowseButton, 5, 2);
    // Caps both buttons just above the line field's height, so that they do not stretch their
    // rows.
    for (QPushButton* browse : {outputBrowseButton, scriptBrowseButton})
        browse->setMaximumHeight(outputFileEdit->sizeHint().height() + 2);
    tabs->addTab(general, tr("General"));

    auto* selection = new QWidget(tabs);
    auto* data = new QGridLayout(selection);
    data->setContentsMargins(6, 6, 6, 6);
    data->setSpacing(4);
    reportEdit = new QLineEdit(selection);
    reportBrowseButton = new QPushButton(tr("Browse..."), selection);
    data->addWidget(new QLabel(tr("Report:"), selection), 0, 0);
    data->addWidget(reportEdit, 1, 0);
    data->addItem(new QSpacerItem(0, 80, QSizePolicy::Minimum, QSizePolicy::Fixed), 2, 0);
    data->addWidget(reportBrowseButton, 3, 0, Qt::AlignLeft);
    data->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);
    tabs->addTab(selection, tr("Data Selection"));

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(6);
    buttons->addStretch();
    okButton = new QPushButton(tr("OK"), this);
    okButton->setDefault(true);
    // The three required fields start empty. slotChangeOKButtonState turns the button on once they
    // are filled.
    okButton->setEnabled(false);
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setShortcut(QKeySequence(Qt::Key_Escape));
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    outer->addLayout(buttons, 1, 0);

    // The profiles file quotes every value: a double quote cannot enter these fields.
    for (QLineEdit* edit : {profileNameEdit, outputFileEdit, scriptEdit, reportEdit})
        edit->setValidator(new ProfileNameValidator(QStringLiteral("\""), this));
    // The name's check runs whenever the field loses the focus (its validator never accepts, so
    // editingFinished would not come).
    profileNameEdit->installEventFilter(this);

    // textChanged comes for setText as well as for typing, so filling the dialog through
    // setProfileData updates the OK button without a further call.
    connect(profileNameEdit, &QLineEdit::textChanged, this, &ProfileDialog::slotChangeOKButtonState);
    connect(descriptionEdit, &QPlainTextEdit::textChanged, this, &ProfileDialog::slotValidateDescription);
    connect(outputFileEdit, &QLineEdit::textChanged, this, &ProfileDialog::slotChangeOKButtonState);
    // textActivated comes for a choice made by the user and not for setCurrentIndex, so
    // setFormatFromFileName can move the box without rewriting the output path.
    connect(formatBox, &QComboBox::textActivated, this, &ProfileDialog::slotChangeFileFormat);
    connect(outputBrowseButton, &QPushButton::clicked, this, &ProfileDialog::slotOutputFileChooser);
    connect(scriptBrowseButton, &QPushButton::clicked, this, &ProfileDialog::slotScriptFileChooser);
    connect(reportEdit, &QLineEdit::textChanged, this, &ProfileDialog::slotChangeOKButtonState);
    connect(reportBrowseButton, &QPushButton::clicked, this, &ProfileDialog::slotSmtFileChooser);
    connect(okButton, &QPushButton::clicked, this, &ProfileDialog::slotOkProfile);
    // Closing leaves the dialog's result at Rejected, so newProfile and editProfile leave the list
    // as it is.
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::close);
    profileNameEdit->setFocus();
}

// The check runs before the field itself handles the event, and the event is then passed on, so
// the field still loses the focus normally. FocusOut also comes when another window is activated,
// not just when the focus moves inside the dialog.
bool ProfileDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == profileNameEdit && event->type() == QEvent::FocusOut)
        slotLedProfileNameLostFocus();
    return QDialog::eventFilter(watched, event);
}

// Decides two things: whether a name already in the store is a duplicate, and whether OK adds a
// profile or modifies one. Both sides of the comparison must use ProfileDialog's translation
// context.
bool ProfileDialog::isNew() const
{
    return windowTitle() == tr("New");
}

void ProfileDialog::setProfileData(const QString& name, const QString& description, const QString& outputFile,
                                   const QString& scriptFile, const QString& reportFile)
{
    // The key under which slotOkProfile finds the stored profile again after the user has changed
    // the name field.
    oldName_ = name;
    profileNameEdit->setText(name);
    // The description arrives in the form of the profiles file and is shown with real line breaks.
    descriptionEdit->setPlainText(WithLineBreaks(description));
    outputFileEdit->setText(QDir::toNativeSeparators(outputFile));
    scriptEdit->setText(scriptFile);
    reportEdit->setText(QDir::toNativeSeparators(reportFile));
}

// The path's own extension decides first. The filter is asked only when the path has none, so
// "plan.txt" chosen under an XML filter leaves the box alone. A null filter, as editProfile passes
// it, means there is nothing to fall back on.
void ProfileDialog::setFormatFromFileName(const QString& path, const QString& filter)
{
    const auto pick = [this](const QString& text) {
        // The tests run in this order, so the "All Files (*.csv *.smart *.xml)" filter, which
        // names the three, selects CSV. slotOutputFileChooser appends its extension in the same
        // order, which keeps box and path in step.
        if (text.contains(QLatin1String(".csv")))
            formatBox->setCurrentIndex(0);
        else if (text.contains(QLatin1String(".smart")))
            formatBox->setCurrentIndex(1);
        else if (text.contains(QLatin1String(".xml")))
            formatBox->setCurrentIndex(2);
    };
    if (const qsizetype dot = ExtensionDot(path); dot >= 0)
        pick(path.mid(dot));
    else if (!filter.isNull())
        pick(filter);
}

QString ProfileDialog::profileName() const
{
    return profileNameEdit->text();
}

void ProfileDialog::slotChangeOKButtonState()
{
    // Name, output file and report are required; description and script may stay empty.
    okButton->setEnabled(!profileNameEdit->text().isEmpty() && !outputFileEdit->text().isEmpty() &&
                         !reportEdit->text().isEmpty());
}

void ProfileDialog::slotChangeFileFormat(const QString& text)
{
    const QString output = outputFileEdit->text();
    // Only the file name's extension changes: cutting at a dot of a folder would drop the folders
    // after it and send the output elsewhere.
    const qsizetype dot = ExtensionDot(output);
    // A path without an extension is left as typed; slotOkProfile adds one from the format box
    // when the profile is stored.
    if (dot < 0)
        return;
    // With "out/plan.csv" and "XML (*.xml)" the dot is at 8: left(9) keeps "out/plan." and "xml"
    // is added.
    outputFileEdit->setText(output.left(dot + 1) + FormatExtension(text));
}

void ProfileDialog::slotValidateDescription()
{
    if (descriptionEdit->toPlainText().trimmed().isEmpty())
        return;
    if (descriptionEdit->toPlainText().contains(QLatin1Char('"'))) {
        // undo() changes the text and so enters this slot again through textChanged, as the
        // setPlainText calls below do. The inner call sees the corrected text and does nothing
        // more to it, and the outer one reads the field again instead of trusting what it read
        // before.
        descriptionEdit->undo();
        // A text that came in whole (nothing left to undo) loses its quotes instead.
        const QString text = descriptionEdit->toPlainText();
        if (text.contains(QLatin1Char('"')))
            descriptionEdit->setPlainText(QString(text).remove(QLatin1Char('"')));
    }
    // Read afresh, because the quote handling above may have changed the field.
    const QString text = descriptionEdit->toPlainText();
    if (text.size() > kDescriptionLimit) {
        ShowCriticalBox(this, tr("Meridane"), tr("The Description field must not exceed 2048 characters."), tr("OK"),
                        QString(), QString(), 1);
        // The cut text has exactly 2048 units, which passes the check above, so the nested call of
        // this slot shows no second box.
        descriptionEdit->setPlainText(text.left(kDescriptionLimit));
        descriptionEdit->setFocus();
    }
}

void ProfileDialog::slotLedProfileNameLostFocus()
{
    // The check is for new profiles only: a profile being edited is in the store under its own
    // name and would be reported as its own duplicate.
    if (isNew() && Store()->findProfile(profileNameEdit->text())) {
        nameChecked_ = false;
        ShowWarningBox(this, tr("Profile Dialog Error"), tr("Warning: Duplicate Profile Name. Please choose a unique name."),
                       tr("OK"), QString(), QString(), 1);
        // Clearing the name also disables OK through textChanged, so the refused name cannot be
        // stored by a click that follows.
        profileNameEdit->clear();
        profileNameEdit->setFocus();
        return;
    }
    nameChecked_ = true;
}

// Moves the focus so that the name check has run before the caller goes on. If the name field has
// the focus, setFocus sends it FocusOut at once, the event filter calls
// slotLedProfileNameLostFocus, and nameChecked_ is up to date when it is returned. If the focus
// was elsewhere, the answer is that of the last check. On false the caller must stop: the user has
// just been told to choose another name.
bool ProfileDialog::leaveNameField(QWidget* next)
{
    next->setFocus();
    return nameChecked_;
}

void ProfileDialog::slotSmtFileChooser()
{
    FileDialogRequest request;
    request.filters = tr("Report Files (*.smt);;All Files (*)");
    const FileDialogAnswer answer = RunFileDialog(request);
    // An empty answer keeps the report already entered.
    if (!answer.name.isEmpty())
        reportEdit->setText(QDir::toNativeSeparators(answer.name));
}

void ProfileDialog::slotScriptFileChooser()
{
    // A duplicate name is reported first, and then no file chooser opens on top of it.
    if (!leaveNameField(scriptBrowseButton))
        return;
    FileDialogRequest request;
    request.filters = tr("Batch Files (*.bat);;All Files (*)");
    const FileDialogAnswer answer = RunFileDialog(request);
    if (!answer.name.isEmpty())
        scriptEdit->setText(QDir::toNativeSeparators(answer.name));
}

void ProfileDialog::slotOutputFileChooser()
{
    if (!leaveNameField(outputBrowseButton))
        return;
    // The three filter lists below hold the same entries; the one matching the format box comes
    // first, so the chooser starts with it.
    const QString format = formatBox->currentText();
    FileDialogRequest request;
    request.save = true;
    request.caption = tr("Open");
    if (format.contains(QLatin1String("csv")))
        request.filters = tr("CSV (*.csv);;SMART (*.smart);;XML (*.xml);;All Files (*.csv *.smart *.xml)");
    else if (format.contains(QLatin1String("smart")))
        request.filters = tr("SMART (*.smart);;CSV (*.csv);;XML (*.xml);;All Files (*.csv *.smart *.xml)");
    else
        request.filters = tr("XML (*.xml);;SMART (*.smart);;CSV (*.csv);;All Files (*.csv *.smart *.xml)");
    const FileDialogAnswer answer = RunFileDialog(request);
    QString path = QDir::toNativeSeparators(answer.name);
    // The format box follows the chosen name, or the chosen filter when the name has no extension.
    setFormatFromFileName(path, answer.filter);
    if (path.isEmpty())
        return;
    // A name that already holds one of the three extensions gets none appended ("x.xml" chosen under
    // "All Files" stays "x.xml").
    const QString& filter = answer.filter;
    const auto holds = [&path](const char* extension) { return path.contains(QLatin1String(extension)); };
    if (!holds(".csv") && !holds(".smart") && !holds(".xml")) {
        // A name typed without an extension gets that of the filter. The "All Files" filter
        // contains "csv" and is caught here, so "plan" becomes "plan.csv".
        if (filter.contains(QLatin1String("csv")))
            path += QLatin1String(".csv");
        else if (filter.contains(QLatin1String("smart")))
            path += QLatin1String(".smart");
        else if (filter.contains(QLatin1String("xml")))
            path += QLatin1String(".xml");
    }
    outputFileEdit->setText(path);
}

void ProfileDialog::slotOkProfile()
{
    // Enter can trigger OK while the name field still has the focus. Moving the focus away forces
    // the duplicate check before anything is stored; the script button serves only as a place to
    // put it.
    if (!leaveNameField(scriptBrowseButton))
        return;
    QString output = outputFileEdit->text();
    if (!output.contains(QLatin1String(".xml")) && !output.contains(QLatin1String(".csv")) &&
        !output.contains(QLatin1String(".smart"))) {
        // A typed path that names none of the three extensions takes that of the format box: with
        // "SMART (*.smart)" selected, ".smart" is handed on. XML is what remains when the other
        // two do not match.
        const QString format = formatBox->currentText();
        const char* extension = format.contains(QLatin1String(".csv"))     ? ".csv"
                                : format.contains(QLatin1String(".smart")) ? ".smart"
                                                                           : ".xml";
        output = QString::fromStdString(ChangeFileExtension(output.toUtf8().constData(), extension));
    }
    // A field the user has emptied must replace the stored value. Passed as null, a removed script
    // or description would stay in the profile.
    const QString name = NonNull(profileNameEdit->text());
    const QString description = NonNull(descriptionEdit->toPlainText());
    const QString script = NonNull(scriptEdit->text());
    const QString report = NonNull(reportEdit->text());
    bool stored = false;
    if (!isNew()) {
        // The dialog does not show the external profile and the export flag: the profile keeps them.
        PublishProfileRecord current;
        // Looked up by the old name, since the name field may already hold a new one that the
        // store does not know yet.
        Store()->findProfile(oldName_, &current);
        stored = Store()->modifyProfile(oldName_, name, description, NonNull(output), script, report,
                                        NonNull(current.externalProfileName), current.exportFlag);
    } else {
        // A new profile starts with one report, no external profile and the export flag off.
        stored = Store()->addProfile(name, description, output, script, QStringList{report}, QStringLiteral(""), false);
    }
    // If the store refuses the profile, the dialog stays open with the entries as they are.
    if (stored)
        done(QDialog::Accepted);
}

// ---- PublishDialog ----

PublishDialog::PublishDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    // Gate for the two supply plan slots. While it is false, a change in those fields comes from
    // the dialog filling them and must not be written to the model or mark the document as
    // modified.
    detailsLoaded_ = true;
    if (name)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    setWindowTitle(tr("Publish"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->setSpacing(6);

    auto* profiles = new QGroupBox(tr("Profiles"), this);
    auto* profilesLayout = new QVBoxLayout(profiles);
    profilesLayout->addWidget(new QLabel(tr("Select a publishing profile:"), profiles));
    profileList = new QListWidget(profiles);
    profileList->setSelectionMode(QAbstractItemView::SingleSelection);
    profileList->setMinimumHeight(100);
    profilesLayout->addWidget(profileList, 1);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    newButton = new QPushButton(tr("New..."), profiles);
    editButton = new QPushButton(tr("Edit..."), profiles);
    deleteButton = new QPushButton(tr("Delete"), profiles);
    row->addStretch();
    for (QPushButton* button : {newButton, editButton, deleteButton}) {
        // Without this a focused button would become the default one, and Enter would press it
        // instead of Publish.
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    row->addStretch();
    profilesLayout->addLayout(row);
    outer->addWidget(profiles, 1);

    auto* details = new QGroupBox(tr("Profile Details"), this);
    auto* grid = new QGridLayout(details);
    grid->setSpacing(4);
    // The group box is the parent and owns the field; the grid added later only places it.
    const auto field = [details] {
        auto* edit = new QLineEdit(details);
        edit->setMinimumWidth(200);
        return edit;
    };
    const auto textBox = [details] {
        auto* edit = new QPlainTextEdit(details);
        edit->setMinimumWidth(200);
        edit->setFixedHeight(50);
        edit->setTabChangesFocus(true);
        return edit;
    };
    profileNameField = field();
    descriptionField = textBox();
    outputFileField = field();
    scriptField = field();
    supplyPlanNameField = field();
    demandPlanNameField = field();
    supplyPlanDescField = textBox();
    // supplyPlanNameField is left out on purpose: it and supplyPlanDescField are the two fields
    // that can be edited here, and their changes go to the model.
    for (QLineEdit* edit : {profileNameField, outputFileField, scriptField, demandPlanNameField})
        MakeReadOnly(edit);
    MakeReadOnly(descriptionField);
    grid->addWidget(new QLabel(tr("Profile name:"), details), 0, 0);
    grid->addWidget(profileNameField, 0, 1);
    grid->addWidget(new QLabel(tr("Description:"), details), 1, 0, Qt::AlignTop);
    grid->addWidget(descriptionField, 1, 1);
    grid->addWidget(new QLabel(tr("Output file:"), details), 2, 0);
    grid->addWidget(outputFileField, 2, 1);
    grid->addWidget(new QLabel(tr("Script:"), details), 3, 0);
    grid->addWidget(scriptField, 3, 1);
    auto* xmlLabel = new QLabel(tr("For XML output only:"), details);
    auto* supplyLabel = new QLabel(tr("Supply Plan Name:"), details);
    auto* demandLabel = new QLabel(tr("Demand Plan Name:"), details);
    auto* supplyDescLabel = new QLabel(tr("Supply Plan Description:"), details);
    grid->addWidget(xmlLabel, 4, 0, 1, 2);
    grid->addWidget(supplyLabel, 5, 0);
    grid->addWidget(supplyPlanNameField, 5, 1);
    grid->addWidget(demandLabel, 6, 0);
    grid->addWidget(demandPlanNameField, 6, 1);
    grid->addWidget(supplyDescLabel, 7, 0, 1, 2);
    grid->addWidget(supplyPlanDescField, 8, 0, 1, 2);
    // Labels and fields of the XML rows, which are enabled and greyed together. A widget added to
    // that part of the grid has to be listed here too.
    xmlGroup = {xmlLabel, supplyLabel, demandLabel, supplyDescLabel, supplyPlanNameField, demandPlanNameField,
                supplyPlanDescField};
    outer->addWidget(details);

    auto* bottom = new QHBoxLayout();
    bottom->setSpacing(6);
    bottom->addStretch();
    publishButton = new QPushButton(tr("Publish"), this);
    publishButton->setDefault(true);
    closeButton = new QPushButton(tr("Close"), this);
    closeButton->setAutoDefault(false);
    // Escape takes the same way as a click: slotClose, close() and then closeEvent, where the plan
    // texts and the profiles are stored.
    closeButton->setShortcut(QKeySequence(Qt::Key_Escape));
    bottom->addWidget(publishButton);
    bottom->addWidget(closeButton);
    outer->addLayout(bottom);

    // Activating a row opens the editor without going through the Edit button, so the button's
    // disabled state does not stop it; editProfile makes its own checks.
    connect(profileList, &QListWidget::itemActivated, this, &PublishDialog::editProfile);
    connect(profileList, &QListWidget::itemSelectionChanged, this, &PublishDialog::changedProfile);
    connect(newButton, &QPushButton::clicked, this, &PublishDialog::newProfile);
    connect(editButton, &QPushButton::clicked, this, &PublishDialog::editProfile);
    connect(deleteButton, &QPushButton::clicked, this, &PublishDialog::deleteProfile);
    connect(supplyPlanNameField, &QLineEdit::textChanged, this, &PublishDialog::slotSupplyPlanNameChanged);
    connect(supplyPlanDescField, &QPlainTextEdit::textChanged, this, &PublishDialog::slotSupplyPlanDescChanged);
    connect(publishButton, &QPushButton::clicked, this, &PublishDialog::slotPublishProfile);
    connect(closeButton, &QPushButton::clicked, this, &PublishDialog::slotClose);

    refreshProfileList();
    if (profileList->count() > 0) {
        profileList->setCurrentRow(0);
        // Called directly as well, so the details are filled whether or not the new current row
        // raises a selection signal.
        showProfile(profileList->item(0)->text());
    } else {
        // Even without a profile this loads the plan names of the open model into the fields.
        showProfile(QString());
        for (QPushButton* button : {editButton, deleteButton, publishButton})
            button->setEnabled(false);
    }
}

void PublishDialog::refreshProfileList()
{
    // Rebuilding drops the items and with them the current row. Item pointers taken earlier are
    // dead afterwards, so callers copy the name or row first and select a row again themselves.
    detailsLoaded_ = false;
    profileList->clear();
    const std::vector<PublishProfileRecord> profiles = Store()->profiles();
    for (const PublishProfileRecord& record : profiles)
        profileList->addItem(record.profileName);
    // QListWidget sorts by QString's own comparison: by code, case-sensitive.
    profileList->sortItems(Qt::AscendingOrder);
    detailsLoaded_ = true;
}

void PublishDialog::setXmlGroupEnabled(bool enabled)
{
    for (QWidget* widget : xmlGroup)
        widget->setEnabled(enabled);
}

QString PublishDialog::displayedOutputPath(const PublishProfileRecord& record) const
{
    // Only what is shown changes here. The record keeps its full path, and editProfile hands that
    // one to the editor.
    const QString path = QDir::toNativeSeparators(record.outputFile);
    // A model of an ERP plan publishes three or more reports into files of their own in that folder.
    if (PublishProfileManager::hasPlanId() && record.smartGraphs.size() > 2)
        return PublishProfileManager::directoryOf(path);
    return path;
}

void PublishDialog::showProfile(const QString& name)
{
    // The clear and set calls below raise textChanged. With the flag still true, clearing the
    // supply plan fields would write empty texts into the model root and mark the document
    // modified just because another profile was selected.
    detailsLoaded_ = false;
    for (QLineEdit* edit : {profileNameField, outputFileField, scriptField, supplyPlanNameField, demandPlanNameField})
        edit->clear();
    descriptionField->clear();
    supplyPlanDescField->clear();
    // Stays false when the name is not found, which leaves the XML rows greyed.
    bool xml = false;
    PublishProfileRecord record;
    if (Store()->findProfile(name, &record)) {
        profileNameField->setText(record.profileName);
        descriptionField->setPlainText(WithLineBreaks(record.profileDescription));
        outputFileField->setText(displayedOutputPath(record));
        scriptField->setText(QDir::toNativeSeparators(record.scriptFile));
        // With a plan id the profiles can be viewed and published but not edited or deleted.
        const bool editable = !PublishProfileManager::hasPlanId();
        editButton->setEnabled(editable);
        deleteButton->setEnabled(editable);
        xml = PublishFileKind(record) == kPublishXml;
    }
    // These three texts belong to the open model and not to the profile, so they are the same
    // whichever profile is selected, and are loaded even when none was found.
    if (Root* root = CurrentModelRoot()) {
        supplyPlanNameField->setText(RootText(root->supplyPlanName));
        demandPlanNameField->setText(RootText(root->demandPlanName));
        supplyPlanDescField->setPlainText(RootText(root->text));
    }
    detailsLoaded_ = true;
    setXmlGroupEnabled(xml);
}

void PublishDialog::selectProfile(const QString& name)
{
    refreshProfileList();
    // The match is exact and minds the case, so "Plan" does not select "plan". If the name is not
    // in the list, the rebuilt list is left without a selection made here.
    const QList<QListWidgetItem*> found = profileList->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found.isEmpty())
        return;
    profileList->setCurrentItem(found.first());
    showProfile(found.first()->text());
}

void PublishDialog::changedProfile()
{
    QListWidgetItem* current = profileList->currentItem();
    if (!current)
        return;
    // A Ctrl-click can deselect the row while it stays the current item. Publish, Edit and Delete
    // act on the current item, so it is selected again to keep the highlight in line with them.
    // That raises this signal once more, and the nested call finds a selection and goes straight
    // on.
    if (profileList->selectedItems().isEmpty())
        current->setSelected(true);
    showProfile(current->text());
    // Publish is greyed when the list is empty. showProfile sets Edit and Delete itself but not
    // this button, so the first profile made after that needs it turned on here.
    publishButton->setEnabled(true);
}

void PublishDialog::newProfile()
{
    ProfileDialog dialog(this, "Profile Dialog", true);
    // Uses ProfileDialog's translation, as isNew() does. With PublishDialog's own tr() a
    // translated title could differ, and the dialog would try to modify a profile instead of
    // adding one.
    dialog.setWindowTitle(ProfileDialog::tr("New"));
    RunDialog(&dialog);
    // The dialog lives until the end of this method, so its result and name can still be read
    // after it has closed. The name may be one that was not in the list before.
    if (dialog.result() == QDialog::Accepted)
        selectProfile(dialog.profileName());
}

void PublishDialog::editProfile()
{
    QListWidgetItem* current = profileList->currentItem();
    PublishProfileRecord record;
    // Stops when no row is current, when the store no longer has the profile, or when a plan id
    // makes the profiles read-only.
    if (!current || !Store()->findProfile(current->text(), &record) || PublishProfileManager::hasPlanId())
        return;
    ProfileDialog dialog(this, "Profile Dialog", true);
    dialog.setWindowTitle(ProfileDialog::tr("Edit"));
    dialog.setProfileData(record.profileName, record.profileDescription, record.outputFile, record.scriptFile,
                          record.firstSmartGraph());
    // setProfileData does not touch the format box, so it is set from the path here. With an
    // output file that has no extension the box stays on its first entry, CSV.
    dialog.setFormatFromFileName(record.outputFile, QString());
    RunDialog(&dialog);
    if (dialog.result() == QDialog::Accepted)
        selectProfile(dialog.profileName());
}

void PublishDialog::deleteProfile()
{
    QListWidgetItem* current = profileList->currentItem();
    if (!current)
        return;
    // Row and name are taken now, because refreshProfileList deletes the item they come from.
    const int row = profileList->row(current);
    const QString name = current->text();
    if (ShowWarningBox(this, tr("Meridane"), tr("Are you sure you want to delete profile %1?").arg(name), tr("Yes"),
                       tr("No"), QString(), 1) != 1)
        return;
    Store()->deleteProfile(name);
    refreshProfileList();
    if (profileList->count() > 0) {
        // Selects the row above the deleted one: of rows 0 to 3, deleting 2 selects 1. Deleting
        // row 0 selects the new first row, so the index is never negative.
        const int next = row > 0 ? row - 1 : 0;
        profileList->setCurrentRow(next);
        showProfile(profileList->item(next)->text());
    } else {
        for (QPushButton* button : {editButton, deleteButton, publishButton})
            button->setEnabled(false);
    }
}

void PublishDialog::slotPublishProfile()
{
    QListWidgetItem* current = profileList->currentItem();
    if (!current)
        return;
    const QString name = current->text();
    GraphModeManager* modes = GraphModeManager::instance();
    // Remembered before the run, which may switch the mode, so that Restore can return to it.
    const int mode = modes->mode;
    ModelQueryManager* queries = ModelQueryManager::instance();
    queries->setGuiUpdates(false);
    // However the run ends, the view and the mode come back and GUI updates are on again.
    struct Restore {
        // The destructor runs when slotPublishProfile returns, and the result boxes below are run
        // inside that scope. The view, the updates and the mode therefore come back only after the
        // user has closed the box.
        int mode;
        ModelQueryManager* queries;
        ~Restore()
        {
            if (QORBQtMainWindow* window = MainWindow())
                window->restoreModelView();
            queries->setGuiUpdates(true);
            // Report mode is left untouched. Flow mode is set once; another mode is reached by
            // setting flow first and then the mode itself.
            if (mode != kGraphModeReport) {
                GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
                if (mode != kGraphModeFlow)
                    GraphModeManager::instance()->setGraphMode(mode);
            }
        }
    } restore{mode, queries};

    // The profile commands of a post-publish script ("publishprofile" among them) read the store
    // again from the profiles file: what was made, changed or deleted here must be in it first, or
    // that reload takes it back and closing the dialog then writes the file without it.
    writeProfiles();
    const int result = Store()->PublishProfile(name, true);
    if (result == kPublishOk) {
        // With a plan id and no standalone publish the run has only submitted a request, so the
        // text must not claim that the profile has been published.
        const QString text =
            PublishProfileManager::hasPlanId() && !Store()->standalonePublish
                ? tr("Publish request is submitted. Please check request status on XRN Request page before submitting "
                     "the next request")
                : tr("Profile has been published.");
        QMessageBox box(QMessageBox::NoIcon, tr("Publish: %1").arg(name), text, QMessageBox::Ok, this);
        box.setModal(true);
        RunDialog(&box);
        return;
    }
    // An empty text means that the result has no message of its own, and the run ends without a
    // box.
    const QString text = PublishFailureText(result);
    if (!text.isEmpty())
        ShowMessageDialogQString(this, kMessageCritical, text, nullptr, nullptr, nullptr, nullptr, kMessageDefaultOk,
                                 false);
}

void PublishDialog::writeProfiles()
{
    // The profiles made or changed here live only in memory until the file holds them: a file that
    // cannot be written would lose them at the next reload without a word in a window.
    if (Store()->writeProfiles() || profilesWriteReported_)
        return;
    // Never reset here, so one dialog reports a failed write once. The supply plan slots write on
    // each text change, and without the flag every keystroke would open a box. The write itself is
    // still tried each time, because it stands first in the condition above.
    profilesWriteReported_ = true;
    ShowMessageDialogQString(this, kMessageCritical, Store()->lastProfilesWriteFailure(), nullptr, nullptr, nullptr,
                             nullptr, kMessageDefaultOk, false);
}

void PublishDialog::slotSupplyPlanNameChanged(const QString& text)
{
    Root* root = CurrentModelRoot();
    // Ignores changes made while showProfile fills the fields, and does nothing when no model is
    // open.
    if (!detailsLoaded_ || !root)
        return;
    // The model follows the field with each change, so a publish started from this dialog finds
    // the current text without a separate step.
    StoreRootText(&root->supplyPlanName, text);
    SetDocumentModified(true);
    writeProfiles();
}

void PublishDialog::slotSupplyPlanDescChanged()
{
    Root* root = CurrentModelRoot();
    if (!detailsLoaded_ || !root)
        return;
    // This signal carries no text, so it is read from the field.
    StoreRootText(&root->text, supplyPlanDescField->toPlainText());
    SetDocumentModified(true);
    writeProfiles();
}

void PublishDialog::slotClose()
{
    close();
}

void PublishDialog::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    // The plan fields are stored once more on closing. The slots have already stored what the user
    // typed, and StoreRootText leaves equal texts alone, so normally nothing changes here.
    if (Root* root = CurrentModelRoot()) {
        StoreRootText(&root->supplyPlanName, supplyPlanNameField->text());
        StoreRootText(&root->demandPlanName, demandPlanNameField->text());
        StoreRootText(&root->text, supplyPlanDescField->toPlainText());
    }
    // Last write of the profiles from this dialog; a failure already reported opens no second box.
    writeProfiles();
}

// ---- the script-run window ----

PublishScriptWindow::PublishScriptWindow(QWidget* parent, const QString& profileName, const QString& scriptFile)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("Publish Script Window"));
    setModal(true);
    setWindowTitle(tr("Publish: ") + profileName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(6);
    auto* running = new QLabel(tr("Running script..."), this);
    running->setMinimumWidth(200);
    layout->addWidget(running);
    layout->addWidget(new QLabel(tr("Script: ") + scriptFile, this));
    auto* row = new QHBoxLayout();
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setMinimumWidth(30);
    // The script cannot be stopped once it runs.
    cancel->setEnabled(false);
    row->addStretch();
    row->addWidget(cancel);
    row->addStretch();
    layout->addLayout(row);
}

// ---- entries ----

void OpenPublishDialog(QORBQtMainWindow* window)
{
    // Has to come before the dialog is built, since its constructor fills the list from the store.
    Store()->readProfiles();
    PublishDialog dialog(window, "Publish Dialog", true);
    dialog.setFixedSize(367, 573);
    RunDialog(&dialog);
}

void RegisterPublishWindows()
{
    SetWindowSlotBody(&QORBQtMainWindow::slotFilePublish, [](QORBQtMainWindow* window, QAction*) {
        OpenPublishDialog(window);
    });
    PublishWindowServiceHooks& hooks = PublishWindowHooks();
    // Returns the window as the handle for closeScriptWindow, or null when there is no main
    // window; the closing hook accepts null as well.
    hooks.showScriptWindow = [](const QString& scriptFile) -> QObject* {
        QORBQtMainWindow* main = MainWindow();
        if (!main)
            return nullptr;
        auto* window = new PublishScriptWindow(main, Store()->currentProfileName, scriptFile);
        // show() returns at once, unlike running the dialog, so the caller can go on and start the
        // script. The events handled next leave out mouse and keyboard input, so no click is acted
        // on in between.
        window->show();
        // The script holds the event loop until it ends: the window is drawn before it starts.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return window;
    };
    // The handle ends here: the window is closed and deleted, so it must not be used or passed in
    // again. Deleting it also takes it out of the main window's children, which keeps it from
    // being deleted twice. For a null handle the cast gives null and the delete does nothing.
    hooks.closeScriptWindow = [](QObject* window) {
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->close();
        delete window;
    };
}
