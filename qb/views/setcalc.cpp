/*
 * A modeless set calculator that gathers a result in a hidden mask set named "Accumulator" and
 * writes it to a model set only on Assign. Interactive use comes through SetCalcSetChosen(): the
 * first set picked is loaded, and later picks are combined by the checked radio button. The other
 * two entry points run a whole load, combine and assign sequence in one call. The paths share the
 * accumulator, operand_ and the text in resultTE, whose emptiness means that no sequence has
 * begun. The dialog must exist before the entry points that operate on sets have any effect.
 */
#include "views/setcalc.h"

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/messages.h"
#include "display/gdisplay.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/setwindows.h"
#include "kernel/walkers.h"
#include "shell/gui/mainwindow.h"
#include "views/setcommands.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QTextEdit>

namespace {

QString CalcTr(const char* text) { return QCoreApplication::translate("QObject", text); }
QString CalcUtf8(const char* text) { return QString::fromUtf8(text ? text : ""); }

// Becomes null by itself when the dialog is destroyed with its parent, so instance() can then
// build a new one instead of returning a dangling pointer.
QPointer<SetCalcDialogImpl> g_calc;

constexpr uint32_t kAccumulatorMask = ObjFlagWorkingSelection;

// A node's or arc's own flags follow its current-period bucket.
int ResyncFromCurrentBucket(void*, void* object)
{
    // One callback serves both the node walk and the arc walk, so the class id decides which
    // type's currentBucket is read.
    Element* e = static_cast<Element*>(object);
    Bucket* current = reinterpret_cast<LoadSave*>(object)->classId == ClassArc ? static_cast<Arc*>(object)->currentBucket
                                                                                : static_cast<Node*>(object)->currentBucket;
    // Only the per-period bits are taken from the bucket; the object's other flags survive. With a
    // mask of 0x6, own flags 0xB and bucket flags 0x4, the result is 0x9 | 0x4 = 0xD. An object
    // with no current bucket keeps its flags.
    if (current)
        e->flags = (e->flags & ~ObjFlagPerPeriodMask) | (current->base.flags & ObjFlagPerPeriodMask);
    return 0;
}

// A user or structural set is saved with the model: one the user had replaced by a result is a
// change a close must offer to save. (The mask sets are the selection and the marks.)
void MarkUserSetChanged(const Set* set)
{
    if (set->kind == LinkSet || set->kind == StructuralSet)
        SetDocumentModified(true);
}

} // namespace

QString SetCalcOperationName(int32_t operation)
{
    // The index is the operation code, so this order must match the kSetCalc constants that
    // checkedOperation() returns. A code outside 0 to 3 gives an empty string.
    static const char* const names[] = {"Union", "Intersect", "Difference", "Assign"};
    return operation >= 0 && operation < 4 ? CalcTr(names[operation]) : QString();
}

void Ui::SetCalcDialog::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("SetCalcDialog"));
    dialog->setSizeGripEnabled(true);
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(11, 11, 11, 11);
    outer->setSpacing(6);
    operationsBG = new QGroupBox(CalcTr("&Operations"), dialog);
    operationsBG->setObjectName(QStringLiteral("operationsBG"));
    auto* ops = new QHBoxLayout(operationsBG);
    ops->setContentsMargins(11, 11, 11, 11);
    ops->setSpacing(6);
    unionRB = new QRadioButton(CalcTr("&Union"), operationsBG);
    unionRB->setObjectName(QStringLiteral("unionRB"));
    unionRB->setChecked(true);
    intersectRB = new QRadioButton(CalcTr("&Intersect"), operationsBG);
    intersectRB->setObjectName(QStringLiteral("intersectRB"));
    differenceRB = new QRadioButton(CalcTr("&Difference"), operationsBG);
    differenceRB->setObjectName(QStringLiteral("differenceRB"));
    assignRB = new QRadioButton(CalcTr("&Assign"), operationsBG);
    assignRB->setObjectName(QStringLiteral("assignRB"));
    for (QRadioButton* b : {unionRB, intersectRB, differenceRB, assignRB})
        ops->addWidget(b);
    outer->addWidget(operationsBG);
    TextLabel1 = new QLabel(CalcTr("Result:"), dialog);
    TextLabel1->setObjectName(QStringLiteral("TextLabel1"));
    TextLabel1->setWordWrap(false);
    outer->addWidget(TextLabel1);
    resultTE = new QTextEdit(dialog);
    resultTE->setObjectName(QStringLiteral("resultTE"));
    outer->addWidget(resultTE);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    clearPB = new QPushButton(CalcTr("Clear"), dialog);
    clearPB->setObjectName(QStringLiteral("clearPB"));
    closePB = new QPushButton(CalcTr("OK"), dialog);
    closePB->setObjectName(QStringLiteral("closePB"));
    // Enter means OK: were "Clear" the default (the first button), Enter on an operation would
    // empty the accumulator and end the sequence.
    clearPB->setAutoDefault(false);
    closePB->setDefault(true);
    buttons->addWidget(clearPB);
    buttons->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(closePB);
    outer->addLayout(buttons);
    dialog->setWindowTitle(CalcTr("Set Calculator"));
    // 315 by 303 is a minimum: a size hint of 340 by 280 would give 340 by 303, so longer
    // translated labels still fit.
    dialog->resize(QSize(315, 303).expandedTo(dialog->sizeHint()));
}

