// Node association definitions and the association query window. Every edit goes into the model's
// association table at once; "OK" only closes (definitions) or hides (query) the window.
#include "editors/association.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "console/dateparse.h"
#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/messages.h"
#include "console/textutil.h"
#include "kernel/associations.h"
#include "kernel/create.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/notify.h"
#include "kernel/periods.h"
#include "kernel/walkers.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/widgetutil.h"

namespace {

// Steps along an intrusive list. The cast works because a list object begins with its Link, the
// same base.base that the list helpers are given. The item must not be null, so the loops here
// test it before they advance.
template <class T>
T* Next(T* item)
{
    return reinterpret_cast<T*>(reinterpret_cast<Link*>(item)->next);
}

// The list helpers take the ends of a list as LoadSave**, while the table declares them with their
// own types. This cast lets one set of helpers update both the definition list and the record
// list.
LoadSave** Head(void* slot) { return reinterpret_cast<LoadSave**>(slot); }

// Registration id of the node change handler, 0 when none is registered. OpenAssociationWindow
// stores it and CloseAssociationWindow needs it to unregister.
uint32_t g_handler = 0;

void Inform(const QString& text)
{
    ShowMessageDialogQString(static_cast<QWidget*>(MainWindow()), kMessageInformation, text, nullptr, nullptr,
                             nullptr, nullptr, kMessageDefaultOk, false);
}

// A null root, a null format and an empty format all fall back to the same default. Showing a date
// and reading a typed one both go through here, so a date is parsed in the format in which it is
// displayed.
const char* DateFormatOf(const Root* root)
{
    return root && root->dateFormat && *root->dateFormat ? root->dateFormat : "%Y%m%d";
}

// Matches by the address of the definition, not by its name, so renaming a field leaves its values
// attached. Gives null for a null record and for a record without an entry for the field, so
// callers need not test the record first.
NodeFieldData* ValueOfDef(NodeMapping* record, const NodeFieldDef* def)
{
    for (NodeFieldData* v = record ? record->valueFirst : nullptr; v; v = Next(v))
        if (v->def == def)
            return v;
    return nullptr;
}

// True when some record of the model holds a value for the definition.
bool DefHasValues(Root* root, const NodeFieldDef* def)
{
    // A record carries entries for fields that were never filled in, so it is v->value and not the
    // mere presence of v that counts as holding a value.
    for (NodeMapping* m = root && root->nodeRowDef ? root->nodeRowDef->mappingFirst : nullptr; m; m = Next(m))
        if (NodeFieldData* v = ValueOfDef(m, def); v && v->value)
            return true;
    return false;
}

// The event itself is ignored: the whole window is read again, which also picks up changed node
// names in the row headers.
void OnNodeChanged(void*, void*, const ChangeEvent*) { RefreshAssociationWindow(); }

}  // namespace

// ---- definitions ----

AssocDefnTableModel::AssocDefnTableModel(Root* root, QObject* parent)
    : QAbstractTableModel(parent), root_(root), defs_(GetAssociationFieldDefs(root))
{
}

// Counts from the table in the model, while data() and flags() check against defs_. insertRows and
// removeRows must therefore change defCount and defs_ together. A valid parent has no rows, since
// this is a flat table.
int AssocDefnTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !root_ || !root_->nodeRowDef ? 0 : static_cast<int>(root_->nodeRowDef->defCount);
}

int AssocDefnTableModel::columnCount(const QModelIndex&) const { return 2; }

// The type column yields the raw type number, not a label. createTypeCombo uses that number
// directly as the combo box position.
QVariant AssocDefnTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(defs_.size()) || index.column() > 1 ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const NodeFieldDef* def = defs_[static_cast<size_t>(index.row())];
    if (index.column() == 0)
        return QString::fromUtf8(def->name ? def->name : "");
    return def->type;
}

