// PropertiesDialog: the form, the model's three texts, and the one process-wide dialog.
#include "shell/gui/properties.h"

#include "console/graphmode.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "console/paths.h"
#include "kernel/records.h"
#include "symfile/filekind.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

namespace {

// Created by the first ShowPropertiesDialog call, with that call's parent, and reused by later
// calls. The parent destroys the dialog, so ForgetPropertiesDialog only has to clear this pointer.
PropertiesDialog* g_dialog = nullptr;

// A copy of the editor's text in the model's allocation (null for an empty text).
void StoreText(char** field, const QString& text)
{
    if (text.isEmpty()) {
        LSSetString(field, nullptr);
        return;
    }
    LSSetString(field, text.toUtf8().constData());
}

} // namespace

// The grid has three columns. The two names take rows 0 and 1, with the label in column 0 and the
// editor across columns 1 and 2; the description has its label in row 2 and its editor across row
// 3; the button line spans row 5.
void Ui::MessageDialogBase::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("MessageDialogBase"));
    dialog->resize(QSize(352, 289).expandedTo(dialog->minimumSizeHint()));
    QSizePolicy policy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    policy.setHeightForWidth(dialog->sizePolicy().hasHeightForWidth());
    dialog->setSizePolicy(policy);
    dialog->setMinimumSize(QSize(100, 80));
    gridLayout = new QGridLayout(dialog);
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(11, 11, 11, 11);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    lblSupplyPlanName = new QLabel(dialog);
    lblSupplyPlanName->setObjectName(QStringLiteral("lblSupplyPlanName"));
    // No maximum width: the labels take the width of their text in any font and language.
    lblSupplyPlanName->setWordWrap(false);
    gridLayout->addWidget(lblSupplyPlanName, 0, 0, 1, 1);
    lblDemandPlanName = new QLabel(dialog);
    lblDemandPlanName->setObjectName(QStringLiteral("lblDemandPlanName"));
    lblDemandPlanName->setWordWrap(false);
    gridLayout->addWidget(lblDemandPlanName, 1, 0, 1, 1);
    lblDescription = new QLabel(dialog);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(false);
    gridLayout->addWidget(lblDescription, 2, 0, 1, 1);
    // Made without a parent: addLayout below hands it to the grid, which then owns it. The
    // expanding spacer, added first, takes the spare width and keeps the button at the end of the
    // line.
    hboxLayout = new QHBoxLayout();
    hboxLayout->setSpacing(6);
    hboxLayout->setContentsMargins(0, 0, 0, 0);
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    hboxLayout->addItem(new QSpacerItem(30, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    messageClosePB = new QPushButton(dialog);
    messageClosePB->setObjectName(QStringLiteral("messageClosePB"));
    hboxLayout->addWidget(messageClosePB);
    gridLayout->addLayout(hboxLayout, 5, 0, 1, 3);
    tedDescription = new QTextEdit(dialog);
    tedDescription->setObjectName(QStringLiteral("tedDescription"));
    tedDescription->setMinimumSize(QSize(290, 0));
    gridLayout->addWidget(tedDescription, 3, 0, 1, 3);
    ledSupplyPlanName = new QLineEdit(dialog);
    ledSupplyPlanName->setObjectName(QStringLiteral("ledSupplyPlanName"));
    gridLayout->addWidget(ledSupplyPlanName, 0, 1, 1, 2);
    ledDemandPlanName = new QLineEdit(dialog);
    ledDemandPlanName->setObjectName(QStringLiteral("ledDemandPlanName"));
    ledDemandPlanName->setReadOnly(true);
    gridLayout->addWidget(ledDemandPlanName, 1, 1, 1, 2);
    retranslateUi(dialog);
}

void Ui::MessageDialogBase::retranslateUi(QDialog* dialog)
{
    auto tr = [](const char* text) { return QCoreApplication::translate("MessageDialogBase", text); };
    dialog->setWindowTitle(tr("Properties"));
    lblSupplyPlanName->setText(tr("Supply Plan Name:"));
    lblDemandPlanName->setText(tr("Demand Plan Name:"));
    lblDescription->setText(tr("Description:"));
    messageClosePB->setText(tr("OK"));
    // setText derives a shortcut from an "&" in the text, so a translation such as "&OK" would
    // bring one. Clearing it works only after setText.
    messageClosePB->setShortcut(QKeySequence());
}

PropertiesDialog::PropertiesDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setupUi(this);
    setModal(true);
    setSizeGripEnabled(true);
    // close() reaches done() through QDialog's close event and reject(), so OK stores an edited
    // description just as Escape does.
    connect(messageClosePB, &QPushButton::clicked, this, &QDialog::close);
    // textEdited fires for the user's typing but not for setText, so loadFromModel can fill the
    // field without writing to the model or marking it modified.
    connect(ledSupplyPlanName, &QLineEdit::textEdited, this, &PropertiesDialog::slotSupplyPlanNameChanged);
}

