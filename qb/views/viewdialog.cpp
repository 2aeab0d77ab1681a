/*
 * Builds a modeless window that lists the current model's views through a name mask and runs its
 * menu commands on the view selected there. The list holds names, not pointers, so a command finds
 * its view by walking the model's chain again. CreateViewUIDialog keeps one dialog in a guarded
 * pointer that turns null when the window is destroyed. The change handlers registered by the
 * constructor reach the dialog through that pointer and pass additions, deletions and renames to
 * viewAdded, viewDeleted and viewRenamed. These patch the list first and then refill it under the
 * mask.
 */
#include "views/viewdialog.h"

#include "console/messages.h"
#include "console/graphmode.h"
#include "console/hooks.h"
#include "display/gdisplay.h"
#include "kernel/modelroot.h"
#include "kernel/notify.h"
#include "kernel/records.h"
#include "kernel/views.h"
#include "match/criteria.h"
#include "scenario/riskmanager.h"
#include "shell/gui/treepanel.h"
#include "solver/matgen.h"
#include "symfile/symprolog.h"
#include "symfile/symwrite.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cstring>

namespace {

QString ViewDlgTr(const char* text) { return QCoreApplication::translate("QObject", text); }
// A null name becomes an empty string here, so callers can pass a view's name field as it is.
QString ViewDlgUtf8(const char* text) { return QString::fromUtf8(text ? text : ""); }

// Set once the constructor has returned, so a change reported during construction finds it null
// and is ignored.
QPointer<ViewUIDialog> g_viewDialog;

// The chain link sits in the innermost base record and is typed for that base. The cast holds as
// long as the chain starting at viewFirst links View records alone.
View* NextView(View* v) { return reinterpret_cast<View*>(v->base.base.base.next); }

void ViewCritical(QWidget* parent, const char* text)
{
    ShowMessageDialogQString(parent, kMessageCritical, ViewDlgTr(text), nullptr, nullptr, nullptr, nullptr, 0, false);
}

void ViewAddedHandler(void* object, void*, const ChangeEvent*)
{
    if (g_viewDialog)
        g_viewDialog->viewAdded(static_cast<View*>(object));
}

// Registered for the moment before the deletion, while the view's name can still be read to find
// its row.
void ViewDeletedHandler(void* object, void*, const ChangeEvent*)
{
    if (g_viewDialog)
        g_viewDialog->viewDeleted(static_cast<View*>(object));
}

// By the time this runs the view carries its new name; the event's data brings the old one.
void ViewRenamedHandler(void* object, void*, const ChangeEvent* event)
{
    if (g_viewDialog)
        g_viewDialog->viewRenamed(static_cast<View*>(object), static_cast<const char*>(event->data));
}

} // namespace

// The name field and the restore button are created on request and otherwise stay null, which is
// why their setters test them. The list is left empty: refillList is pure virtual, so it can't be
// called from this constructor, and whoever creates the dialog has to make the first fill.
PatternSelectionDialog::PatternSelectionDialog(bool withNameField, bool withRestoreButton, QWidget* parent,
                                               const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    menuBar = new QMenuBar;
    menuBar->setStyleSheet(QStringLiteral("QMenuBar { background: white; }"));
    filterLabel = new QLabel(this);
    filterField = new QLineEdit(QStringLiteral("*"), this);
    listLabel = new QLabel(this);
    list = new QListWidget(this);
    list->setMinimumSize(200, 200);
    if (withNameField) {
        nameLabel = new QLabel(this);
        nameField = new QLineEdit(this);
    }
    filterButton = new QPushButton(this);
    if (withRestoreButton)
        restoreButton = new QPushButton(this);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(6, 6, 6, 6);
    // The menu bar was made without a parent; handing it to the layout gives it to the dialog,
    // which then deletes it.
    layout->setMenuBar(menuBar);
    layout->addWidget(filterLabel);
    layout->addWidget(filterField);
    layout->addWidget(listLabel);
    layout->addWidget(list);
    if (nameLabel) {
        layout->addWidget(nameLabel);
        layout->addWidget(nameField);
    }
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    auto* row = new QHBoxLayout;
    row->addStretch();
    if (restoreButton)
        row->addWidget(restoreButton);
    row->addWidget(filterButton);
    layout->addLayout(row);
    setSizeGripEnabled(true);
}