SetCalcDialogImpl::SetCalcDialogImpl(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setupUi(this);
    // Must follow setupUi(), which sets a different object name that this one replaces.
    setObjectName(QStringLiteral("setCalcUIShell"));
    // The user has to pick sets elsewhere in the program while the calculator stays open.
    setModal(false);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    // checkedOperation() tests the buttons themselves, not these ids; the group serves to keep the
    // choice exclusive.
    group->addButton(unionRB, 0);
    group->addButton(intersectRB, 1);
    group->addButton(differenceRB, 2);
    group->addButton(assignRB, 3);
    connect(clearPB, &QPushButton::clicked, this, &SetCalcDialogImpl::slotClear);
    connect(closePB, &QPushButton::clicked, this, &SetCalcDialogImpl::slotClose);
}

SetCalcDialogImpl* SetCalcDialogImpl::instance(bool create, QWidget* parent)
{
    // The parent counts only when the dialog is built; later calls return the existing dialog
    // whatever parent they pass. Without create the result may be null.
    if (!g_calc && create)
        g_calc = new SetCalcDialogImpl(parent);
    return g_calc;
}

// Hiding keeps the accumulator and the text, so a sequence can go on when the dialog is shown
// again.
void SetCalcDialogImpl::slotClose() { hide(); }
void SetCalcDialogImpl::slotClear() { clearAccumulator(); }

Set* SetCalcDialogImpl::findAccumulator()
{
    Root* root = CurrentModelRoot();
    if (!root)
        return nullptr;
    // Looked up by name at each use rather than cached, so a changed model root gets its own
    // accumulator, created on first need.
    Set* accumulator = FindSetByName(root, "Accumulator", MaskSet);
    if (!accumulator)
        accumulator = CreateSet(root, "Accumulator", MaskSet, kAccumulatorMask);
    return accumulator;
}

void SetCalcDialogImpl::clearAccumulator()
{
    // The text goes even when there is no model, because empty text is what makes setChosenSet()
    // start a new sequence.
    resultTE->clear();
    if (Set* accumulator = findAccumulator())
        ClearSet(CurrentModelRoot(), accumulator);
}

bool SetCalcDialogImpl::checkAssignTarget(Set* source, Set* target)
{
    // Block and type sets are refused as targets; a null target passes. The two-argument arg()
    // fills the lowest-numbered markers in order, so %2 takes the source name and %3 the target
    // name.
    if (target && (target->kind == BlockSet || target->kind == TypeSet)) {
        ShowMessageDialogQString(this, kMessageCritical,
                                 CalcTr("Cannot assign set \"%2\" to set \"%3\".")
                                     .arg(CalcUtf8(source ? source->name : nullptr), CalcUtf8(target->name)),
                                 nullptr, nullptr, nullptr, nullptr, 0, false);
        return false;
    }
    return true;
}

void SetCalcDialogImpl::loadFrom(Set* set)
{
    Root* root = CurrentModelRoot();
    resultTE->clear();
    Set* accumulator = findAccumulator();
    if (!root || !accumulator || !set)
        return;
    // Emptying first turns the union into a plain copy of the set; otherwise members of the
    // previous result would remain.
    ClearSet(root, accumulator);
    CombineSelectionWithSet(root, set, kSetCalcUnion);
    resultTE->setPlainText(CalcUtf8(set->name) + QLatin1Char('\n'));
}

void SetCalcDialogImpl::applyOperation(int32_t operation)
{
    Root* root = CurrentModelRoot();
    Set* accumulator = findAccumulator();
    if (!root || !accumulator || !operand_)
        return;
    if (operation == kSetCalcAssign) {
        // Checked here as well as in the callers, since this is the one place where the
        // accumulator is written to a set.
        if (!checkAssignTarget(accumulator, operand_))
            return;
        StoreSelectionInSet(root, operand_);
        // After a store into a mask set, the nodes' and arcs' own flags are brought in line with
        // their current buckets before the repaint is requested.
        if (operand_->kind == MaskSet && root->topGraph) {
            ForEachGraphNode(root->topGraph, ResyncFromCurrentBucket, nullptr);
            ForEachGraphArc(root->topGraph, ResyncFromCurrentBucket, nullptr);
            if (GDisplayWidget* display = DisplayWidget())
                display->update();
        }
        RefreshSetBrowserIfShown(operand_);
    } else {
        CombineSelectionWithSet(root, operand_, operation);
    }
    resultTE->setPlainText(QStringLiteral("(%1) %2\n").arg(SetCalcOperationName(operation), CalcUtf8(operand_->name)));
}