// Column 1 sets the type and column 0 the name. A false return means that the definition was left
// as it was; slotFieldTypeSelected relies on this to put the combo box back.
bool AssocDefnTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= static_cast<int>(defs_.size()) || index.column() > 1 ||
        role != Qt::EditRole)
        return false;
    NodeFieldDef* def = defs_[static_cast<size_t>(index.row())];
    if (index.column() == 1) {
        const int type = value.toInt();
        // Choosing the current type again succeeds before the test for held values, so it neither
        // raises the message nor marks the model.
        if (type == def->type)
            return true;
        // A value is read by its field's type (a text, or a broken-down time): a field holding
        // values keeps its type.
        if (DefHasValues(root_, def)) {
            emit validationError(tr("The field %1 holds values; its type cannot be changed.")
                                     .arg(QString::fromUtf8(def->name ? def->name : "")));
            return false;
        }
        def->type = type;
        SetDocumentModified(true);
        emit dataChanged(index, index);
        return true;
    }
    // A saved model reads a field's name back trimmed: blanks around it would leave the field's
    // values under a name that no longer matches it, and a name of blanks would lose the field.
    // A double quote is kept as the single quote a save writes in its place, for the same reason.
    QString text = value.toString().trimmed();
    text.replace(QLatin1Char('"'), QLatin1Char('\''));
    if (text.isEmpty())
        return false;
    const QByteArray utf8 = text.toUtf8();
    // Names are compared byte by byte, so "Cost" and "cost" count as different fields. Skipping
    // def itself lets a field be committed under the name it already has.
    for (const NodeFieldDef* other : defs_) {
        if (other != def && other->name && utf8 == other->name) {
            emit validationError(tr("Warning: Duplicate Field Names not allowed."));
            return false;
        }
    }
    // Committing an unchanged name still succeeds, but must not mark the model as modified.
    if (std::strcmp(def->name ? def->name : "", utf8.constData()) != 0) {
        LSSetString(&def->name, utf8.constData());
        SetDocumentModified(true);
    }
    emit dataChanged(index, index);
    return true;
}

QVariant AssocDefnTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        if (section == 0)
            return tr("Field Name");
        if (section == 1)
            return tr("Field Type");
        return {};
    }
    // Rows are numbered from 1 for the user: section 0 shows 1.
    return section < rowCount() ? QVariant(section + 1) : QVariant();
}

// Adds blank text fields to the model's list and to defs_ in step. They start with an empty name;
// slotAddField names its new row right afterwards through setData.
bool AssocDefnTableModel::insertRows(int row, int count, const QModelIndex& parent)
{
    // A row equal to rowCount() is allowed and appends.
    if (!root_ || count < 1 || row < 0 || row > rowCount())
        return false;
    beginInsertRows(parent, row, row + count - 1);
    // A model has no definition table until its first field is added, so it is created on demand.
    if (!root_->nodeRowDef)
        root_->nodeRowDef = reinterpret_cast<NodeRowDef*>(CreateObject(ClassNodeRowDef));
    NodeRowDef* table = root_->nodeRowDef;
    for (int i = 0; i < count; ++i) {
        auto* def = reinterpret_cast<NodeFieldDef*>(CreateObject(ClassNodeFieldDef));
        LSSetString(&def->name, "");
        def->type = NodeFieldString;
        def->isNew = 1;
        // With fields A, B, C and two rows inserted at 1, the first new field X goes before B at
        // position 1. B has then moved to 2, so the second, Y, also goes before B, giving A, X, Y,
        // B, C.
        const size_t at = static_cast<size_t>(row + i);
        if (at == defs_.size()) {
            PushBackLink(Head(&table->defFirst), Head(&table->defLast), &def->base.base);
        } else {
            InsertLinkBefore(Head(&table->defLast), Head(&table->defFirst), &def->base.base,
                             &defs_[at]->base.base);
        }
        // Must follow the linking above, which uses defs_[at] as the neighbour that the new
        // definition is put in front of.
        defs_.insert(defs_.begin() + static_cast<long>(at), def);
        ++table->defCount;
    }
    // Records that already exist need an entry for the new fields, because the query window
    // refuses an edit where the record has none. With no records there is nothing to extend:
    // createAssociation later makes an entry for each definition itself.
    if (table->mappingFirst)
        AddAssociationFieldData(root_);
    // The definitions are saved with the model: a close offers to save them.
    SetDocumentModified(true);
    // This emits rowsInserted, on which an open query window reads the definitions again to add
    // its columns. The list in the model must be complete by now.
    endInsertRows();
    return true;
}

