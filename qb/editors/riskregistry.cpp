/*
 * Lets the user edit the model's risk strategies in a modal dialog and lists the nodes and arcs
 * that use one. The table model holds a working copy: reload() fills it from RiskListData when the
 * dialog is shown, edits change just this copy, and OK sends it back through applyToModel(), so
 * Cancel needs no undo. Each row keeps an original name beside the edited one, which lets a rename
 * be carried over and lets the look-up find users before OK. Row 0 is the fixed "No Risk" entry, a
 * position that the flags, the delete slot and applyToModel() count on.
 */
#include "editors/riskregistry.h"

#include <QtGui/QShowEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

#include <cstring>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/messages.h"
#include "kernel/create.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "kernel/risk.h"
#include "kernel/risklist.h"
#include "kernel/sets.h"
#include "kernel/setwindows.h"
#include "kernel/walkers.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/widgetutil.h"

namespace {

// The stored, untranslated name of the fixed first strategy. setData() refuses it and its
// translation for other rows; ShowRiskAssociations() translates it for display.
const char kNoRisk[] = "No Risk";

QString FromStd(const std::string& text)
{
    return QString::fromUtf8(text.c_str());
}

std::string ToStd(const QString& text)
{
    return text.toUtf8().toStdString();
}

// The model's strategies as its file holds them: the names, which nodes and arcs follow, the
// descriptions and the two numbers.
QString StrategiesState()
{
    // One line per strategy in list order, so comparing two of these texts shows a rename, an
    // addition, a removal or a new order alike. 17 significant digits tell any two different
    // finite doubles apart, so even the smallest change of a number counts. Without a model the
    // text is empty.
    QString state;
    const Root* root = CurrentModelRoot();
    for (RiskStrategy* s = root ? root->riskFirst : nullptr; s; s = reinterpret_cast<RiskStrategy*>(s->base.next))
        state += QString::fromUtf8(s->name ? s->name : "") + QLatin1Char('\t') +
                 QString::fromUtf8(s->description ? s->description : "") + QLatin1Char('\t') +
                 QString::number(s->riskMultiple, 'g', 17) + QLatin1Char('\t') +
                 QString::number(s->riskAddition, 'g', 17) + QLatin1Char('\n');
    return state;
}

// Set by instance() and cleared by the destructor, so after a parent has deleted the dialog the
// next instance() call builds a new one instead of returning a dangling pointer.
RiskListDialogImpl* g_registry = nullptr;

} // namespace

// ---- RiskTableModel

int RiskTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent asks for the children of a cell; a flat table has to answer 0 there.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RiskTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant RiskTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        switch (section) {
        case 0: return tr("Risk Strategy");
        case 1: return tr("Description");
        case 2: return tr("Risk Multiple");
        case 3: return tr("Risk Addition");
        default: return {};
        }
    }
    if (section >= 0 && section < rowCount())
        return section + 1;
    return {};
}

QVariant RiskTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= 4)
        return {};
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>((index.column() >= 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const RiskRecord& record = rows_[static_cast<size_t>(index.row())];
    // Numbers are shown and handed to the editor in fixed notation: at 2 decimals, 1.5 reads
    // "1.50".
    const int decimals = static_cast<int>(GetPrecision());
    switch (index.column()) {
    case 0: return record.name;
    case 1: return record.description;
    case 2: return QString::number(record.riskMultiple, 'f', decimals);
    default: return QString::number(record.riskAddition, 'f', decimals);
    }
}

Qt::ItemFlags RiskTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without the enabled and editable flags the view opens no editor on "No Risk". setData() has
    // no such check for row 0, so the row stays fixed through these flags.
    if (index.row() == 0)
        return Qt::ItemIsSelectable;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

bool RiskTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= 4 || role != Qt::EditRole)
        return false;
    // A name is saved and read back trimmed, a double quote written as a single quote: "Careful "
    // beside "Careful" (or "a\"b" beside "a'b") would come back as one strategy, and a name of
    // blanks not at all.
    QString text = value.toString();
    if (index.column() == 0)
        text = text.trimmed().replace(QLatin1Char('"'), QLatin1Char('\''));
    // Comes after the trimming, so a name of blanks is refused here as well. The test covers all
    // four columns: a cell that is cleared keeps its earlier content.
    if (text.isEmpty())
        return false;
    RiskRecord& record = rows_[static_cast<size_t>(index.row())];
    if (index.column() == 0) {
        // Row 0 is exempt because it holds this very name. The translated spelling is refused too,
        // since it would read as the fixed entry.
        if (index.row() != 0 && (text == QLatin1String(kNoRisk) || text == tr(kNoRisk))) {
            emit validationError(tr("The risk strategy name '%1' is reserved.").arg(text));
            return false;
        }
        // Compares the normalised text, case-sensitively, so "Careful" and "careful" are two
        // names. Skipping the row itself lets a name be entered again unchanged.
        for (int r = 0; r < rowCount(); ++r)
            if (r != index.row() && rows_[static_cast<size_t>(r)].name == text) {
                emit validationError(tr("Risk names must be unique. A duplicate name \"%1\" was found.").arg(text));
                return false;
            }
        record.name = text;
        // Only a row that has no original name yet takes one, which is a row just added. Add names
        // it "Risk_1"; renaming it to "High" later leaves the original at "Risk_1".
        if (record.originalName.isEmpty())
            record.originalName = text;
    } else if (index.column() == 1) {
        record.description = text;
    } else {
        bool ok = false;
        const double number = text.toDouble(&ok);
        // The model refuses text that is no number and negative values; the lower bound of 1.0 for
        // the multiple is set on its column's delegate.
        if (!ok || number < 0.0)
            return false;
        (index.column() == 2 ? record.riskMultiple : record.riskAddition) = number;
    }
    emit dataChanged(index, index);
    return true;
}