void PropertiesDialog::loadFromModel()
{
    Root* root = CurrentModelRoot();
    auto text = [](const char* s) { return s ? QString::fromUtf8(s) : QString(); };
    ledSupplyPlanName->setText(root ? text(root->supplyPlanName) : QString());
    ledDemandPlanName->setText(root ? text(root->demandPlanName) : QString());
    tedDescription->setPlainText(root ? text(root->text) : QString());
    // The reference that done() compares with is read back from the editor, not taken from the
    // model: QTextEdit may normalise the text, for example "\r\n" into "\n", and an untouched
    // description would then look edited.
    shownDescription_ = tedDescription->toPlainText();
    QString name = GetModelPath();
    // With "/" as the separator, "plans/a.x" gives cut 5 and the name "a.x". A path without a
    // separator is kept whole, and an empty path leaves the name empty.
    const int cut = name.lastIndexOf(QDir::separator());
    if (!name.isEmpty() && cut >= 0)
        name = name.mid(cut + 1);
    title_ = tr("Properties of %1").arg(name);
}

void PropertiesDialog::storeDescription()
{
    Root* root = CurrentModelRoot();
    if (!root)
        return;
    StoreText(&root->text, tedDescription->toPlainText());
    shownDescription_ = tedDescription->toPlainText();
    SetDocumentModified(true);
}

void PropertiesDialog::slotMessageChanged()
{
    storeDescription();
}

void PropertiesDialog::done(int result)
{
    // An edited description goes into the model as the dialog closes: the next File > Properties
    // refills the editor from the model, and would otherwise show and save the old text.
    if (CurrentModelRoot() && tedDescription->toPlainText() != shownDescription_)
        storeDescription();
    QDialog::done(result);
}

// Runs at each edit by the user, so done() has nothing left to store for this field. Clearing the
// field stores null, which loadFromModel shows as an empty text again.
void PropertiesDialog::slotSupplyPlanNameChanged()
{
    Root* root = CurrentModelRoot();
    if (!root)
        return;
    StoreText(&root->supplyPlanName, ledSupplyPlanName->text());
    SetDocumentModified(true);
}

PropertiesDialog* ExistingPropertiesDialog()
{
    return g_dialog;
}

void ShowPropertiesDialog(QWidget* parent)
{
    if (!g_dialog)
        g_dialog = new PropertiesDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    // loadFromModel also composes the title that titleText() returns, so it must run before
    // setWindowTitle. It runs at each opening, as the kept dialog still holds the texts of the
    // last one.
    g_dialog->loadFromModel();
    g_dialog->setWindowTitle(g_dialog->titleText());
    g_dialog->show();
}

void ForgetPropertiesDialog()
{
    // Deletes nothing; a later ShowPropertiesDialog would create a new dialog.
    g_dialog = nullptr;
}