// Takes the fields out of the model, out of defs_ and, through rowsRemoved, out of an open query
// window. It checks only the range; whether a field may be deleted is decided by the state of the
// Delete button.
bool AssocDefnTableModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (!root_ || !root_->nodeRowDef || count < 1 || row < 0 || row + count > static_cast<int>(defs_.size()))
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    NodeRowDef* table = root_->nodeRowDef;
    // Goes from the last row to the first so that the remaining indexes stay right: removing two
    // rows at 1 handles row 2, then row 1. The values are removed by index, so this must happen
    // while the definition still has its place in the list.
    for (int i = count - 1; i >= 0; --i) {
        NodeFieldDef* def = defs_[static_cast<size_t>(row + i)];
        // The values go first (they refer to the definition), then the definition itself.
        RemoveAssociationFieldData(root_, static_cast<uint32_t>(row + i));
        UnlinkLink(Head(&table->defFirst), Head(&table->defLast), &def->base.base);
        --table->defCount;
        LSDeleteObj(LSTable(), def, nullptr);
        defs_.erase(defs_.begin() + row + i);
    }
    SetDocumentModified(true);
    // Emits rowsRemoved. The query model keeps its own copy of the definition pointers and drops
    // the matching ones in response.
    endRemoveRows();
    return true;
}

// isNew decides whether a field can still be edited. The dialog takes its other locks from the
// same flag: the type combo box and the Delete button both test ItemIsEditable.
Qt::ItemFlags AssocDefnTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(defs_.size()))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (defs_[static_cast<size_t>(index.row())]->isNew)
        f |= Qt::ItemIsEditable;
    return f;
}

// Builds the dialog, then gives each existing field a combo box that shows its type and is
// disabled when the field is locked.
AssocTableUI::AssocTableUI(Root* root, QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), root_(root)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    setWindowTitle(tr("Node Association Table"));
    resize(318, 306);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(6);
    view_ = new QTableView(this);
    // Refusals are reported by message boxes from within the commit.
    view_->setItemDelegate(new CommitSafeStyledDelegate(view_));
    view_->setObjectName(QStringLiteral("assocTable"));
    view_->setCornerButtonEnabled(false);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(view_);
    auto* row1 = new QHBoxLayout;
    row1->addStretch(2);
    new_ = new QPushButton(tr("New"), this);
    new_->setObjectName(QStringLiteral("newButton"));
    // Push buttons in a QDialog are auto-default, so a focused New or Delete would otherwise take
    // the Enter key from OK.
    new_->setAutoDefault(false);
    delete_ = new QPushButton(tr("Delete"), this);
    delete_->setObjectName(QStringLiteral("deleteButton"));
    delete_->setAutoDefault(false);
    row1->addWidget(new_);
    row1->addWidget(delete_);
    layout->addLayout(row1);
    auto* row2 = new QHBoxLayout;
    row2->addStretch(3);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    row2->addWidget(ok);
    layout->addLayout(row2);

    model_ = new AssocDefnTableModel(root, this);
    view_->setModel(model_);
    // The position in this list is stored unchanged as the field's type, so the order must match
    // the numeric values of the field types.
    typeNames_ = {tr("String"), tr("Numeric"), tr("Date")};
    for (int r = 0; r < model_->rowCount(); ++r)
        createTypeCombo(r, true);
    view_->resizeRowsToContents();
    delete_->setEnabled(false);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(new_, &QPushButton::clicked, this, &AssocTableUI::slotAddField);
    connect(delete_, &QPushButton::clicked, this, &AssocTableUI::slotDeleteField);
    connect(model_, &AssocDefnTableModel::validationError, this, &AssocTableUI::slotValidationError);
    // The query window's columns are tied to these rows only if that window exists when the dialog
    // is built. The slots test openWindow again, since the window may be gone by the time a row
    // changes.
    if (AssocQueryUI::openWindow) {
        connect(model_, &QAbstractItemModel::rowsInserted, this, &AssocTableUI::slotRowsInserted);
        connect(model_, &QAbstractItemModel::rowsRemoved, this, &AssocTableUI::slotRowsRemoved);
    }
    // The view gets a new selection model with setModel, so this connection has to come after it.
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AssocTableUI::slotSelectionChanged);
}