// Null and empty differ here: QString() refills under the mask already typed, while an empty but
// non-null text replaces that mask with nothing.
void PatternSelectionDialog::setFilterAndRefill(const QString& text)
{
    if (!text.isNull())
        filterField->setText(text);
    refillList();
}

void PatternSelectionDialog::setLabelText(const QString& text) { filterLabel->setText(text); }
void PatternSelectionDialog::setListLabelText(const QString& text) { listLabel->setText(text); }
void PatternSelectionDialog::setNameLabelText(const QString& text)
{
    if (nameLabel)
        nameLabel->setText(text);
}
void PatternSelectionDialog::setFilterButtonText(const QString& text) { filterButton->setText(text); }
void PatternSelectionDialog::setRestoreButtonText(const QString& text)
{
    if (restoreButton)
        restoreButton->setText(text);
}

// ---- Views.

ViewUIDialog::ViewUIDialog(QWidget* parent, const char* name) : PatternSelectionDialog(true, true, parent, name, false)
{
    setWindowTitle(ViewDlgTr("Views"));
    setLabelText(ViewDlgTr("View Filter"));
    setListLabelText(ViewDlgTr("Views"));
    setNameLabelText(ViewDlgTr("View"));
    setFilterButtonText(ViewDlgTr("&Filter"));
    setRestoreButtonText(ViewDlgTr("&Restore"));
    // The limit counts UTF-16 units, not bytes: 255 letters "é" take 510 bytes once the name is
    // converted to UTF-8.
    nameField->setMaxLength(255);
    QMenu* actions = menuBar->addMenu(ViewDlgTr("&Actions"));
    connect(actions->addAction(ViewDlgTr("&New")), &QAction::triggered, this, &ViewUIDialog::slotMenuNew);
    connect(actions->addAction(ViewDlgTr("&Delete")), &QAction::triggered, this, &ViewUIDialog::slotMenuDelete);
    connect(actions->addAction(ViewDlgTr("&Rename")), &QAction::triggered, this, &ViewUIDialog::slotMenuRename);
    actions->addSeparator();
    connect(actions->addAction(ViewDlgTr("R&estore...")), &QAction::triggered, this, &ViewUIDialog::slotMenuRestore);
    connect(actions->addAction(ViewDlgTr("&Save Current As...")), &QAction::triggered, this, &ViewUIDialog::slotMenuSave);
    actions->addSeparator();
    connect(actions->addAction(ViewDlgTr("C&lose")), &QAction::triggered, this, &QDialog::close);
    connect(filterButton, &QPushButton::clicked, this, &ViewUIDialog::slotFilterButtonClicked);
    connect(filterField, &QLineEdit::returnPressed, this, &ViewUIDialog::slotFilterButtonClicked);
    connect(restoreButton, &QPushButton::clicked, this, &ViewUIDialog::slotRestoreButtonClicked);
    // The slot takes no argument, so activating a row and pressing the button both work from the
    // list's selection.
    connect(list, &QListWidget::itemActivated, this, &ViewUIDialog::slotRestoreButtonClicked);
    connect(list, &QListWidget::currentRowChanged, this, &ViewUIDialog::slotItemSelected);
    // The handlers get no pointer to this dialog as their data and look it up when called, so one
    // that fires after the dialog is gone does nothing.
    RegisterChangeHandlerEx(ClassView, ViewAddedHandler, nullptr, ChangeObjAdded, 0, 0, 1);
    RegisterChangeHandlerEx(ClassView, ViewDeletedHandler, nullptr, ChangeObjAboutToBeDeleted, 0, 0, 1);
    RegisterChangeHandlerEx(ClassView, ViewRenamedHandler, nullptr, ChangeFieldChanged, 0, 0, 1);
}

