/*
 * Finds which model object owns a given row or column number and shows that entry's solver name.
 * slotFind reads the number and calls walk, which passes each node and arc of the top graph to
 * SearchObject; that hands their buckets, and those of a node's attach links, to SearchBucket. A
 * Search record carries the wanted kind and number down and the first name found back up. If the
 * number lies within the problem but no bucket yields it, slotFind generates the matrix and walks
 * once more. The row and column dialogs share all of this and differ only in the kind they pass.
 */
#include "solverui/lpfinders.h"

#include <QtCore/QPointer>
#include <QtGui/QIntValidator>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "kernel/classids.h"
#include "kernel/lpindex.h"
#include "kernel/modelroot.h"
#include "kernel/nodeclasses.h"
#include "kernel/records.h"
#include "kernel/walkers.h"
#include "solver/lpnames.h"
#include "solver/matgen.h"
#include "solver/solveobjects.h"

namespace {

// State of one walk. A non-null found means the search is over, and the functions below return
// early on it.
struct Search {
    uint32_t kind;
    int32_t target;
    const char* found;
};

// Goes through the index entries defined for the bucket's class, since one bucket can hold several
// row and column numbers.
void SearchBucket(Search& s, Bucket* bucket)
{
    if (s.found)
        return;
    const LPIndexTable& t = GetLPIndexTable(bucket->base.base.base.classId);
    for (uint32_t k = 0; k < t.count; ++k) {
        const LPIndexDesc& e = t.entries[k];
        if (e.kind != s.kind)
            continue;
        // Negative numbers are never matched, so typing -1 cannot hit a bucket whose entry holds
        // -1.
        const int32_t at = LPIndexAt(bucket, e);
        if (at < 0 || at != s.target)
            continue;
        // A stale number (beyond the last problem) gives no name and does not end the search.
        if (const char* name = MakeLpEntryName(bucket, &e)) {
            s.found = name;
            return;
        }
    }
}

// Returns 0 whether or not something was found, so the result does not signal a match. The test of
// found is what preserves the first match during the remaining visits.
int SearchObject(void* context, void* object)
{
    auto& s = *static_cast<Search*>(context);
    auto* o = static_cast<LoadSave*>(object);
    if (s.found)
        return 0;
    ForEachBucketOf(o, [&](Bucket* b) { SearchBucket(s, b); });
    // Attach links are reached through a Node, so the cast is made only for objects of a node
    // class, with arcs ruled out first. Their own buckets were already searched above.
    if (o->classId != ClassArc && IsNodeClass(o->classId))
        ForEachAttachLinkOf(reinterpret_cast<Node*>(o),
                            [&](AttachLink* l) { ForEachBucketOf(&l->base.base, [&](Bucket* b) { SearchBucket(s, b); }); });
    return 0;
}

} // namespace

// The kind settles the titles, labels, object names and size here, and later which numbers walk
// compares.
LpFinderDialog::LpFinderDialog(QWidget* parent, uint32_t kind)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint), kind_(kind)
{
    const bool column = kind == LPIndexColumn;
    setObjectName(column ? QStringLiteral("FindColumnDialog") : QStringLiteral("FindRowDialog"));
    setWindowTitle(column ? tr("Variable Finder") : tr("Constraint Finder"));
    setModal(false);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setSpacing(6);
    // The layout keeps the dialog at its size hint, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    auto* label = new QLabel(column ? tr("Find element with variable:") : tr("Find element with constraint:"), this);
    targetEdit = new QLineEdit(this);
    targetEdit->setObjectName(column ? QStringLiteral("columnTargetED") : QStringLiteral("rowTargetED"));
    // The number is read in the C locale, whatever the user's locale.
    auto* validator = new QIntValidator(targetEdit);
    validator->setLocale(QLocale::c());
    targetEdit->setValidator(validator);
    label->setBuddy(targetEdit);
    grid->addWidget(label, 0, 0);
    grid->addWidget(targetEdit, 0, 1);
    resultEdit = new QLineEdit(this);
    resultEdit->setObjectName(column ? QStringLiteral("resultFCFieldED") : QStringLiteral("resultFRFieldED"));
    grid->addWidget(resultEdit, 1, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* find = new QPushButton(tr("Find"), this);
    find->setObjectName(QStringLiteral("findPB"));
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("PushButton6"));
    buttons->addWidget(find);
    buttons->addWidget(ok);
    grid->addLayout(buttons, 2, 0, 1, 2);
    connect(find, &QPushButton::clicked, this, &LpFinderDialog::slotFind);
    connect(ok, &QPushButton::clicked, this, &LpFinderDialog::slotClose);
    notFoundText = tr("element not found");
    resize(column ? QSize(304, 101) : QSize(301, 108));
}

// Only hides the dialog, so the same instance comes back with its last number and result.
void LpFinderDialog::slotClose() { hide(); }

// Each call starts a fresh search, so a second walk does not see the first one's result. The LP
// size is set beforehand because entry names are made during the walk. Without a model foundName
// becomes null.
void LpFinderDialog::walk()
{
    Root* root = CurrentModelRoot();
    Search s{kind_, targetIndex, nullptr};
    SetLpSizeFromModel();
    if (root && root->topGraph)
        ForEachNodeAndArc(root->topGraph, SearchObject, &s);
    foundName = s.found;
}

void LpFinderDialog::slotFind()
{
    bool ok = false;
    targetIndex = targetEdit->text().trimmed().toInt(&ok);
    // Text that is not a number is searched as 0. That still allows a match in the first walk, but
    // never leads to a new matrix, which needs a number above 0.
    if (!ok)
        targetIndex = 0;
    foundName = nullptr;
    walk();
    Root* root = CurrentModelRoot();
    // The limit is the variable count for the column finder and the constraint count for the row
    // finder. With 50 variables, an unmatched 12 causes a new numbering, while an unmatched 50
    // goes straight to the not-found text.
    const int32_t count = root ? (kind_ == LPIndexColumn ? root->variables : root->constraints) : 0;
    // A number the last solve had but no bucket holds now (a load, a change): number them afresh.
    // (GenerateMatrix answers whether it corrected data, not whether it numbered the buckets.)
    if (!foundName && root && targetIndex > 0 && targetIndex < count) {
        GenerateMatrix(root);
        walk();
    }
    resultEdit->setText(foundName ? QString::fromUtf8(foundName) : notFoundText);
}

FindColumnDialogImpl::FindColumnDialogImpl(QWidget* parent) : LpFinderDialog(parent, LPIndexColumn) {}

// Creates the dialog on first use and again if it was destroyed meanwhile, since the QPointer then
// reads null. The parent counts only on a call that creates it.
FindColumnDialogImpl* FindColumnDialogImpl::instance(QWidget* parent)
{
    static QPointer<FindColumnDialogImpl> dialog;
    if (!dialog)
        dialog = new FindColumnDialogImpl(parent);
    return dialog;
}

FindRowDialogImpl::FindRowDialogImpl(QWidget* parent) : LpFinderDialog(parent, LPIndexRow) {}

// Has its own static pointer, so the row and column finders can be open side by side.
FindRowDialogImpl* FindRowDialogImpl::instance(QWidget* parent)
{
    static QPointer<FindRowDialogImpl> dialog;
    if (!dialog)
        dialog = new FindRowDialogImpl(parent);
    return dialog;
}
