/*
 * Runs one shared, modeless dialog that edits the model's link and structural sets. Clicks on the
 * radio buttons store three numbers, setType, initMode and operation, and apply reads these rather
 * than the buttons. A new or renamed set takes the typed name, a rename acts on the set selected
 * in the set dialog, and a delete searches the model for the typed name. After a successful change
 * the set dialog is refreshed and the document marked modified; a refused name does neither.
 */
#include "views/settool.h"

#include "console/graphmode.h"
#include "console/log.h"
#include "console/messages.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/notify.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/setwindows.h"
#include "symfile/symwrite.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpacerItem>

#include <cstring>
#include <string>

namespace {

// Texts are looked up under the "QObject" context, not the dialog's class, so their translations
// have to be filed there.
QString ToolTr(const char* text) { return QCoreApplication::translate("QObject", text); }

// Becomes null by itself when the parent window deletes the dialog, after which instance builds
// another and the other entry points do nothing.
QPointer<SetToolDialogImpl> g_tool;

void ToolCritical(QWidget* parent, const QString& text)
{
    ShowMessageDialogQString(parent, kMessageCritical, text, nullptr, nullptr, nullptr, nullptr, 0, false);
}

// Sets are chained through their common object base, so the link is cast back to a set; a null
// link stays null and ends the walk.
Set* ToolNextSet(Set* s) { return reinterpret_cast<Set*>(s->base.base.next); }

// A name no set has, for the converting rename's intermediate set.
std::string FreeTemporaryName(Root* root)
{
    // The leading blank keeps the name apart from typed ones, which apply trims. If it is taken, "
    // setTmpName2" is tried, then " setTmpName3", until one is free.
    std::string name = " setTmpName";
    for (int n = 2; !IsSetNameFree(root, name.c_str()); ++n)
        name = " setTmpName" + std::to_string(n);
    return name;
}

} // namespace

// Creates the form's widgets under the dialog or one of its group boxes, so Qt deletes them with
// their parent and no destructor has to.
void Ui::SetToolDialog::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("SetToolDialog"));
    dialog->resize(241, 237);
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(11, 11, 11, 11);
    outer->setSpacing(6);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    TextLabel12 = new QLabel(ToolTr("&Set Name:"), dialog);
    TextLabel12->setObjectName(QStringLiteral("TextLabel12"));
    TextLabel12->setWordWrap(false);
    setNameED = new QLineEdit(dialog);
    setNameED->setObjectName(QStringLiteral("setNameED"));
    // A label's mnemonic moves the focus only through its buddy; without this line the underlined
    // letter would do nothing.
    TextLabel12->setBuddy(setNameED);
    nameRow->addWidget(TextLabel12);
    nameRow->addWidget(setNameED);
    outer->addLayout(nameRow);

    auto* groups = new QHBoxLayout;
    groups->setSpacing(6);
    typeGB = new QGroupBox(ToolTr("Set T&ype"), dialog);
    typeGB->setObjectName(QStringLiteral("typeGB"));
    auto* typeLayout = new QVBoxLayout(typeGB);
    typeLayout->setContentsMargins(11, 11, 11, 11);
    typeLayout->setSpacing(6);
    userRB = new QRadioButton(ToolTr("&User"), typeGB);
    userRB->setObjectName(QStringLiteral("userRB"));
    // User, Null Set and New are the checked defaults and match the zeros that setType, initMode
    // and operation start with. No click is reported for them, so a different default here needs
    // the member changed too.
    userRB->setChecked(true);
    structuralRB = new QRadioButton(ToolTr("S&tructural"), typeGB);
    structuralRB->setObjectName(QStringLiteral("structuralRB"));
    typeLayout->addWidget(userRB);
    typeLayout->addWidget(structuralRB);
    groups->addWidget(typeGB);
    initializeGB = new QGroupBox(ToolTr("&Initialize with"), dialog);
    initializeGB->setObjectName(QStringLiteral("initializeGB"));
    auto* initLayout = new QVBoxLayout(initializeGB);
    initLayout->setContentsMargins(11, 11, 11, 11);
    initLayout->setSpacing(6);
    nullSetRB = new QRadioButton(ToolTr("Nu&ll Set"), initializeGB);
    nullSetRB->setObjectName(QStringLiteral("nullSetRB"));
    nullSetRB->setChecked(true);
    accumulatorRB = new QRadioButton(ToolTr("Accu&mulator"), initializeGB);
    accumulatorRB->setObjectName(QStringLiteral("accumulatorRB"));
    initLayout->addWidget(nullSetRB);
    initLayout->addWidget(accumulatorRB);
    groups->addWidget(initializeGB);
    outer->addLayout(groups);

    operationGB = new QGroupBox(ToolTr("&Operation"), dialog);
    operationGB->setObjectName(QStringLiteral("operationGB"));
    auto* opLayout = new QHBoxLayout(operationGB);
    opLayout->setContentsMargins(11, 11, 11, 11);
    opLayout->setSpacing(6);
    newRB = new QRadioButton(ToolTr("&New"), operationGB);
    newRB->setObjectName(QStringLiteral("newRB"));
    newRB->setChecked(true);
    renameRB = new QRadioButton(ToolTr("&Rename"), operationGB);
    renameRB->setObjectName(QStringLiteral("renameRB"));
    destroyRB = new QRadioButton(ToolTr("&Delete"), operationGB);
    destroyRB->setObjectName(QStringLiteral("destroyRB"));
    opLayout->addWidget(newRB);
    opLayout->addWidget(renameRB);
    opLayout->addWidget(destroyRB);
    outer->addWidget(operationGB);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    applyPB = new QPushButton(ToolTr("Apply"), dialog);
    applyPB->setObjectName(QStringLiteral("applyPB"));
    // As the default button, Apply also answers the Enter key pressed in the name field.
    applyPB->setDefault(true);
    applyPB->setAutoDefault(true);
    closePB = new QPushButton(ToolTr("Cancel"), dialog);
    closePB->setObjectName(QStringLiteral("closePB"));
    closePB->setAutoDefault(true);
    buttons->addWidget(applyPB);
    buttons->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(closePB);
    outer->addLayout(buttons);
    dialog->setWindowTitle(ToolTr("Set Tool"));
}