// Single selection of whole rows means at most one row comes back; -1 stands for none.
int AssocTableUI::selectedRow() const
{
    const QModelIndexList rows = view_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Takes the lowest free number: with Field_1 and Field_3 present the result is Field_2. The loop
// ends because a table of n rows can occupy at most n of the candidates.
QString AssocTableUI::uniqueFieldName() const
{
    for (int n = 1;; ++n) {
        const QString name = tr("Field") + QStringLiteral("_") + QString::number(n);
        bool taken = false;
        for (int r = 0; r < model_->rowCount() && !taken; ++r)
            taken = model_->data(model_->index(r, 0)).toString() == name;
        if (!taken)
            return name;
    }
}

// Without withState the box keeps its defaults, enabled and at position 0. That fits a row just
// added, whose type slotAddField has set to 0.
void AssocTableUI::createTypeCombo(int row, bool withState)
{
    auto* box = new QComboBox(view_);
    box->addItems(typeNames_);
    view_->setIndexWidget(model_->index(row, 1), box);
    // activated fires on a choice by the user and not on setCurrentIndex, so setting the position
    // from code does not run the slot again.
    connect(box, &QComboBox::activated, this, &AssocTableUI::slotFieldTypeSelected);
    if (withState) {
        box->setCurrentIndex(model_->data(model_->index(row, 1)).toInt());
        box->setEnabled(model_->flags(model_->index(row, 0)).testFlag(Qt::ItemIsEditable));
    }
}

// Puts the new field below the selected one, or at the end without a selection: with row 1
// selected in a table of four, it becomes row 2. The row is named before its combo box is made.
void AssocTableUI::slotAddField()
{
    const int selected = selectedRow();
    const int row = selected >= 0 ? selected + 1 : model_->rowCount();
    if (!model_->insertRows(row, 1))
        return;
    model_->setData(model_->index(row, 0), uniqueFieldName(), Qt::EditRole);
    model_->setData(model_->index(row, 1), 0, Qt::EditRole);
    createTypeCombo(row, false);
    view_->resizeRowsToContents();
}

void AssocTableUI::slotDeleteField()
{
    const int row = selectedRow();
    if (row >= 0)
        model_->removeRows(row, 1);
}

// A field that is no longer marked new can be selected but not deleted.
void AssocTableUI::slotSelectionChanged()
{
    const int row = selectedRow();
    delete_->setEnabled(row >= 0 && model_->flags(model_->index(row, 0)).testFlag(Qt::ItemIsEditable));
}

// The box does not know its row, and rows shift as fields come and go. The row is therefore found
// by comparing each row's widget with the sender.
void AssocTableUI::slotFieldTypeSelected(int index)
{
    auto* box = qobject_cast<QComboBox*>(sender());
    for (int r = 0; r < model_->rowCount(); ++r) {
        if (view_->indexWidget(model_->index(r, 1)) != box)
            continue;
        // The box already shows the new choice when this runs, so a refusal has to set it back to
        // the type the field kept.
        if (!model_->setData(model_->index(r, 1), index, Qt::EditRole) && box)
            box->setCurrentIndex(model_->data(model_->index(r, 1)).toInt());
        return;
    }
}

void AssocTableUI::slotValidationError(const QString& text)
{
    ShowMessageDialogQString(this, kMessageWarning, text, nullptr, nullptr, nullptr, nullptr, kMessageDefaultOk,
                             false);
}

// Definition rows and query columns share one order, so the row range serves unchanged as the
// column range.
void AssocTableUI::slotRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (AssocQueryUI::openWindow)
        AssocQueryUI::openWindow->model()->insertColumns(first, last - first + 1, parent);
}