// Rebuilds the rows from the model. A mask that doesn't compile raises a message and leaves the
// old rows standing. A successful refill drops the selection, so callers that want a row selected
// call selectName afterwards.
void ViewUIDialog::refillList()
{
    const QRegularExpression expression = CompileSearchMask(filterField->text().toUtf8().constData());
    if (!expression.isValid()) {
        ViewCritical(this, "Bad Search Mask");
        return;
    }
    QStringList names;
    Root* root = CurrentModelRoot();
    for (View* v = root ? root->viewFirst : nullptr; v; v = NextView(v))
        if (SearchMaskMatches(expression, v->base.name))
            names << ViewDlgUtf8(v->base.name);
    // The placeholder is an ordinary row that can be selected; GetSelectedView returns null for it
    // unless a view really has that name. Real names are sorted by character code, so "Zeta" comes
    // before "alpha".
    if (names.isEmpty())
        names << ViewDlgTr("<No Match>");
    else
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a < b; });
    // Clearing and refilling would otherwise emit currentRowChanged, and slotItemSelected could
    // overwrite a name the user has typed but not yet used.
    list->blockSignals(true);
    list->clear();
    list->addItems(names);
    list->blockSignals(false);
}

// Matches the row's text with the views' names byte by byte in UTF-8. As rows keep no pointer, a
// row that outlives its view yields null rather than a dangling address.
View* GetSelectedView(const ViewUIDialog* dialog)
{
    const QList<QListWidgetItem*> selected = dialog->list->selectedItems();
    Root* root = CurrentModelRoot();
    if (selected.isEmpty() || !root)
        return nullptr;
    const QByteArray name = selected.first()->text().toUtf8();
    for (View* v = root->viewFirst; v; v = NextView(v))
        if (v->base.name && name == v->base.name)
            return v;
    return nullptr;
}

View* ViewUIDialog::selectedView() const { return GetSelectedView(this); }

// Signals stay on here, so selecting the row also copies its text into the name field through
// slotItemSelected. A name hidden by the current mask has no row, and nothing is selected.
void ViewUIDialog::selectName(const QString& name)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == name) {
            list->setCurrentRow(i);
            return;
        }
}

void ViewUIDialog::slotFilterButtonClicked() { refillList(); }

void ViewUIDialog::slotRestoreButtonClicked()
{
    Root* root = CurrentModelRoot();
    // The display goes to the model's top graph before the view is applied.
    if (GDisplayWidget* display = DisplayWidget()) {
        display->setGraph(root ? root->topGraph : nullptr);
        display->setDamageRect(15000, 15000, 0, 0);
    }
    View* view = GetSelectedView(this);
    if (!view) {
        ViewCritical(this, "Please select a view for restoring first.");
        return;
    }
    nameField->setText(ViewDlgUtf8(view->base.name));
    ApplyView(view);
}

// Qt reports row -1 when no row is current; the name field then keeps its text.
void ViewUIDialog::slotItemSelected(int currentRow)
{
    if (currentRow != -1 && list->item(currentRow))
        nameField->setText(list->item(currentRow)->text());
}

void ViewUIDialog::slotMenuNew()
{
    Root* root = CurrentModelRoot();
    // As the file keeps it: "a\"b" beside "a'b" would reload as one view.
    const QString name = SymKeptName(nameField->text());
    if (name.isEmpty()) {
        ViewCritical(this, "Invalid view name.");
        return;
    }
    if (!root)
        return;
    // The program's own transient views take those names; a user's view of one would be lost.
    if (FindViewByName(root, name.toUtf8().constData()) || IsTransientViewName(name.toUtf8().constData())) {
        ViewCritical(this, "Duplicate view name. Please choose a unique name.");
        return;
    }
    View* view = CreateView(root, name.toUtf8().constData());
    setFilterAndRefill(QString());
    if (!view)
        return;
    // The name is read back from the view, since the row shows what the model stored.
    selectName(ViewDlgUtf8(view->base.name));
    AssignCurrentToView(root, view);
    SetDocumentModified(true);
}