SetToolDialogImpl::SetToolDialogImpl(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    // Comes first because it creates the widgets used by the groups and connections below, and
    // because the object name it sets is replaced on the next line.
    setupUi(this);
    setObjectName(QStringLiteral("setToolUIShell"));
    setModal(false);
    // The ids given to the buttons are the very numbers apply tests, for example 1 for Rename. The
    // groups report user clicks only; checking a button from code does not reach the slots.
    auto* typeGroup = new QButtonGroup(this);
    typeGroup->addButton(userRB, 0);
    typeGroup->addButton(structuralRB, 1);
    auto* opGroup = new QButtonGroup(this);
    opGroup->addButton(newRB, 0);
    opGroup->addButton(renameRB, 1);
    opGroup->addButton(destroyRB, 2);
    auto* initGroup = new QButtonGroup(this);
    initGroup->addButton(nullSetRB, 0);
    initGroup->addButton(accumulatorRB, 1);
    connect(typeGroup, &QButtonGroup::idClicked, this, &SetToolDialogImpl::slotSetTypeChanged);
    connect(opGroup, &QButtonGroup::idClicked, this, &SetToolDialogImpl::slotOperationChanged);
    connect(initGroup, &QButtonGroup::idClicked, this, &SetToolDialogImpl::slotInitializeChanged);
    // The initial content matters only for a new set, so its box is usable only while New is
    // checked. It starts enabled, as New is already checked when this is connected.
    connect(newRB, &QRadioButton::toggled, initializeGB, &QGroupBox::setEnabled);
    connect(applyPB, &QPushButton::clicked, this, &SetToolDialogImpl::slotApply);
    connect(closePB, &QPushButton::clicked, this, &SetToolDialogImpl::slotClose);
}

// The parent counts only for the call that creates the dialog; later calls return the existing one
// under its first parent.
SetToolDialogImpl* SetToolDialogImpl::instance(QWidget* parent)
{
    if (!g_tool)
        g_tool = new SetToolDialogImpl(parent);
    return g_tool;
}

SetToolDialogImpl* SetToolDialogImpl::existing() { return g_tool.data(); }

// Copies a set's name and type into the form. A null argument stands for the set selected in the
// set dialog. A hidden tool, no set at all, or a set of another kind leaves the form as it was.
void SetToolDialogImpl::update(Set* set)
{
    if (!isVisible())
        return;
    if (!set)
        set = GetSelectedUISet();
    if (!set || (set->kind != LinkSet && set->kind != StructuralSet))
        return;
    // Assigned by hand because setChecked below does not trigger idClicked. A structural set gives
    // 1 and checks structuralRB; without the assignment apply would still use the old type.
    setType = set->kind == LinkSet ? 0 : 1;
    setNameED->setText(QString::fromUtf8(set->name ? set->name : ""));
    (setType == 0 ? userRB : structuralRB)->setChecked(true);
}

void SetToolDialogImpl::slotInitializeChanged(int id) { initMode = static_cast<uint32_t>(id); }
void SetToolDialogImpl::slotOperationChanged(int id) { operation = static_cast<uint32_t>(id); }
void SetToolDialogImpl::slotSetTypeChanged(int id) { setType = static_cast<uint32_t>(id); }
// Only hides the dialog, so the typed name and the choices are still there when it is shown again.
void SetToolDialogImpl::slotClose() { hide(); }

