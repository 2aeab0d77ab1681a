// The commodity list data and the GUI's commodity deletion.
#include "groups/commoditylist.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cstring>
#include <vector>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/messages.h"
#include "console/searchmask.h"
#include "groups/commoditygroups.h"
#include "kernel/attach.h"
#include "kernel/classids.h"
#include "kernel/commodities.h"
#include "kernel/create.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/notify.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "kernel/replicate.h"
#include "kernel/subgraph.h"
#include "kernel/uom.h"
#include "kernel/walkers.h"
#include "symfile/symlookup.h"

namespace {

QString ListTr(const char* text) { return QCoreApplication::translate("QObject", text); }

// Only this exact text counts as unfiltered. A different pattern goes through the mask and fills
// rows_, even one that happens to match everything. The three fields line up with the text
// commodityLabel builds.
const QString kNoFilter = QStringLiteral("* : * : *");
const QString kSeparator = QStringLiteral(" : ");

// Shared by every user of the class: the walk position, the sort order and the last rename.
Commodity* g_position = nullptr;
// Index in rows_ of the row nextRecord hands out next; used only while a filter is set. The end of
// a walk is shown by a null g_position, not by this index.
int g_rowIndex = 0;
QString g_sortColumn;
bool g_ascending = true;
// The pair last given to renameCommodityReferences, recorded even when that call then finds
// nothing to rename.
QString g_oldName;
QString g_newName;

QString Q(const char* text) { return text != nullptr ? QString::fromUtf8(text) : QString(); }
QByteArray U(const QString& text) { return text.toUtf8(); }

Commodity* NextCommodity(Commodity* c) { return reinterpret_cast<Commodity*>(c->base.base.next); }

// Byte order of two UTF-8 texts, a missing text counting as empty.
int CompareBytes(const char* a, const char* b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a != nullptr ? a : "");
    const auto* y = reinterpret_cast<const unsigned char*>(b != nullptr ? b : "");
    // strcmp orders by unsigned byte value, not by locale: "Z" (0x5A) comes before "a" (0x61), and
    // a name starting with an accented letter (0xC3 and up in UTF-8) comes after "z".
    return std::strcmp(reinterpret_cast<const char*>(x), reinterpret_cast<const char*>(y));
}

// The sort column is identified by its translated heading, so g_sortColumn must hold the text
// ListTr gives in the current language. For another column the result is 0 for every pair, and the
// stable sort then leaves the order as it was.
int CompareRows(Commodity* a, Commodity* b) {
    int result = 0;
    if (g_sortColumn == ListTr("Name")) {
        result = CompareBytes(a->name, b->name);
        if (result == 0) result = CompareBytes(a->commodityId, b->commodityId);
    } else if (g_sortColumn == ListTr("Description")) {
        result = CompareBytes(a->description, b->description);
        if (result == 0) result = CompareBytes(a->name, b->name);
    } else if (g_sortColumn == ListTr("Family")) {
        result = CompareBytes(a->family, b->family);
        if (result == 0) result = CompareBytes(a->name, b->name);
    }
    // Descending order negates the tie-break too: two rows of one family then run from the higher
    // name to the lower.
    return g_ascending ? result : -result;
}

void SortList(QList<Commodity*>& list) {
    std::stable_sort(list.begin(), list.end(), [](Commodity* a, Commodity* b) { return CompareRows(a, b) < 0; });
}

bool Reserved(Commodity* c) { return IsReservedCommodityName(c->name); }

void SetCommodityDisplayFilter(Root* root) {
    // Both bits are added to the options already set, so the other display options survive.
    root->displayOptions |= 2u | 128u;
    if (CommodityListHooks().applyCommodityFilter) CommodityListHooks().applyCommodityFilter();
}

}  // namespace

CommodityListServiceHooks& CommodityListHooks() {
    // Built on the first call, so hooks can be set from other static initialisers whatever order
    // those run in.
    static CommodityListServiceHooks hooks;
    return hooks;
}