void AssocTableUI::slotRowsRemoved(const QModelIndex& parent, int first, int last)
{
    if (AssocQueryUI::openWindow)
        AssocQueryUI::openWindow->model()->removeColumns(first, last - first + 1, parent);
}

// ---- query ----

AssocQueryTableModel::AssocQueryTableModel(Root* root, const QVector<Node*>& nodes, QObject* parent)
    : QAbstractTableModel(parent), columns_(GetAssociationFieldDefs(root)), nodes_(nodes), root_(root)
{
}

int AssocQueryTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(nodes_.size());
}

int AssocQueryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// Null both for a node without a record and for a record without an entry for the field; data()
// shows either as a blank cell.
NodeFieldData* AssocQueryTableModel::valueAt(Node* node, int column) const
{
    return node && node->mapping ? ValueOfDef(node->mapping, columns_[static_cast<size_t>(column)]) : nullptr;
}

QVariant AssocQueryTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    NodeFieldData* value = valueAt(nodes_[index.row()], index.column());
    if (!value || !value->value)
        return {};
    // A date is stored as a broken-down time, so its value must not be read as text like the
    // others.
    if (columns_[static_cast<size_t>(index.column())]->type == NodeFieldDate)
        return QString::fromUtf8(FormatDateValue(value, DateFormatOf(root_)).c_str());
    return QString::fromUtf8(value->value);
}

// Gives the node a record with an empty entry for each definition, so that later edits find an
// entry to fill. Without a definition table the node stays without a record, and setData then
// returns false.
void AssocQueryTableModel::createAssociation(Node* node)
{
    NodeMapping* record = NewNodeMapping();
    if (!record || !root_ || !root_->nodeRowDef)
        return;
    for (NodeFieldDef* def = root_->nodeRowDef->defFirst; def; def = Next(def)) {
        if (def->type == NodeFieldDate)
            AppendDateValue(record, def, nullptr);
        else
            AppendTextValue(record, def, nullptr);
    }
    PushBackLink(Head(&root_->nodeRowDef->mappingFirst), Head(&root_->nodeRowDef->mappingLast),
                 &record->base.base);
    // Record and node point at each other: the duplicate warning finds the node's name through the
    // record, and the cells find the record through the node.
    record->node = node;
    node->mapping = record;
}

bool AssocQueryTableModel::columnIsEmpty(int column) const
{
    // Over every record of the model: a node outside this window may hold a value of the field.
    return !DefHasValues(root_, columns_[static_cast<size_t>(column)]);
}