// Carries out the chosen operation and returns true only when it went through. Refusals over names
// or sets show a message, while a missing model or a failed creation returns false silently.
bool SetToolDialogImpl::apply()
{
    Root* root = CurrentModelRoot();
    // Blanks around the name are dropped first, so "  A " becomes "A" and a name of blanks alone
    // counts as empty.
    const QString name = setNameED->text().trimmed();
    if (name.isEmpty()) {
        ToolCritical(this, ToolTr("Invalid set name. Please choose another."));
        return false;
    }
    // A name of exactly MaxStringLength is refused as well, in line with the message's "shorter
    // than".
    if (name.size() >= MaxStringLength) {
        ToolCritical(this, ToolTr("Set names must shorter than %1 characters. Please choose another.").arg(MaxStringLength));
        return false;
    }
    if (!root)
        return false;
    // The set takes its name as the file keeps it (a double quote as a single one): the test for a
    // free name, the open block's name and the set to destroy then go by the name a reload gives.
    const QByteArray utf8 = SymKeptName(name).toUtf8();
    const int32_t kind = setType == 0 ? LinkSet : StructuralSet;
    if (operation == 0) {
        if (!IsSetNameFree(root, utf8.constData())) {
            ToolCritical(this, ToolTr("Set names must be unique. Please choose another."));
            return false;
        }
        LogPrintf("SetToolApplyCB: NewSet=\"%s\"\n", utf8.constData());
        Set* set = CreateSet(root, utf8.constData(), kind, 0);
        if (!set)
            return false;
        // Only 1 takes the current selection as the members; with 0 the new set is emptied.
        if (initMode == 1)
            StoreSelectionInSet(root, set);
        else
            ClearSet(root, set);
    } else if (operation == 1) {
        if (!IsSetNameFree(root, utf8.constData())) {
            ToolCritical(this, ToolTr("Set names must be unique. Please choose another."));
            return false;
        }
        Set* set = GetSelectedUISet();
        if (!set) {
            ToolCritical(this, ToolTr("No Set to rename. Please select a set."));
            return false;
        }
        if (set->kind != LinkSet && set->kind != StructuralSet) {
            ToolCritical(this, ToolTr("Invalid set to rename."));
            return false;
        }
        // Logged before the rename, while the set still has its old name to print.
        LogPrintf("SetToolApplyCB: Rename Set \"%s\" --> \"%s\"\n", set->name ? set->name : "", utf8.constData());
        RenameSet(root, set, utf8.constData());
        // An open block's set keeps the block it closes into again: the block and its tree item
        // take the set's new name now, not only at the next closing (a save closes every block).
        if (set->kind == StructuralSet && set->block) {
            LSSetString(&set->block->base.name, utf8.constData());
            NotifyObjChanged(set->block, ChangeFieldChanged, nullptr);
        }
        if (set->kind != kind) {
            // The converted set is made under a name no set has, then takes the new name.
            const std::string temporary = FreeTemporaryName(root);
            Set* converted = CreateSet(root, temporary.c_str(), kind, 0);
            if (!converted)
                return false;
            // Members are copied before the old set goes, and the old set goes before the last
            // rename, because it holds the new name by now. Turning link set "A" into structural
            // "B": "A" becomes "B", " setTmpName" gets its members, "B" is deleted, and "
            // setTmpName" becomes "B".
            CopySetMembers(root, converted, set);
            DeleteSet(root, set);
            RenameSet(root, converted, utf8.constData());
            // The selected set has just been deleted, so its replacement is flagged selected
            // before the refresh below. From here on the pointer set must not be used.
            converted->base.flags |= ObjFlagSelected;
        }
    } else {
        Set* found = nullptr;
        // The names are compared byte for byte, so case matters, and sets of other kinds are
        // passed over even when their name matches.
        for (Set* s = root->setFirst; s && !found; s = ToolNextSet(s))
            if ((s->kind == LinkSet || s->kind == StructuralSet) && s->name && utf8 == s->name)
                found = s;
        if (!found) {
            ToolCritical(this, ToolTr("Invalid set to destroy."));
            return false;
        }
        // Has to precede the deletion, since the name is read from the set itself.
        LogPrintf("SetToolApplyCB: Destroying set \"%s\"\n", found->name);
        DeleteSet(root, found);
    }
    RefreshSetUIDialog();
    SetDocumentModified(true);
    return true;
}

void SetToolDialogImpl::slotApply()
{
    LogPrintf("slotApply()");
    // The result is not used: the dialog stays open either way, and the options dialog below is
    // closed even after a refusal.
    apply();
    // The capital-asset options list the sets: they are built anew when opened next.
    if (PeriodHooks().closeCamOptionsDialog)
        PeriodHooks().closeCamOptionsDialog();
}

// Never creates the tool; without a visible one the highlighted set is ignored.
void UpdateSetToolDialog(Set* set)
{
    if (g_tool && g_tool->isVisible())
        g_tool->update(set);
}

void HideSetToolDialog()
{
    if (g_tool)
        g_tool->hide();
}