CommodityListData::CommodityListData() : filter_(kNoFilter) {
    // The heading is translated here rather than in the global's initialiser, which would run
    // before a translator could be installed. A column that is already set is kept.
    if (g_sortColumn.isNull()) g_sortColumn = ListTr("Name");
}

CommodityListData* CommodityListData::instance() {
    static CommodityListData* data = new CommodityListData();
    return data;
}

QString CommodityListData::lastOldName() { return g_oldName; }
QString CommodityListData::lastNewName() { return g_newName; }

bool CommodityListData::isCommodityFree(const QString& name, const QString& id) {
    return findCommodityObject(name, id) == nullptr;
}

Commodity* CommodityListData::findCommodityObject(const QString& name, const QString& id) {
    const QByteArray n = U(name), i = U(id);
    // An empty id goes in as null, meaning "no id", so that the commodity is looked up by its
    // name. Both byte arrays must stay alive during the call, since only their pointers are
    // passed.
    return FindCommodityIn(CurrentModelRoot(), n.constData(), i.isEmpty() ? nullptr : i.constData());
}

// Walks the whole chain instead of using the index, so it also finds a commodity that has an id.
// Names may be shared; the first one in chain order wins. The comparison is exact, including case.
Commodity* CommodityListData::findCommodityByName(const QString& name) {
    Root* root = CurrentModelRoot();
    if (root == nullptr || name.isEmpty()) return nullptr;
    const QByteArray n = U(name);
    for (Commodity* c = root->commodityFirst; c != nullptr; c = NextCommodity(c))
        if (c->name != nullptr && n == c->name) return c;
    return nullptr;
}

QString CommodityListData::commodityLabel(Commodity* commodity) {
    // Building a label writes to the model: a missing description or family becomes an empty text.
    // The label keeps both separators in any case, so COAL with no description and family Fuel
    // gives "COAL :  : Fuel" and a three-field mask still lines up.
    if (commodity->description == nullptr) LSSetString(&commodity->description, "");
    if (commodity->family == nullptr) LSSetString(&commodity->family, "");
    return Q(commodity->name) + kSeparator + Q(commodity->description) + kSeparator + Q(commodity->family);
}

int CommodityListData::commodityCount() {
    if (filter_ != kNoFilter) return static_cast<int>(rows_.size());
    Root* root = CurrentModelRoot();
    if (root == nullptr) return 0;
    // In report mode the model's commodities count only while the report query has a root. The
    // zero returned here also makes rebuild leave the list empty.
    if (GraphModeManager::instance()->mode == kGraphModeReport &&
        !(CommodityListHooks().reportQueryHasRoot && CommodityListHooks().reportQueryHasRoot()))
        return 0;
    int count = 0;
    for (Commodity* c = root->commodityFirst; c != nullptr; c = NextCommodity(c))
        if (!Reserved(c)) ++count;
    return count;
}

// Returns the list to its unfiltered state, sorted by name. The filter must be reset before
// rebuild, because both commodityCount and the record walk choose their source by it. The sort
// direction is kept.
void CommodityListData::refresh() {
    g_position = nullptr;
    g_rowIndex = 0;
    g_sortColumn = ListTr("Name");
    filter_ = kNoFilter;
    rows_.clear();
    rebuild();
}