// Validates the text, writes it into the record, and only then looks for another record with the
// same set of values. A clash puts the old value back. Otherwise the record is indexed again under
// its new key and the field's lock is updated.
bool AssocQueryTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount() || role != Qt::EditRole)
        return false;
    Node* node = nodes_[index.row()];
    NodeFieldDef* def = columns_[static_cast<size_t>(index.column())];
    if (!node->mapping) {
        // The record is saved even when the value is refused below.
        createAssociation(node);
        SetDocumentModified(true);
    }
    NodeMapping* record = node->mapping;
    NodeFieldData* field = ValueOfDef(record, def);
    // ValueOfDef accepts a null record, so this also covers a createAssociation that made none.
    if (!record || !field)
        return false;
    // A double quote is kept as the single quote a save writes in its place: the duplicate test
    // then sees the value the model file carries, and "a\"b" beside "a'b" cannot reload as a
    // second "a'b" that the reader drops.
    QString typed = value.toString();
    typed.replace(QLatin1Char('"'), QLatin1Char('\''));
    const QByteArray text = typed.toUtf8();
    const bool empty = text.isEmpty();
    struct tm parsed {};
    if (def->type == NodeFieldNumeric && !IsNumericText(text.constData()))
        return false;
    // Fills parsed, which is used further down to store the date. This test runs before anything
    // is written, so a refusal here needs no restore.
    if (def->type == NodeFieldDate && !empty && !IsDateText(text.constData(), DateFormatOf(root_), &parsed))
        return false;

    // The record's values as its key spells them, to tell whether the edit changed any.
    const std::string before = BuildAssociationKey(record);
    // The old value, to put back when the new one clashes with another node's values.
    std::optional<std::string> oldText;
    std::optional<struct tm> oldTime;
    if (field->value) {
        if (def->type == NodeFieldDate) {
            struct tm t {};
            GetDateValue(field, &t);
            oldTime = t;
        } else {
            oldText = std::string(field->value);
        }
    }
    // An optional left empty means that the field had no value, and is restored as null rather
    // than as an empty text.
    auto restore = [&] {
        if (def->type == NodeFieldDate)
            SetDateValue(field, oldTime ? &*oldTime : nullptr);
        else
            SetTextValue(field, oldText ? oldText->c_str() : nullptr);
    };
    if (empty) {
        if (def->type == NodeFieldDate)
            SetDateValue(field, nullptr);
        else
            SetTextValue(field, nullptr);
    } else if (def->type == NodeFieldDate) {
        // -1 lets mktime work out whether daylight saving applies. With 0, a summer midnight would
        // be taken as standard time and come back an hour later. The trip through localtime_r also
        // fills in the weekday and the day of the year.
        parsed.tm_isdst = -1;
        const time_t when = mktime(&parsed);
        struct tm local {};
        localtime_r(&when, &local);
        SetDateValue(field, &local);
    } else {
        SetTextValue(field, text.constData());
    }

    // A record with all fields empty gets no key, so several blank records can exist side by side
    // without counting as duplicates.
    bool allEmpty = true;
    for (NodeFieldData* v = record->valueFirst; v && allEmpty; v = Next(v))
        allEmpty = v->value == nullptr;
    const std::string key = allEmpty ? std::string() : BuildAssociationKey(record);
    if (!key.empty()) {
        // The values are compared as a set. If node A has 1 and 2 and node B has 1 and 3, typing 2
        // over B's 3 is refused, although sharing the 1 was accepted. Finding the record itself is
        // no clash; that happens when the edit changes nothing.
        NodeMapping* other = FindNodeMappingByKey(root_, key.c_str());
        if (other && other != record) {
            // Comes before the signal because the message box runs its own event loop, and the
            // table may repaint meanwhile; it should then show the old value.
            restore();
            const QString otherName = QString::fromUtf8(other->node && other->node->name ? other->node->name : "");
            emit validationError(tr("Warning: Duplicate associations not allowed.  The following nodes have the same "
                                    "associations: %1 and %2")
                                     .arg(QString::fromUtf8(node->name ? node->name : ""), otherName));
            return false;
        }
    }
    // The index entry is dropped in either case, but a record that has become blank is not put
    // back.
    DropAssociationKey(root_, record);
    if (!key.empty())
        RekeyAssociation(root_, record);
    // Any value locks the definition against renaming, retyping and deletion. Clearing unlocks it
    // only with the last value: if two nodes hold the field, clearing the first leaves isNew at 0
    // and clearing the second sets it to 1.
    def->isNew = empty ? (columnIsEmpty(index.column()) ? 1 : 0) : 0;
    // Opening the window marked the model, but a save may have come since.
    if (BuildAssociationKey(record) != before)
        SetDocumentModified(true);
    emit dataChanged(index, index);
    return true;
}

// Names are read from the definitions and nodes at each call, so a repaint after a rename shows
// the new name.
QVariant AssocQueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < columnCount() && columns_[static_cast<size_t>(section)]->name
                   ? QVariant(QString::fromUtf8(columns_[static_cast<size_t>(section)]->name))
                   : QVariant();
    return section < rowCount() ? QVariant(QString::fromUtf8(nodes_[section]->name ? nodes_[section]->name : ""))
                                : QVariant();
}