bool RiskTableModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (count < 1 || row < 0 || row > rowCount())
        return false;
    // Qt wants the last row inclusive: one row inserted at 4 is announced as 4 to 4. The rows may
    // change only between the begin and end calls, or attached views lose track of them.
    beginInsertRows(parent, row, row + count - 1);
    rows_.insert(rows_.begin() + row, static_cast<size_t>(count), RiskRecord{});
    endInsertRows();
    return true;
}

bool RiskTableModel::removeRows(int row, int count, const QModelIndex& parent)
{
    // Checks the range only; keeping row 0 is the task of the caller, deleteRiskStrategy().
    if (count < 1 || row < 0 || row + count > rowCount())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    rows_.erase(rows_.begin() + row, rows_.begin() + row + count);
    endRemoveRows();
    return true;
}

void RiskTableModel::reload()
{
    beginResetModel();
    rows_.clear();
    RiskListData* list = RiskListData::instance();
    for (size_t i = 0; i < list->rowCount(); ++i)
        rows_.push_back({FromStd(list->name(i)), FromStd(list->description(i)), FromStd(list->previousName(i)),
                         list->riskMultiple(i), list->riskAddition(i)});
    endResetModel();
}

void RiskTableModel::applyToModel()
{
    // Has to be taken before apply() changes the strategies, as it is the state the result is
    // compared with. OK without a real change then leaves the model unmarked.
    const QString before = StrategiesState();
    RiskListData* list = RiskListData::instance();
    list->clear();
    // "No Risk" is written from constants and the loop starts at 1, so the content of row 0 in the
    // working copy never reaches the model.
    list->addRow({kNoRisk, kNoRisk, kNoRisk, 1.0, 0.0});
    for (size_t r = 1; r < rows_.size(); ++r) {
        const RiskRecord& record = rows_[r];
        // The previous name comes second here and the description third, while RiskRecord holds
        // them the other way round; swapping them would compile, as both are strings.
        list->addRow({ToStd(record.name), ToStd(record.originalName), ToStd(record.description), record.riskMultiple,
                      record.riskAddition});
    }
    list->apply();
    // The strategies, and the names and risk adjusted costs of their users, are saved with the model.
    if (StrategiesState() != before)
        SetModelModified(true);
}

bool RiskTableModel::containsName(const QString& text) const
{
    // Original names count as taken too. After "Risk_1" is renamed to "High", a new row gets
    // "Risk_2"; a second "Risk_1" would give two rows the same previous name.
    for (const RiskRecord& record : rows_)
        if (record.name == text || record.originalName == text)
            return true;
    return false;
}

QString RiskTableModel::originalName(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    return rows_[static_cast<size_t>(index.row())].originalName;
}

// ---- RiskListDialogImpl

RiskListDialogImpl* RiskListDialogImpl::instance(QWidget* parent)
{
    // The parent matters on the first call only; later calls return the existing dialog under its
    // first parent.
    if (g_registry == nullptr)
        g_registry = new RiskListDialogImpl(parent);
    return g_registry;
}

RiskListDialogImpl* RiskListDialogImpl::existing()
{
    return g_registry;
}