// False means the rows were not rebuilt: the pattern was already in force, or its mask did not
// compile.
bool CommodityListData::setFilter(const QString& pattern) {
    if (pattern == filter_) return false;
    filter_ = pattern;
    if (pattern != kNoFilter) {
        rows_.clear();
        const QRegularExpression re = CompileSearchMask(U(pattern).constData());
        if (!re.isValid()) return false;
        if (Root* root = CurrentModelRoot()) {
            for (Commodity* c = root->commodityFirst; c != nullptr; c = NextCommodity(c)) {
                // Reserved commodities are left out before matching, so rows_.size() can serve
                // directly as the filtered count.
                if (Reserved(c)) continue;
                // The mask is matched against the whole label, not the name alone. A commodity
                // that fails also loses its selected flag, so the selection does not keep one the
                // filter hides.
                if (SearchMaskMatches(re, U(commodityLabel(c)).constData()))
                    rows_.append(CommodityRecord{Q(c->name), Q(c->name), Q(c->description), Q(c->family),
                                                 Q(c->commodityId), c});
                else
                    c->base.flags &= ~static_cast<uint32_t>(ObjFlagSelected);
            }
        }
    }
    g_position = nullptr;
    g_rowIndex = 0;
    rebuild();
    return true;
}

void CommodityListData::fillCurrent(Commodity* c) {
    // The name is stored twice, as the current and the original name; updateCommodity detects a
    // rename by comparing the two.
    current_ = CommodityRecord{Q(c->name), Q(c->name), Q(c->description), Q(c->family), Q(c->commodityId), c};
}

// Starts the walk over the model chain, or over rows_ when a filter is set. With nothing to walk,
// current_ keeps its former content, so the end must be judged by g_position and not by the
// returned record.
const CommodityRecord& CommodityListData::firstRecord() {
    if (filter_ == kNoFilter) {
        Root* root = CurrentModelRoot();
        g_position = root != nullptr ? root->commodityFirst : nullptr;
        if (g_position != nullptr) fillCurrent(g_position);
    } else {
        g_rowIndex = 1;
        if (!rows_.isEmpty()) {
            current_ = rows_[0];
            g_position = current_.commodity;
        } else {
            g_position = nullptr;
        }
    }
    return current_;
}

const CommodityRecord& CommodityListData::nextRecord() {
    if (filter_ == kNoFilter) {
        if (g_position != nullptr) g_position = NextCommodity(g_position);
        if (g_position != nullptr) fillCurrent(g_position);
    } else if (g_rowIndex < rows_.size()) {
        // With three rows, firstRecord gives row 0 and sets the index to 1; the next two calls
        // give rows 1 and 2. The call after that finds index 3 equal to the size and ends the walk
        // with a null position.
        current_ = rows_[g_rowIndex++];
        g_position = current_.commodity;
    } else {
        g_position = nullptr;
    }
    return current_;
}

// Uses the shared walk position, so calling it in the middle of another walk ends that walk. The
// reserved test is needed for the unfiltered walk, which runs over the whole model chain.
void CommodityListData::rebuild() {
    commodities_.clear();
    if (commodityCount() > 0) {
        firstRecord();
        while (g_position != nullptr) {
            if (!Reserved(g_position)) commodities_.append(g_position);
            nextRecord();
        }
    }
    SortList(commodities_);
}

Commodity* CommodityListData::rowAt(int row) const {
    return row >= 0 && row < commodities_.size() ? commodities_[row] : nullptr;
}

QString CommodityListData::text(int row, int column) {
    Commodity* c = rowAt(row);
    if (c == nullptr) return QString();
    switch (column) {
    case 0: return Q(c->name);
    case 1: return Q(c->description);
    case 2: return Q(c->family);
    case 4: return Q(c->commodityId);
    // Column 3, like an unknown column, shows the unit button. uomButtonText calls back into this
    // method, but only for columns 4 and 0, which have their own cases, so the recursion stops
    // there.
    default: return uomButtonText(row);
    }
}

QString CommodityListData::uomButtonText(int row) {
    const QString id = text(row, 4);
    const QString name = text(row, 0);
    Commodity* c = findCommodityObject(name, id);
    if (c != nullptr) {
        const UOMConversionTable* table = UOMManager::instance()->conversionTable(c);
        // A table still based on "Default_UOM" is treated like no table at all, and the button
        // offers to add one.
        if (table != nullptr && table->baseUom() != "Default_UOM") return ListTr("Edit...");
    }
    return ListTr("Add...");
}

