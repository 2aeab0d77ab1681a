/*
 * Builds and fills two modal property windows, one for a report query and one for a report group.
 * The two Show functions at the end are the entry points: each fetches the single kept dialog,
 * overwrites its fields and shows it without waiting for it to close. The query window only
 * displays, while the group window also lets the description be edited, and its OK slot hands a
 * typed text to the ModelQueryManager and marks the model modified. Since the dialogs are reused,
 * whatever one call leaves in the fields or the modified flag stays until a later call resets it.
 */
#include "views/reportproperties.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "match/querymanager.h"
#include "shell/gui/mainwindow.h"

namespace {

constexpr Qt::WindowFlags kFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

QFrame* HorizontalLine(QWidget* parent, const char* name)
{
    // The parent owns the line, so nobody deletes it; the name becomes its object name, by which
    // style sheets and findChild reach it.
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// ---- Forms.

void Ui::ModelQueryItemPropertyDialog::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("ModelQueryItemPropertyDialog"));
    dialog->setSizeGripEnabled(true);
    auto* grid = new QGridLayout(dialog);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto* vbox = new QVBoxLayout();
    vbox->setObjectName(QStringLiteral("vboxLayout"));
    auto* fileRow = new QHBoxLayout();
    fileRow->setObjectName(QStringLiteral("hboxLayout"));
    _modelQueryNameLB = new QLabel(dialog);
    _modelQueryNameLB->setObjectName(QStringLiteral("_modelQueryNameLB"));
    _modelQueryNameLB->setMinimumWidth(50);
    _modelQueryName = new QLineEdit(dialog);
    _modelQueryName->setObjectName(QStringLiteral("_modelQueryName"));
    fileRow->addWidget(_modelQueryNameLB);
    fileRow->addWidget(_modelQueryName);
    auto* locationRow = new QHBoxLayout();
    locationRow->setObjectName(QStringLiteral("hboxLayout1"));
    _modelQueryLocationLB = new QLabel(dialog);
    _modelQueryLocationLB->setObjectName(QStringLiteral("_modelQueryLocationLB"));
    _modelQueryLocationLB->setMinimumWidth(50);
    _modelQueryLocation = new QLineEdit(dialog);
    _modelQueryLocation->setObjectName(QStringLiteral("_modelQueryLocation"));
    locationRow->addWidget(_modelQueryLocationLB);
    locationRow->addWidget(_modelQueryLocation);
    _commodityGroupContentLine = HorizontalLine(dialog, "_commodityGroupContentLine");
    auto* buttonRow = new QHBoxLayout();
    buttonRow->setObjectName(QStringLiteral("hboxLayout2"));
    buttonRow->addStretch();
    _okButton = new QPushButton(dialog);
    _okButton->setObjectName(QStringLiteral("_okButton"));
    buttonRow->addWidget(_okButton);
    vbox->addLayout(fileRow);
    vbox->addLayout(locationRow);
    vbox->addWidget(_commodityGroupContentLine);
    vbox->addLayout(buttonRow);
    grid->addLayout(vbox, 0, 0);
    // The texts come after the widgets, since retranslateUi dereferences the labels and the
    // button, and before the resize, since the minimum size hint depends on them.
    retranslateUi(dialog);
    // Takes the larger value per direction: with a minimum hint of 320 x 100 the dialog opens at
    // 320 x 112.
    dialog->resize(QSize(304, 112).expandedTo(dialog->minimumSizeHint()));
    // This form wires its own OK button to accept, as there is nothing to store; the group form
    // leaves its button to the dialog class.
    QObject::connect(_okButton, &QPushButton::clicked, dialog, &QDialog::accept);
}

void Ui::ModelQueryItemPropertyDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QDialog::tr("Properties"));
    _modelQueryNameLB->setText(QDialog::tr("File:"));
    _modelQueryLocationLB->setText(QDialog::tr("Location:"));
    _okButton->setText(QDialog::tr("OK"));
}