RiskListDialogImpl::RiskListDialogImpl(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("RiskListDialog"));
    setWindowTitle(tr("Risk Registry"));
    setModal(true);
    setSizeGripEnabled(true);
    setMinimumSize(450, 250);

    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(
        tr("The risks available in this list can be applied to the cost of a node or an arc in the model. When a "
           "risk is applied to a node or an arc, the Risk Adjusted Cost is calculated using the formula: (Risk "
           "Multiple * Cost) + Risk Addition"),
        this);
    label->setWordWrap(true);
    layout->addWidget(label);

    model_ = new RiskTableModel(this);
    table_ = new QTableView(this);
    table_->setModel(model_);
    table_->setCornerButtonEnabled(false);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setWordWrap(false);
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    layout->addWidget(table_);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    showButton_ = new QPushButton(tr("Show Associated Nodes/Arcs..."), this);
    deleteButton_ = new QPushButton(tr("Delete"), this);
    addButton_ = new QPushButton(tr("Add"), this);
    // Push buttons in a QDialog are auto-default unless told otherwise. Switching that off here
    // and for Cancel leaves OK as the button that Return triggers.
    for (QPushButton* button : {showButton_, deleteButton_, addButton_}) {
        button->setAutoDefault(false);
        actions->addWidget(button);
    }
    showButton_->setEnabled(false);
    deleteButton_->setEnabled(false);
    layout->addLayout(actions);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    okButton_ = new QPushButton(tr("OK"), this);
    cancelButton_ = new QPushButton(tr("Cancel"), this);
    cancelButton_->setAutoDefault(false);
    bottom->addWidget(okButton_);
    bottom->addWidget(cancelButton_);
    layout->addLayout(bottom);

    const int decimals = RiskListData::instance()->displayPrecision();
    table_->setItemDelegateForColumn(0, new MaxWidthDelegate(32, this));
    table_->setItemDelegateForColumn(1, new MaxWidthDelegate(256, this));
    multipleDelegate_ = new DoubleValidatorDelegate(this);
    multipleDelegate_->setBottom(1.0);
    additionDelegate_ = new DoubleValidatorDelegate(this);
    additionDelegate_->setBottom(0.0);
    // Both delegates must exist by now, because setPrecision() dereferences them.
    setPrecision(decimals);
    table_->setItemDelegateForColumn(2, multipleDelegate_);
    table_->setItemDelegateForColumn(3, additionDelegate_);

    connect(showButton_, &QPushButton::clicked, this, &RiskListDialogImpl::showAssociatedNodesAndArcs);
    connect(deleteButton_, &QPushButton::clicked, this, &RiskListDialogImpl::deleteRiskStrategy);
    connect(addButton_, &QPushButton::clicked, this, &RiskListDialogImpl::appendNewRiskStrategy);
    connect(okButton_, &QPushButton::clicked, this, &RiskListDialogImpl::commitRiskStrategy);
    connect(cancelButton_, &QPushButton::clicked, this, &RiskListDialogImpl::cancelRiskStrategy);
    // setModel() gives the view a new selection model, so this connection has to come after it.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &RiskListDialogImpl::slotTableSelectionChanged);
    connect(model_, &RiskTableModel::validationError, this, &RiskListDialogImpl::slotValidationError);
}

RiskListDialogImpl::~RiskListDialogImpl()
{
    if (g_registry == this)
        g_registry = nullptr;
}

void RiskListDialogImpl::setPrecision(int decimals)
{
    multipleDelegate_->setDecimals(decimals);
    additionDelegate_->setDecimals(decimals);
}

void RiskListDialogImpl::ShowWidget(QWidget* widget)
{
    if (widget)
        widget->show();
}

QString RiskListDialogImpl::newRiskStrategyName() const
{
    // Takes the lowest free number: with Risk_1 and Risk_3 present the result is Risk_2. The loop
    // ends because the rows are finite.
    for (int n = 1;; ++n) {
        const QString candidate = tr("Risk") + QStringLiteral("_") + QString::number(n);
        if (!model_->containsName(candidate))
            return candidate;
    }
}

void RiskListDialogImpl::showEvent(QShowEvent* event)
{
    // Reloading at each show is what discards edits left by Cancel; it runs before the base
    // handler so that the table appears with current rows.
    model_->reload();
    table_->resizeRowsToContents();
    QDialog::showEvent(event);
}

void RiskListDialogImpl::showAssociatedNodesAndArcs()
{
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // Looks up by the original name, since nodes and arcs keep that one until OK. Success closes
    // the dialog through accept() alone, without applyToModel(), so pending edits are not written.
    if (ShowRiskAssociations(ToStd(model_->originalName(selected.first()))))
        accept();
}

void RiskListDialogImpl::deleteRiskStrategy()
{
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    const int row = selected.isEmpty() ? -1 : selected.first().row();
    // Covers both no selection (-1) and the fixed row 0.
    if (row < 1)
        return;
    model_->removeRows(row, 1);
}