// The column must be a translated heading, as CompareRows expects. Column and direction also apply
// to later rebuilds, until refresh sets the column back to the name.
void CommodityListData::sort(const QString& column, bool ascending) {
    g_sortColumn = column;
    g_ascending = ascending;
    SortList(commodities_);
}

bool CommodityListData::selectCommodity(const QString& name, const QString& id) {
    Root* root = CurrentModelRoot();
    if (root == nullptr) return true;
    const QByteArray n = U(name), i = U(id);
    for (Commodity* c = root->commodityFirst; c != nullptr; c = NextCommodity(c)) {
        // One pass both sets and clears the flag, so an earlier selection is dropped even when
        // nothing matches.
        if (CommodityMatches(c, n.constData(), i.constData())) c->base.flags |= ObjFlagSelected;
        else c->base.flags &= ~static_cast<uint32_t>(ObjFlagSelected);
    }
    SetCommodityDisplayFilter(root);
    return true;
}

bool CommodityListData::selectCommodities(const QStringList& texts) {
    Root* root = CurrentModelRoot();
    if (root == nullptr) return false;
    // Everything is deselected first, because the loop over the texts only adds to the selection.
    // The result is true when at least one text was found.
    for (Commodity* c = root->commodityFirst; c != nullptr; c = NextCommodity(c))
        c->base.flags &= ~static_cast<uint32_t>(ObjFlagSelected);
    bool found = false;
    for (const QString& t : texts) {
        const QByteArray key = U(t);
        if (Commodity* c = FindCommodityIn(root, key.constData(), nullptr)) {
            c->base.flags |= ObjFlagSelected;
            found = true;
        }
    }
    SetCommodityDisplayFilter(root);
    return found;
}

bool CommodityListData::createCommodity(const CommodityRecord& record) {
    Root* root = CurrentModelRoot();
    if (root == nullptr || !isCommodityFree(record.name, record.id)) return false;
    auto* c = CreateObjectAs<Commodity>(ClassCommodity);
    // The name and id are set before AddCommodity because the index files a commodity under its
    // id, or under its name when it has none.
    LSSetString(&c->name, U(record.name).constData());
    LSSetString(&c->commodityId, U(record.id).constData());
    LSSetString(&c->description, U(record.description).constData());
    LSSetString(&c->family, U(record.family).constData());
    AddCommodity(root, c);
    return addCommodity(c);
}

// Announces the commodity and appends it to the visible list, but does not link it into the model.
// It goes to the end whatever the sort order or filter; the next rebuild puts it in place.
bool CommodityListData::addCommodity(Commodity* commodity) {
    NotifyObjChanged(commodity, 2, nullptr);
    SetDocumentModified(true);
    commodities_.append(commodity);
    return true;
}

// Only the name and id come from the copy record. Description, family and unit conversions are
// read from the source commodity in the model, so edits to those fields in either record have no
// effect.
bool CommodityListData::duplicateCommodity(const CommodityRecord& source, const CommodityRecord& copy) {
    Root* root = CurrentModelRoot();
    if (root == nullptr || !isCommodityFree(copy.name, copy.id)) return false;
    Commodity* from = findCommodityObject(source.name, source.id);
    if (from == nullptr) return false;
    auto* c = CreateObjectAs<Commodity>(ClassCommodity);
    LSSetString(&c->name, U(copy.name).constData());
    LSSetString(&c->commodityId, U(copy.id).constData());
    LSSetString(&c->description, from->description != nullptr ? from->description : "");
    LSSetString(&c->family, from->family != nullptr ? from->family : "");
    AddCommodity(root, c);
    // The conversions are copied before the notification, so handlers can already find them for
    // the new commodity.
    if (const UOMConversionTable* table = UOMManager::instance()->conversionTable(from))
        UOMManager::instance()->setCommodityConversions(c, *table);
    NotifyObjChanged(c, 2, nullptr);
    SetDocumentModified(true);
    UpdateCommodityUom(root, c, from);
    commodities_.append(c);
    return true;
}