// Reads the definitions from the model again, so the new ones must already be there. If X was
// inserted between A and B, the list is A, X, B, and X is copied from position 1 into the same
// position of columns_.
bool AssocQueryTableModel::insertColumns(int column, int count, const QModelIndex& parent)
{
    const std::vector<NodeFieldDef*> defs = GetAssociationFieldDefs(root_);
    if (count < 1 || column < 0 || column + count > static_cast<int>(defs.size()) || column > columnCount())
        return false;
    beginInsertColumns(parent, column, column + count - 1);
    columns_.insert(columns_.begin() + column, defs.begin() + column, defs.begin() + column + count);
    endInsertColumns();
    return true;
}

// Takes nodes out of the window only; their records stay in the model.
bool AssocQueryTableModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (count < 1 || row < 0 || row + count > rowCount())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    nodes_.remove(row, count);
    endRemoveRows();
    return true;
}

// Erases pointers without looking at what they point to. This matters because the definitions have
// already been deleted when slotRowsRemoved gets here.
bool AssocQueryTableModel::removeColumns(int column, int count, const QModelIndex& parent)
{
    if (count < 1 || column < 0 || column + count > columnCount())
        return false;
    beginRemoveColumns(parent, column, column + count - 1);
    columns_.erase(columns_.begin() + column, columns_.begin() + column + count);
    endRemoveColumns();
    return true;
}

// Cells of nodes without a record are editable too, as setData creates the record at the first
// edit.
Qt::ItemFlags AssocQueryTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

// Keeps nodes_ and columns_ as they are; the reset merely makes the view ask for all cells and
// headers again.
void AssocQueryTableModel::resetModel()
{
    beginResetModel();
    endResetModel();
}

int AssocQueryTableModel::indexOf(Node* node) const { return static_cast<int>(nodes_.indexOf(node)); }

// The one query window, set by its constructor and cleared by its destructor. A hidden window
// still counts as open and goes on receiving column changes and refreshes.
AssocQueryUI* AssocQueryUI::openWindow = nullptr;