int32_t SetCalcDialogImpl::checkedOperation() const
{
    if (intersectRB->isChecked())
        return kSetCalcIntersect;
    if (differenceRB->isChecked())
        return kSetCalcDifference;
    if (assignRB->isChecked())
        return kSetCalcAssign;
    return kSetCalcUnion;
}

void SetCalcDialogImpl::computeInto(Set* target, Set* source, int32_t operation)
{
    // Tested before combine(), so a refused target leaves the accumulator and the text as they
    // were.
    if (!checkAssignTarget(source, target))
        return;
    combine(source, target, operation);
    applyOperation(kSetCalcAssign);
}

void SetCalcDialogImpl::combine(Set* source, Set* target, int32_t operation)
{
    // The source is loaded first and the target is the second operand, which matters for
    // Difference, where the order of operands changes the result.
    loadFrom(source);
    operand_ = target;
    // Assign is left to the callers: run here, it would overwrite the target before
    // operateWithSelected() has asked the user. For Assign the accumulator therefore stays a copy
    // of the source.
    if (operation != kSetCalcAssign)
        applyOperation(operation);
}

void SetCalcDialogImpl::operateWithSelected(int32_t operation)
{
    Root* root = CurrentModelRoot();
    Set* chosen = GetSelectedUISet();
    // Block selection is propagated before the selected set is looked up and read, so the
    // operation works on the propagated state.
    if (root && root->topGraph)
        PropagateBlockSelection(root->topGraph);
    Set* selected = root ? FindSelectedSet(root, MaskSet) : nullptr;
    if (!chosen) {
        ShowMessageDialogQString(this, kMessageCritical, CalcTr("No set is selected for the operation. Please select a set."),
                                 nullptr, nullptr, nullptr, nullptr, 0, false);
        return;
    }
    if (!checkAssignTarget(selected, chosen))
        return;
    combine(selected, chosen, operation);
    // The result is already in the accumulator at this point. Answering No leaves it there and the
    // chosen set unchanged; mask sets are replaced without a question.
    if (chosen->kind != MaskSet &&
        !AskYesNoQuestion(MainWindow(),
                          CalcTr("Replace set \"%1\" with result of the operation \"%2\"?")
                              .arg(CalcUtf8(chosen->name), SetCalcOperationName(operation)),
                          false))
        return;
    applyOperation(kSetCalcAssign);
    MarkUserSetChanged(chosen);
}

void SetCalcDialogImpl::setChosenSet(Set* set)
{
    if (!isVisible() || !set)
        return;
    findAccumulator();
    // The first pick is loaded whichever operation is checked. For example, picking A, then B with
    // Intersect, leaves the members common to both; picking C with Assign then asks and stores
    // them in C.
    if (resultTE->toPlainText().isEmpty()) {
        operand_ = set;
        loadFrom(set);
        return;
    }
    const int32_t operation = checkedOperation();
    if (operation == kSetCalcAssign && set->kind != MaskSet) {
        // Refusing before the question spares the user from confirming a replacement that would
        // then be rejected.
        if (!checkAssignTarget(findAccumulator(), set))
            return;
        if (!AskTavQuestion(MainWindow(), CalcTr("Replace set \"%1\" with result in Set Calculator?").arg(CalcUtf8(set->name)),
                            true))
            return;
    }
    operand_ = set;
    applyOperation(operation);
    if (operation == kSetCalcAssign)
        MarkUserSetChanged(set);
}

void ShowSetCalcDialog(QWidget* parent)
{
    SetCalcDialogImpl* calc = SetCalcDialogImpl::instance(true, parent);
    calc->show();
    calc->raise();
}

// Creates the dialog, without showing it, if there is none yet. From then on UpdateSetCalcDialog()
// and SetCalcOperateWithSelected() work even if the user never opens the calculator.
void ClearSetCalcAfterLoad(QWidget* parent) { SetCalcDialogImpl::instance(true, parent)->clearAccumulator(); }

void UpdateSetCalcDialog(Set* target, Set* source, int32_t operation)
{
    // Does nothing when no dialog exists, but a hidden one still computes.
    if (SetCalcDialogImpl* calc = SetCalcDialogImpl::instance(false, nullptr))
        calc->computeInto(target, source, operation);
}

void SetCalcOperateWithSelected(int32_t operation)
{
    if (SetCalcDialogImpl* calc = SetCalcDialogImpl::instance(false, nullptr))
        calc->operateWithSelected(operation);
}

void SetCalcSetChosen(Set* set)
{
    // Unlike the two calls above, this also needs the dialog to be visible, so ordinary set picks
    // don't disturb a hidden calculator.
    if (SetCalcDialogImpl* calc = SetCalcDialogImpl::instance(false, nullptr))
        calc->setChosenSet(set);
}