void ViewUIDialog::slotMenuDelete()
{
    View* view = GetSelectedView(this);
    // The selection may be empty, so the view passed on can be null. The block below reads the
    // view, and so relies on a yes being given for a real view alone.
    if (ConfirmDeleteView(view)) {
        // Copied before the deletion, because the scenarios are updated by name after the view is
        // gone.
        const QString name = ViewDlgUtf8(view->base.name);
        DeleteView(CurrentModelRoot(), view);
        // A scenario applying the view would be saved naming it, and its runs would pass over it.
        RiskManager::instance()->replaceViewInScenarios(name, QString());
    }
    setFilterAndRefill(QString());
}

void ViewUIDialog::slotMenuRename()
{
    View* view = GetSelectedView(this);
    const QByteArray name = SymKeptName(nameField->text()).toUtf8();
    if (!RenameView(view, name.constData()))
        return;
    // Taken after RenameView has agreed and before SetViewName replaces the name; one step later
    // the old name would be lost and the scenarios could not be matched.
    const QString oldName = ViewDlgUtf8(view->base.name);
    SetViewName(CurrentModelRoot(), view, name.constData());
    // The scenarios applying the view follow it to its new name.
    RiskManager::instance()->replaceViewInScenarios(oldName, ViewDlgUtf8(view->base.name));
    setFilterAndRefill(QString());
    selectName(ViewDlgUtf8(view->base.name));
}

void ViewUIDialog::slotMenuRestore() { slotRestoreButtonClicked(); }
void ViewUIDialog::slotMenuSave() { SaveCurrentToView(GetSelectedView(this)); }

// The row is added directly and the refill follows. When the mask is invalid the refill stops
// early, and the added row is then what keeps the list current.
void ViewUIDialog::viewAdded(View* view)
{
    const QString name = ViewDlgUtf8(view->base.name);
    if (list->findItems(name, Qt::MatchExactly).isEmpty())
        list->addItem(name);
    // A view made while the model is saved, solved or published keeps its name; otherwise the user
    // names it at once in the model tree. The program's own transient views (the display kept across
    // a rebuild, an import's open-all view) have no tree item: an editor would open on whatever the
    // tree has selected (a scenario, a group).
    const bool publishing = ConsoleHooks().publishRunning != nullptr && ConsoleHooks().publishRunning();
    // The two hooks are optional function pointers, so each is tested before its call.
    if (!IsTransientView(view) && !IsSaveInProgress() && !IsGeneratingMatrix() && !publishing &&
        ModelTreePanelHooks().editFirstSelectedItem)
        ModelTreePanelHooks().editFirstSelectedItem();
    setFilterAndRefill(QString());
}

void ViewUIDialog::viewDeleted(View* view)
{
    const QList<QListWidgetItem*> items = list->findItems(ViewDlgUtf8(view->base.name), Qt::MatchExactly);
    if (!items.isEmpty())
        delete items.first();
    setFilterAndRefill(QString());
}

// With the mask "A*", renaming "Alpha" to "Beta" removes the old row and adds "Beta", and the
// refill then drops "Beta" again because it doesn't match.
void ViewUIDialog::viewRenamed(View* view, const char* oldName)
{
    if (oldName) {
        const QList<QListWidgetItem*> items = list->findItems(ViewDlgUtf8(oldName), Qt::MatchExactly);
        if (!items.isEmpty())
            delete items.first();
    }
    list->addItem(ViewDlgUtf8(view->base.name));
    setFilterAndRefill(QString());
}

ViewUIDialog* ExistingViewUIDialog() { return g_viewDialog.data(); }

// While a dialog exists a further call does nothing, and its parent argument is ignored. This also
// keeps the handlers from being registered again for a living dialog.
void CreateViewUIDialog(QWidget* parent)
{
    if (g_viewDialog)
        return;
    g_viewDialog = new ViewUIDialog(parent, "viewui_dialog");
    // The model's views were added before the dialog existed: the first opening lists them.
    g_viewDialog->refillList();
}

void ShowViewUIDialog(QWidget* parent)
{
    CreateViewUIDialog(parent);
    g_viewDialog->show();
    g_viewDialog->raise();
}

// Closing hides the window without destroying it: the mask stays, and the handlers go on updating
// the rows until the next show.
void CloseViewUIDialog()
{
    if (g_viewDialog)
        g_viewDialog->close();
}