AssocQueryUI::AssocQueryUI(Root* root, const QVector<Node*>& nodes, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("AssocQueryUI"));
    setWindowTitle(tr("Node Association Query"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(6);
    view_ = new QTableView(this);
    // Refusals are reported by message boxes from within the commit.
    view_->setItemDelegate(new CommitSafeStyledDelegate(view_));
    view_->setObjectName(QStringLiteral("assocQueryTable"));
    view_->setCornerButtonEnabled(false);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(view_);
    auto* row = new QHBoxLayout;
    row->addStretch(3);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    row->addWidget(ok);
    layout->addLayout(row);
    model_ = new AssocQueryTableModel(root, nodes, view_);
    view_->setModel(model_);
    view_->resizeRowsToContents();
    connect(model_, &AssocQueryTableModel::validationError, this, &AssocQueryUI::slotValidationError);
    // Hiding keeps the window and its change handler alive until CloseAssociationWindow.
    connect(ok, &QPushButton::clicked, this, &QWidget::hide);
    openWindow = this;
}

AssocQueryUI::~AssocQueryUI()
{
    // The test keeps the end of one window from clearing the pointer to another that has taken its
    // place.
    if (openWindow == this)
        openWindow = nullptr;
}

void AssocQueryUI::slotValidationError(const QString& text)
{
    ShowMessageDialogQString(this, kMessageWarning, text, nullptr, nullptr, nullptr, nullptr, kMessageDefaultOk,
                             false);
}

// ---- window functions ----

void CloseAssociationWindow()
{
    // The handler goes first, so no node change is reported while the window is being destroyed.
    if (g_handler) {
        UnregisterChangeHandler(g_handler);
        g_handler = 0;
    }
    delete AssocQueryUI::openWindow;
    AssocQueryUI::openWindow = nullptr;
}

void RemoveAssociationRow(Node* node)
{
    AssocQueryUI* window = AssocQueryUI::openWindow;
    if (!window || !node)
        return;
    const int row = window->model()->indexOf(node);
    if (row < 0)
        return;
    // Removes the node's row by way of removeRows, with a count of 1.
    window->model()->removeRow(row);
    // The window is deleted along with its last row, so the local pointer must not be used after
    // this call.
    if (window->model()->rowCount() == 0)
        CloseAssociationWindow();
}

void RefreshAssociationWindow()
{
    if (AssocQueryUI::openWindow)
        AssocQueryUI::openWindow->model()->resetModel();
}

// Blocks are left out and named together in a single message; the other nodes still get their
// window. A collection of nothing but blocks opens none.
void OpenAssociationWindow(const std::vector<LoadSave*>& collection)
{
    QVector<Node*> nodes;
    QStringList blocks;
    for (LoadSave* o : collection) {
        auto* node = reinterpret_cast<Node*>(o);
        if (o->classId == ClassBlock)
            blocks << QString::fromUtf8(node->name ? node->name : "");
        else
            nodes << node;
    }
    if (!blocks.isEmpty())
        Inform(QCoreApplication::translate("QObject", "Cannot create association for block node(s): %1")
                   .arg(blocks.join(QStringLiteral(", "))));
    if (nodes.isEmpty())
        return;
    // Orders the rows by the bytes of the name, so capitals come before small letters and a
    // missing name sorts as empty. Nodes with equal names keep the order of the collection.
    std::stable_sort(nodes.begin(), nodes.end(), [](const Node* a, const Node* b) {
        return std::strcmp(a->name ? a->name : "", b->name ? b->name : "") < 0;
    });
    auto* window = new AssocQueryUI(CurrentModelRoot(), nodes, static_cast<QWidget*>(MainWindow()));
    window->show();
    // The id must be kept, or the handler could not be unregistered. There is one slot for it, so
    // an earlier window has to be closed before this function runs, as OpenForSelected does.
    g_handler = RegisterChangeHandlerEx(ClassNode, OnNodeChanged, nullptr, ChangeFieldChanged, 1, 0, 0);
}

namespace {

void OpenForSelected(Graph* graph, bool byClass, int32_t classId)
{
    // Done before any test, so an earlier window is closed even when the model has no association
    // table and no new one opens.
    CloseAssociationWindow();
    Root* root = CurrentModelRoot();
    if (!GetAssociationTable(root)) {
        Inform(QCoreApplication::translate("QObject", "Association table not defined."));
        return;
    }
    // The collection is shared state: it is emptied before the walk so that leftovers do not get
    // in, copied out, and emptied again for the next user.
    ClearCollection();
    ForEachNodeWithFlags(graph, ObjFlagSelected, byClass ? CollectNodeDeep : CollectObject, nullptr);
    std::vector<LoadSave*> collected = CollectedObjects();
    ClearCollection();
    // Class ids 0 and -1 both mean no filter. Inserting at the front reverses the order, which
    // shows only among nodes of equal name, since the window sorts by name.
    if (byClass && classId != 0 && classId != -1) {
        std::vector<LoadSave*> kept;
        for (LoadSave* o : collected)
            if (o->classId == classId)
                kept.insert(kept.begin(), o);
        collected.swap(kept);
    }
    OpenAssociationWindow(collected);
    SetDocumentModified(true);
}

}  // namespace

// The -1 is not looked at here, because the filter applies only when byClass is true.
void OpenAssociationsForSelected(Graph* graph) { OpenForSelected(graph, false, -1); }

void OpenAssociationsForSelectedByClass(Graph* graph, int32_t classId) { OpenForSelected(graph, true, classId); }

// Does nothing if the last typed format was not valid, so the model keeps its previous one.
void ApplyDateFormatField(QLineEdit* field, bool lastTypedValid)
{
    Root* root = CurrentModelRoot();
    if (!lastTypedValid || !field || !root)
        return;
    QString text = field->text().trimmed();
    // A blank entry becomes the default format, which is also written into the field so that the
    // user sees what is in force.
    if (text.isEmpty()) {
        text = QStringLiteral("%Y%m%d");
        field->setText(text);
    }
    LSSetString(&root->dateFormat, text.toUtf8().constData());
    // Stored dates are not touched; an open query window just renders them again in the new
    // format.
    RefreshAssociationWindow();
}