void Ui::ModelQueryGroupPropertyDialog::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("ModelQueryGroupPropertyDialog"));
    dialog->setSizeGripEnabled(true);
    auto* vbox = new QVBoxLayout(dialog);
    vbox->setObjectName(QStringLiteral("vboxLayout"));
    _generalInfoGB = new QGroupBox(dialog);
    _generalInfoGB->setObjectName(QStringLiteral("_generalInfoGB"));
    _generalInfoGB->setMinimumSize(0, 80);
    // Equal minimum and maximum heights fix the box at 80 pixels, so extra height goes to the
    // report list below it.
    _generalInfoGB->setMaximumSize(32766, 80);
    _generalInfoGB->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* info = new QGridLayout(_generalInfoGB);
    _groupNameLB = new QLabel(_generalInfoGB);
    _groupNameLB->setObjectName(QStringLiteral("_groupNameLB"));
    _groupNameLE = new QLineEdit(_generalInfoGB);
    _groupNameLE->setObjectName(QStringLiteral("_groupNameLE"));
    // The name can't be edited, and it must stay so: slotOKButtonPressed reads this field back as
    // the key under which the description is stored.
    _groupNameLE->setEnabled(false);
    _groupDescLB = new QLabel(_generalInfoGB);
    _groupDescLB->setObjectName(QStringLiteral("_groupDescLB"));
    _groupDescLE = new QLineEdit(_generalInfoGB);
    _groupDescLE->setObjectName(QStringLiteral("_groupDescLE"));
    info->addWidget(_groupNameLB, 0, 0);
    info->addWidget(_groupNameLE, 0, 1);
    info->addWidget(_groupDescLB, 1, 0);
    info->addWidget(_groupDescLE, 1, 1);
    _groupInfoLine = HorizontalLine(dialog, "_groupInfoLine");
    reportsListTB = new QTextEdit(dialog);
    reportsListTB->setObjectName(QStringLiteral("reportsListTB"));
    reportsListTB->setReadOnly(true);
    auto* buttonRow = new QHBoxLayout();
    buttonRow->setObjectName(QStringLiteral("hboxLayout"));
    buttonRow->addItem(new QSpacerItem(100, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    _okButton = new QPushButton(dialog);
    _okButton->setObjectName(QStringLiteral("_okButton"));
    buttonRow->addWidget(_okButton);
    vbox->addWidget(_generalInfoGB);
    vbox->addWidget(_groupInfoLine);
    vbox->addWidget(reportsListTB);
    vbox->addLayout(buttonRow);
    retranslateUi(dialog);
    dialog->resize(QSize(271, 388).expandedTo(dialog->minimumSizeHint()));
}

void Ui::ModelQueryGroupPropertyDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QDialog::tr("Properties"));
    _generalInfoGB->setTitle(QDialog::tr("Category Information"));
    _groupNameLB->setText(QDialog::tr("Name:"));
    _groupDescLB->setText(QDialog::tr("Description:"));
    _okButton->setText(QDialog::tr("OK"));
}

// ---- Report query properties.

ModelQueryItemPropertyDialogImpl::ModelQueryItemPropertyDialogImpl(QWidget* parent) : QDialog(parent, kFlags)
{
    setupUi(this);
    setModal(true);
    // Both fields are for display only; nothing reads them back.
    _modelQueryName->setEnabled(false);
    _modelQueryLocation->setEnabled(false);
}

ModelQueryItemPropertyDialogImpl* ModelQueryItemPropertyDialogImpl::instance()
{
    // The main window owns the dialog and deletes it with itself. The QPointer then turns null,
    // and the next call makes a new dialog instead of returning a dangling pointer.
    static QPointer<ModelQueryItemPropertyDialogImpl> dialog;
    if (!dialog)
        dialog = new ModelQueryItemPropertyDialogImpl(MainWindow());
    return dialog;
}

void ModelQueryItemPropertyDialogImpl::setQueryName(const QString& name)
{
    setWindowTitle(tr("Properties of %1").arg(name));
}

void ModelQueryItemPropertyDialogImpl::setFileName(const QString& text) { _modelQueryName->setText(text); }

void ModelQueryItemPropertyDialogImpl::setLocation(const QString& text) { _modelQueryLocation->setText(text); }

// ---- Report group properties.

ModelQueryGroupPropertyDialogImpl::ModelQueryGroupPropertyDialogImpl(QWidget* parent) : QDialog(parent, kFlags)
{
    setupUi(this);
    setModal(true);
    // Only this slot stores the description. Closing the window by its title bar or with Escape
    // goes through QDialog's reject and drops what was typed.
    connect(_okButton, &QPushButton::clicked, this, &ModelQueryGroupPropertyDialogImpl::slotOKButtonPressed);
}