bool CommodityListData::updateCommodity(const CommodityRecord& record, bool testOnly) {
    Commodity* c = record.commodity;
    const bool rename = record.name != record.originalName;
    if (c == nullptr) {
        if (testOnly) return findCommodityObject(record.name, record.id) == nullptr;
        if (rename) {
            if (findCommodityByName(record.name) != nullptr) return false;
            // During a rename the model still holds the old name, so a record without a commodity
            // pointer must be resolved by originalName. The new name is refused first if some
            // commodity already bears it.
            c = findCommodityByName(record.originalName);
        } else {
            c = findCommodityObject(record.name, record.id);
        }
        if (c == nullptr) return false;
    }
    if (rename) {
        const QByteArray name = U(record.name), id = U(record.id);
        // A refused rename changes nothing else: the groups, the unit usages and the handlers only
        // follow a rename that happened.
        if (!RenameCommodity(c, name.constData(), id.isEmpty() ? nullptr : id.constData())) return false;
        // Group entries hold their own copy of the name, so they must be renamed along with the
        // commodity or they would no longer match it.
        CommodityGroupManager::instance()->renameCommodityInGroups(record.originalName, record.name, record.id);
        NotifyObjChanged(c, 1, c->name);
        SetDocumentModified(true);
    }
    // Description and family are written and announced on every update, changed or not, and each
    // notification carries the text just stored.
    LSSetString(&c->description, U(record.description).constData());
    NotifyObjChanged(c, 1, c->description);
    LSSetString(&c->family, U(record.family).constData());
    NotifyObjChanged(c, 1, c->family);
    SetDocumentModified(true);
    return true;
}

bool CommodityListData::deleteCommodity(Commodity* commodity) {
    if (commodity == nullptr) return false;
    // A list filled from another root (a report file read beside the model) must not delete through
    // the current one: the commodity would be freed while its own root still lists it.
    bool inCurrent = false;
    // Only addresses are compared here; the commodity itself is not read until it has been found
    // in the current model's chain.
    if (Root* root = CurrentModelRoot())
        for (Commodity* c = root->commodityFirst; c != nullptr && !inCurrent; c = NextCommodity(c)) inCurrent = c == commodity;
    if (!inCurrent) {
        refresh();
        return false;
    }
    // A reserved commodity is refused before anything else changes: its group entries stay.
    if (IsReservedCommodity(commodity)) return DeleteCommodityUI(CurrentModelRoot(), commodity);
    const QString name = Q(commodity->name), id = Q(commodity->commodityId);
    // Handlers are told, queries closed and group entries removed while the commodity still
    // exists; its name must still be readable for the notification.
    NotifyObjChanged(commodity, 8, commodity->name);
    CloseAllQueries();
    CommodityGroupManager::instance()->removeCommodityFromAllGroups(name, id);
    const bool deleted = DeleteCommodityUI(CurrentModelRoot(), commodity);
    if (CommodityListHooks().refreshSetBrowser) CommodityListHooks().refreshSetBrowser();
    SetDocumentModified(true);
    if (!deleted) return false;
    // Compares pointer values only, so it can run after the object is gone.
    commodities_.removeAll(commodity);
    return true;
}