void RiskListDialogImpl::appendNewRiskStrategy()
{
    const int n = model_->rowCount();
    model_->insertRows(n, 1);
    // The row must be inserted first, as setData() refuses a row beyond the end. Naming it through
    // setData() also fills its original name.
    model_->setData(model_->index(n, 0), newRiskStrategyName(), Qt::EditRole);
    model_->setData(model_->index(n, 1), QString(), Qt::EditRole);
    model_->setData(model_->index(n, 2), QStringLiteral("1.0"), Qt::EditRole);
    model_->setData(model_->index(n, 3), QStringLiteral("0.0"), Qt::EditRole);
    table_->resizeRowsToContents();
}

void RiskListDialogImpl::commitRiskStrategy()
{
    model_->applyToModel();
    // The reload at the next show resets the selection without a selectionChanged signal, so the
    // slot would not run; the buttons are switched off by hand here and in cancelRiskStrategy().
    showButton_->setEnabled(false);
    deleteButton_->setEnabled(false);
    accept();
}

void RiskListDialogImpl::cancelRiskStrategy()
{
    showButton_->setEnabled(false);
    deleteButton_->setEnabled(false);
    reject();
}

void RiskListDialogImpl::slotValidationError(const QString& text)
{
    ShowCriticalBox(this, tr("Risk Strategy Validation"), text, tr("OK"), QString(), QString(), 1);
}

void RiskListDialogImpl::slotTableSelectionChanged()
{
    showButton_->setEnabled(true);
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    deleteButton_->setEnabled(!selected.isEmpty() && selected.first().row() >= 1);
}

void OpenRiskRegistry(QWidget* parent)
{
    RunDialog(RiskListDialogImpl::instance(parent));
}

// ---- The users of a strategy

namespace {

// One visitor for both walks, so nodes and arcs land in the same set. The caller has to supply a
// non-null set before walking.
struct RiskUserCollector : NodeVisitor, ArcVisitor {
    Set* set = nullptr;
    std::string name;
    bool found = false;

    bool holds(const char* field) const
    {
        // An object without a strategy never matches. The comparison includes the terminating null
        // within 256 bytes, so "Careful" does not match "Careful 2"; longer names are equal when
        // their first 256 bytes are.
        return field && std::strncmp(field, name.c_str(), 256) == 0;
    }
    void visit(Node* node) override
    {
        auto* object = reinterpret_cast<LoadSave*>(node);
        // Only the nodes that carry risk adjusted costs are the strategy's users: a Promotion's
        // strategy prices nothing.
        if (NodeClassCarriesRiskCosts(object->classId) && holds(node->riskStrategy)) {
            AddToSet(set, object);
            found = true;
        }
    }
    void visit(Arc* arc) override
    {
        if (holds(arc->riskStrategy)) {
            AddToSet(set, reinterpret_cast<LoadSave*>(arc));
            found = true;
        }
    }
};

} // namespace

bool ShowRiskAssociations(const std::string& name)
{
    Root* root = CurrentModelRoot();
    if (root == nullptr)
        return false;
    const std::string setName = "Risk Name: " + name;
    RiskUserCollector collector;
    collector.name = name;
    // Only an earlier list of the strategy's users is replaced; a block or structural set a user
    // gave that name keeps it, and the users are not listed.
    const LinkSetBefore before = LookAtLinkSet(root, setName.c_str());
    collector.set = RemakeLinkSet(root, setName.c_str());
    if (collector.set == nullptr && IsSetNameTakenByOtherKind(root, setName.c_str())) {
        ShowMessageDialog(static_cast<QWidget*>(MainWindow()), kMessageCritical,
                          SetNameTakenText(setName.c_str()).c_str(), nullptr, nullptr, nullptr, nullptr,
                          kMessageDefaultOk, false);
        return false;
    }
    // With no set there is no walk, found stays false and the function ends with the message
    // below, so OpenSetBrowser() is reached with a set.
    if (collector.set != nullptr) {
        VisitNodes(collector, root->topGraph);
        VisitArcs(collector, root->topGraph);
    }
    // Comes before the test for users, because remaking the set may already have emptied an
    // earlier list, which is a change of the model even when nobody is found.
    MarkModelIfLinkSetChanged(root, setName.c_str(), before);
    if (!collector.found) {
        const QString shown = name == kNoRisk ? QObject::tr(kNoRisk) : FromStd(name);
        ShowMessageDialogQString(static_cast<QWidget*>(MainWindow()), kMessageCritical,
                                 QObject::tr("No associated nodes and arcs for the %1 risk.").arg(shown), nullptr,
                                 nullptr, nullptr, nullptr, kMessageDefaultOk, false);
        return false;
    }
    // Raised before the browser opens; it marks this browsing as started from the registry.
    SetWindowHooks().riskAssociationBrowsing = true;
    OpenSetBrowser(collector.set);
    return true;
}