ModelQueryGroupPropertyDialogImpl* ModelQueryGroupPropertyDialogImpl::instance(QWidget*)
{
    static QPointer<ModelQueryGroupPropertyDialogImpl> dialog;
    if (!dialog)
        dialog = new ModelQueryGroupPropertyDialogImpl(MainWindow());
    return dialog;
}

void ModelQueryGroupPropertyDialogImpl::clearFields()
{
    _groupNameLE->clear();
    _groupDescLE->clear();
    // Needed for the root, for which setDescription isn't called: a flag left from an earlier
    // group would make OK store a description for the root.
    _groupDescLE->setModified(false);
    reportsListTB->setPlainText(QString());
    groupName_.clear();
}

void ModelQueryGroupPropertyDialogImpl::setGroupName(const QString& name)
{
    groupName_ = name;
    _groupNameLE->setText(name);
    setWindowTitle(tr("Properties of %1").arg(name));
    // Reads the flag kept by setHideDescription, so that must be set before the name; otherwise
    // the fields follow the choice made for the group shown before.
    _groupDescLB->setVisible(!hideDescription_);
    _groupDescLE->setVisible(!hideDescription_);
}

void ModelQueryGroupPropertyDialogImpl::setDescription(const QString& text)
{
    _groupDescLE->setText(text); // also clears the modified flag: only typing stores on OK
    // A description longer than the field reads from its start, not scrolled to its end.
    _groupDescLE->setCursorPosition(0);
}

void ModelQueryGroupPropertyDialogImpl::setContents(const QStringList& names)
{
    // Each name ends in a newline, the last one too: "A" and "B" give "A\nB\n", and no names give
    // an empty box. Set as plain text, a name with markup characters shows as it is.
    QString text;
    for (const QString& name : names)
        text += name + QLatin1Char('\n');
    reportsListTB->setPlainText(text);
}

void ModelQueryGroupPropertyDialogImpl::slotOKButtonPressed()
{
    const QString name = _groupNameLE->text();
    // Without typing nothing is stored, so a look at the properties leaves the model unmodified.
    if (_groupDescLE->isModified()) {
        ModelQueryManager* manager = ModelQueryManager::instance();
        const QString text = _groupDescLE->text();
        // Compared before the store, because afterwards both texts would be equal. Typing a letter
        // and deleting it again sets the modified flag but gives false here, and the model isn't
        // marked.
        const bool changed = manager->getGroupDescription(name) != text;
        // The description is saved with the model's report group lines: a close must offer the save.
        if (manager->setGroupDescription(name, text) && changed)
            SetModelModified(true);
    }
    // Hides rather than deletes, as instance() hands out the same dialog again.
    hide();
}

// ---- The model tree's entries.

void ShowModelQueryItemProperties(const QString& displayName, const QString& filePath)
{
    ModelQueryItemPropertyDialogImpl* dialog = ModelQueryItemPropertyDialogImpl::instance();
    dialog->setQueryName(displayName);
    // A query without a file gets both fields blanked; otherwise the reused dialog would still
    // show the file of the query before.
    if (filePath.isEmpty()) {
        dialog->setFileName(filePath);
        dialog->setLocation(QString());
    } else {
        // Splits the path into name and directory: "C:/models/a.txt" gives "a.txt" and, on
        // Windows, "C:\models". The path isn't made absolute, so a relative one shows a relative
        // location.
        const QFileInfo info(filePath);
        dialog->setFileName(info.fileName());
        dialog->setLocation(QDir::toNativeSeparators(info.path()));
    }
    dialog->show();
}

void ShowModelQueryGroupProperties(const QString& groupName, bool isRoot, const QStringList& reports)
{
    ModelQueryGroupPropertyDialogImpl* dialog = ModelQueryGroupPropertyDialogImpl::instance();
    // The order counts: clear what the last group left, set the hide flag, then the name, which
    // applies that flag, and only then the description and the reports.
    dialog->clearFields();
    dialog->setHideDescription(isRoot);
    dialog->setGroupName(groupName);
    if (!isRoot)
        dialog->setDescription(ModelQueryManager::instance()->getGroupDescription(groupName));
    dialog->setContents(reports);
    dialog->show();
}