bool CommodityListData::renameCommodity(const QString& oldName, const QString& newName, const QString& id) {
    // Renaming to the same name changes nothing and succeeds only if the commodity exists.
    if (oldName == newName) return !isCommodityFree(newName, id);
    // A commodity without a name is saved without one, and the next load drops it with its arcs.
    if (newName.trimmed().isEmpty()) return false;
    // The new name must be free among the other commodities: the index alone would miss a
    // commodity filed under its id, and under a non-empty id it finds the renamed commodity itself.
    Commodity* c = findCommodityObject(oldName, id);
    if (id.isEmpty() && !isCommodityFree(newName, QString())) return false;
    // Example: OIL with id C7 is filed under C7, so renaming COAL to OIL passes the index test
    // above and is refused by this scan over names.
    if (Commodity* other = findCommodityByName(newName); other != nullptr && other != c) return false;
    if (c == nullptr) return false;
    const QByteArray name = U(newName), key = U(id);
    if (!RenameCommodity(c, name.constData(), key.isEmpty() ? nullptr : key.constData())) return false;
    CommodityGroupManager::instance()->renameCommodityInGroups(oldName, newName, id);
    NotifyObjChanged(c, 1, c->name);
    SetDocumentModified(true);
    return true;
}

// Renames nodes, not the commodity itself. A node is picked by the text of its name, and every
// occurrence is replaced: with COAL changed to GAS, MINE_COAL_COAL2 becomes MINE_GAS_GAS2. Case
// must match.
void CommodityListData::renameCommodityReferences(const QString& oldName, const QString& newName) {
    g_oldName = oldName;
    g_newName = newName;
    if (oldName == newName) return;
    Root* root = CurrentModelRoot();
    if (root == nullptr || root->topGraph == nullptr || oldName.isEmpty()) return;
    // The walk collects first: a renamed node must not be renamed again when it is met later.
    std::vector<Node*> nodes;
    // The lambda captures nothing, so it converts to a plain function pointer; the vector reaches
    // it through the context argument.
    ForEachNode(root->topGraph, [](void* context, void* object) {
        static_cast<std::vector<Node*>*>(context)->push_back(static_cast<Node*>(object));
        return 0;
    }, &nodes);
    const QByteArray from = U(oldName);
    for (Node* node : nodes) {
        if (node->name == nullptr || std::strstr(node->name, from.constData()) == nullptr) continue;
        QString renamed = Q(node->name);
        renamed.replace(oldName, newName, Qt::CaseSensitive);
        RenameNode(node, U(renamed).constData());
        if (CommodityListHooks().nodeRenamed) CommodityListHooks().nodeRenamed();
    }
}

// Removes the commodity from the model only; group entries and the list's own rows are handled by
// deleteCommodity. Without a display there is no message and no redraw, but the deletion and the
// refusal work the same.
bool DeleteCommodityUI(Root* root, Commodity* commodity) {
    GDisplayWidget* display = CurrentDisplay();
    if (root == nullptr || commodity == nullptr) return false;
    if (IsReservedCommodity(commodity)) {
        if (display != nullptr)
            ShowMessageDialogQString(nullptr, 3, ListTr("Cannot delete reserved commodity."), nullptr, nullptr, nullptr,
                                     nullptr, 0, false);
        return false;
    }
    // The commodity pointer must not be used after this call.
    DeleteCommodity(root, commodity);
    // Node geometry is refreshed before the display is marked damaged, so the redraw uses the new
    // shapes. Only the top graph's own node chain is walked.
    if (display != nullptr && root->topGraph != nullptr) {
        if (BlockHooks().refreshNodeGeometry)
            for (Node* n = root->topGraph->firstNode; n != nullptr; n = reinterpret_cast<Node*>(n->base.base.next))
                BlockHooks().refreshNodeGeometry(display, n);
        if (BlockHooks().damageAll) BlockHooks().damageAll(display);
        if (BlockHooks().updateDamage) BlockHooks().updateDamage();
    }
    UpdateAllQueryFuncStrings();
    SetDocumentModified(true);
    return true;
}

// Each lambda fetches the instance when it is called, so registering does not yet create the list
// data or translate its default sort column.
void RegisterCommodityListHooks() {
    AttachHooks().commodityCreated = [](Commodity* commodity) { CommodityListData::instance()->addCommodity(commodity); };
    ConsoleHooks().refreshCommodityList = [] { CommodityListData::instance()->refresh(); };
}
