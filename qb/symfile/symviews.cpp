// The view records: "addview" (fields, display options, layout type), "addtoview", the hidden
// field and period records and "addmaplegendkey", with their writers.
#include "symfile/symviews.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/log.h"
#include "kernel/classfields.h"
#include "kernel/classids.h"
#include "kernel/create.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/nodeclasses.h"
#include "kernel/nodetypes.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/views.h"
#include "kernel/walkers.h"
#include "symfile/filemanager.h"
#include "symfile/symfields.h"
#include "symfile/symline.h"
#include "symfile/symlookup.h"
#include "symfile/symrecords_int.h"
#include "symfile/symroot.h"
#include "symfile/symsave.h"
#include "symfile/symwrite.h"
#include "kernel/tagtable.h"

namespace {

// Turns view lines of a command file into view objects and back. The readers find or make the view
// a line names, then set its fields, its option bits and a string of characters, one per field,
// where '1' means hidden; the writers walk the same option and field tables, so both sides must
// skip the same fields. This flag is the state carried between lines: "addview" hides the
// integration fields and raises it, and the next node record shows them again and lowers it. Lines
// therefore depend on their order: "addview" first, then its node records, then its arc record.
bool g_viewJustLoaded = false;

// One on/off display option: its bit in the view's displayOptions and the tag that carries it in
// an "addview" line. An option whose written is false is still read from a line but is left out by
// SymWriteView.
struct ViewOption {
    uint32_t bit;
    const char* tag;
    bool written;
};
// In the order the reader handles them; the writer writes them in the same order.
constexpr ViewOption kViewOptions[] = {
    {0x1, "<HideUnusedNodes>", true},         {0x2, "<HideLonelyNodes>", true},
    {0x8000, "<FatNodes>", true},             {0x4, "<CompressNodes>", true},
    {0x8, "<CompressBlockNodes>", true},      {0x10, "<HideAllArcs>", true},
    {0x20, "<HideUnusedArcs>", true},         {0x40, "<HideUnselectedArcs>", true},
    {0x80, "<HideUnselectedCommodities>", true}, {0x100, "<FatArcs>", true},
    {0x200, "<ArcInStatusBar>", true},        {0x4000, "<ArcDistanceInMiles>", true},
    {0x10000, "<ShowNodeNames>", true},       {0x400, "<UpdateAfterSolve>", true},
    {0x1000, "<SimpleFlowDirections>", true}, {0x2000, "<ShowAssociations>", true},
    {0x20000, "<ShowMapLegend>", false},      {0x40000, "<TallNodes>", true},
    {0x80000, "<ArcArrows>", true},           {0x100000, "<LayoutBlock>", true},
};
// Derived from the table, so a new option is also counted in the array of known tags that
// SymAddView builds.
constexpr int kViewOptionCount = static_cast<int>(sizeof(kViewOptions) / sizeof(kViewOptions[0]));
// The position in this array is the value kept in displayOptions2, so reordering the names would
// change the layout of views already held. The reader's loop and the writer's range check both use
// the literal 3 and must follow a change of length.
constexpr const char* kViewLayoutTypes[] = {"multiTier", "mixed", "forceDirected"};

// The link to the next view is held three base levels down and typed as a base object, hence the
// cast back.
View* NextView(View* view) { return reinterpret_cast<View*>(view->base.base.base.next); }

// Looks at the first letter only, so "True", "t" and "TRUE" all count; a missing word counts as
// false.
bool BeginsTrue(const char* word) { return word != nullptr && (word[0] == 'T' || word[0] == 't'); }
bool BeginsTrueOrYes(const char* word) {
    return word != nullptr && (word[0] == 'T' || word[0] == 't' || word[0] == 'Y' || word[0] == 'y');
}

// The word after the last occurrence of word among words 1..; null when absent or last.
const char* WordAfter(const char* word, int wordCount, char** words) {
    // Index 0 is the record's keyword, so a hit there counts as absent. The tag is marked as read
    // even when no value follows it.
    const int at = FindWordFromEnd(word, wordCount, words);
    if (at > 0) MarkWordRead(at);
    return at > 0 && at + 1 < wordCount ? words[at + 1] : nullptr;
}

bool LabelContains(const char* label, const char* word) { return label != nullptr && std::strstr(label, word) != nullptr; }

// The field table of a class, or a shared empty one when there is none, so that callers can loop
// up to count without a null test. The class id is used directly as an index: callers must rule
// out -1 first, as they do for bucket and link classes.
const FieldTable& StandardTable(int32_t classId) {
    static const FieldTable empty{nullptr, 0};
    FieldClassEntry* tables = StandardFieldTables();
    return tables != nullptr && tables[classId].table != nullptr ? *tables[classId].table : empty;
}

// The integration fields of every node class and of Arc: marked hidden (or shown) in the field tables
// and in the view's characters.
void MarkIntegrationFields(View* view, bool hidden) {
    // The hidden mark in the field tables is shared by all views, while the characters belong to
    // this view alone; both are set here so that they agree after the call.
    FieldClassEntry* tables = StandardFieldTables();
    if (tables == nullptr) return;
    for (int32_t id = 0; id < ClassCount; ++id) {
        if (id != ClassArc && !IsNodeClass(id)) continue;
        FieldTable* table = tables[id].table;
        if (table == nullptr) continue;
        // A field's character sits at the class's offset plus its row: with an offset of 40, row 3
        // is character 43. The readers, the writers and CharHidden all rely on this layout.
        const uint32_t offset = FieldFlagOffset(id);
        for (uint32_t i = 0; i < table->count; ++i) {
            if (!IsIntegrationFieldLabel(table->rows[i].label)) continue;
            table->rows[i].hidden = hidden ? 1 : 0;
            if (view->fieldVisibility != nullptr) view->fieldVisibility[offset + i] = hidden ? '1' : '0';
        }
    }
}

// The link bucket class of Process, Blender and Separator nodes; -1 for the others.
int32_t LinkBucketClass(int32_t nodeClass) {
    switch (nodeClass) {
    case ClassProcess: return ClassPALinkBkt;
    case ClassBlender: return ClassBlenderLinkBkt;
    case ClassSeparator: return ClassSeparatorLinkBkt;
    default: return -1;
    }
}

// Gives -1 both for a class without a node type entry and for an entry that names no bucket, so
// callers need the one test "bucket >= 0".
int32_t NodeBucketClass(int32_t nodeClass) {
    const NodeTypeInfo* info = FindNodeType(nodeClass);
    return info != nullptr ? info->bucketClass : -1;
}

// Despite the name of the string, '1' means hidden. A view without a string hides nothing.
bool CharHidden(const View* view, int32_t classId, uint32_t field) {
    return view->fieldVisibility != nullptr && view->fieldVisibility[FieldFlagOffset(classId) + field] == '1';
}

// True when the view shows an integration field of a node class or of Arc: the reader hides them all
// for a view that no "addhideshownodetoview" follows, so such a view needs one to read back as it is.
bool ShowsIntegrationField(const View* view) {
    if (view->fieldVisibility == nullptr) return false;
    // Index 0 stands for Arc and index n for node class n - 1, so that one loop covers both; the
    // negative class id after the last node class ends it. Arc belongs here because
    // MarkIntegrationFields hides its integration fields too, and only a node record brings them
    // back.
    for (int32_t index = 0;; ++index) {
        const int32_t classId = index == 0 ? ClassArc : GetNodeClassAt(index - 1);
        if (classId < 0) return false;
        if (classId == ClassNode) continue;
        const FieldTable& table = StandardTable(classId);
        for (uint32_t i = 0; i < table.count; ++i)
            if (IsIntegrationFieldLabel(table.rows[i].label) && !CharHidden(view, classId, i)) return true;
    }
}

// The view a hide and show record names; null with found false stops the reading, null with found
// true skips the line (no views at all).
View* FindRecordView(Root* root, int wordCount, char** words, const char* keyword, bool* goOn) {
    // Without a "<viewName>" tag and a word after it, the first word of the line is taken as the
    // name.
    const int at = FindWordFromEnd("<viewName>", wordCount, words);
    if (at > 0) MarkWordRead(at);
    const char* name = at > 0 && at + 1 < wordCount ? words[at + 1] : words[0];
    if (root->viewFirst == nullptr) {
        LogPrintf("Load the view with addview before using %s ", keyword);
        *goOn = true;
        return nullptr;
    }
    // SymAddView keeps view names trimmed, so the name has to be trimmed here as well or "Plan "
    // would not find "Plan".
    const std::string trimmed = symrec::Trimmed(name);
    View* view = FindViewByName(root, trimmed.c_str());
    *goOn = view != nullptr;
    if (view == nullptr) SymCannotFind("View", trimmed.c_str());
    return view;
}

void WriteViewHead(SaveFileManager* manager, const char* keyword, View* view) {
    SymPuts(keyword, manager);
    // A view whose name comes out empty gets the keyword alone, without a "<viewName>" tag.
    const std::string name = symrec::Quotable(view->base.name);
    if (!name.empty()) SymPrintf(manager, " <viewName> \"%s\"", name.c_str());
}

}  // namespace

// ---- Readers.

bool SymAddView(Root* root, int wordCount, char** words) {
    char name[kSymValueBufferSize];
    // Kept trimmed, as the view's other lines name it: "Plan " beside "Plan" would save as two views
    // of one name.
    const char* const viewName = symrec::RequiredName(name, wordCount, words, Tag_name);
    // A line without a usable name is dropped, and the reading goes on with the next one.
    if (viewName == nullptr) return true;
    // A second "addview" for the same name updates the view already there. Option bits whose tags
    // the line leaves out then keep their earlier values.
    View* view = FindViewByName(root, viewName);
    if (view == nullptr) view = CreateView(root, viewName);
    if (view == nullptr) return true;
    SymReadFields(view, wordCount, words, 0, SymFieldCount(view));
    // An absent tag leaves its bit alone. A tag that is present always settles it: "<FatNodes>
    // True" sets 0x8000, while "<FatNodes> False", or the tag as last word of the line, clears it.
    for (const ViewOption& option : kViewOptions) {
        const int at = FindWordFromEnd(option.tag, wordCount, words);
        if (at <= 0) continue;
        if (at + 1 < wordCount && BeginsTrue(words[at + 1])) view->displayOptions |= option.bit;
        else view->displayOptions &= ~option.bit;
    }
    // The layout name must match exactly, case included. An unknown name is reported and the
    // former layout stays.
    if (const char* layout = WordAfter("<LayoutType>", wordCount, words)) {
        bool known = false;
        for (uint32_t i = 0; i < 3; ++i)
            if (std::strcmp(layout, kViewLayoutTypes[i]) == 0) {
                view->displayOptions2 = i;
                known = true;
            }
        if (!known) SymLineMessageF(false, "Unrecognized %s view option.", "<LayoutType>");
    }
    // Written as a negated comparison so that a scale that is not a number is caught too, which
    // "scale <= 0.0" would let through. Both limits fall back to 1.0: -2 and 0 become 1.0 here,
    // 2.5 becomes 1.0 below, and 0.5 stays.
    if (!(view->scale > 0.0)) {
        view->scale = 1.0;
        SymLineMessageF(false, "%s data must be > 0.0.", "<scale>");
    }
    if (view->scale > 1.0) {
        view->scale = 1.0;
        SymLineMessageF(false, "%s data must be <= 1.0.", "<scale>");
    }
    // The option tags and "<LayoutType>" are handled above by hand, outside the fields read by
    // SymReadFields, so they are passed as known tags; without them the check would have no way to
    // tell them from misspelt ones.
    const char* extra[kViewOptionCount + 1];
    for (int i = 0; i < kViewOptionCount; ++i) extra[i] = kViewOptions[i].tag;
    extra[kViewOptionCount] = "<LayoutType>";
    CheckUnrecognizedTags(ClassView, wordCount, words, extra, kViewOptionCount + 1);
    // Raised together with hiding the integration fields: if no node record follows, they stay
    // hidden, and if one does, SymAddHideShowNodeToView first shows them again and then applies
    // what the record says.
    g_viewJustLoaded = true;
    MarkIntegrationFields(view, true);
    return true;
}

// Sets and fetches in one step, so a nested file read can start with false and later put the outer
// reader's value back.
bool SymExchangeViewJustLoaded(bool loaded) { return std::exchange(g_viewJustLoaded, loaded); }

// Adds a block to a view. Every failure is reported and only skips the line, so one missing view
// or block does not end the load.
bool SymAddToView(Root* root, char** args) {
    const std::string viewName = symrec::Trimmed(args[0]);
    const std::string element = symrec::Trimmed(args[1]);
    if (viewName.empty()) {
        SymLineMessageF(false, "%s must be specified.", "View");
        return true;
    }
    if (element.empty()) {
        SymLineMessageF(false, "%s must be specified.", "Element Name");
        return true;
    }
    View* view = FindViewByName(root, viewName.c_str());
    if (view == nullptr) {
        SymCannotFind("View", viewName.c_str());
        return true;
    }
    // A structural set wins over a block set of the same name; the block set is looked up only
    // when there is no structural one.
    Set* set = FindSetByName(root, element.c_str(), StructuralSet);
    if (set == nullptr) set = FindSetByName(root, element.c_str(), BlockSet);
    if (set == nullptr) {
        SymLineMessageF(false, "View block %s is not a structural set.", element.c_str());
        return true;
    }
    AddToSet(&view->base, reinterpret_cast<LoadSave*>(set));
    return true;
}

// Applies a record's tag and value pairs to one class. Only fields whose tag occurs in the record
// change, so several records, or several classes of one record, can be applied in turn without
// undoing each other. A negative firstField counts as 0.
void ReadHiddenFields(View* view, int32_t classId, int wordCount, char** words, int firstField) {
    const FieldTable& table = StandardTable(classId);
    if (view->fieldVisibility == nullptr) return;
    Root* root = CurrentModelRoot();
    const uint32_t offset = FieldFlagOffset(classId);
    for (uint32_t i = static_cast<uint32_t>(firstField < 0 ? 0 : firstField); i < table.count; ++i) {
        const FieldDesc& f = table.rows[i];
        // The tag is an index into SSTagNames, so it must be in range before the lookup below; tag
        // 0 marks a field without a tag in the file.
        if (f.tag == 0 || f.tag >= static_cast<uint32_t>(SS_TAG_COUNT)) continue;
        const int at = FindWordFromEnd(SSTagNames[f.tag], wordCount, words);
        if (at <= 0) continue;
        // A revenue field's flag is taken and passed over: the view keeps it as its cost twin says.
        MarkWordRead(at);
        if (LabelContains(f.label, "Revenue")) continue;
        // "True" and "yes" give '1'; any other word, or a tag at the end of the line, gives '0'.
        // For Demand's cost fields the model's showProfit then replaces this value: with
        // showProfit on, "True" still ends as '0'.
        char c = at + 1 < wordCount && BeginsTrueOrYes(words[at + 1]) ? '1' : '0';
        // ShowProfit settles only Demand's cost fields (their revenue counterparts are never written);
        // its other fields keep what the record says, as every class's do.
        if (classId == ClassDemandBkt && f.label != nullptr && std::strncmp(f.label, "Cost", 4) == 0)
            c = root != nullptr && root->showProfit != 0 ? '0' : '1';
        view->fieldVisibility[offset + i] = c;
    }
}

// Reads the hidden fields of one node class. A record covers up to three field tables: that of the
// class itself, that of its bucket class and, for Process, Blender and Separator, that of its link
// bucket. An unknown type ends the reading, while a missing one only skips the line.
bool SymAddHideShowNodeToView(Root* root, int wordCount, char** words) {
    bool goOn = true;
    View* view = FindRecordView(root, wordCount, words, "addhideshownodetoview", &goOn);
    if (view == nullptr) return goOn;
    char type[kSymValueBufferSize];
    if (GetTagValue(type, wordCount, words, Tag_type) == nullptr) {
        SymReportMissingTag("<type>");
        return true;
    }
    const int32_t classId = FindNodeClassByName(type);
    if (classId < 0) {
        SymCannotFind("<type>", type);
        return false;
    }
    // Only the first node record after an "addview" shows the integration fields. Were the flag
    // left raised, the second record, say for another class, would wipe out the integration fields
    // the first one had just hidden.
    if (g_viewJustLoaded) {
        MarkIntegrationFields(view, false);
        g_viewJustLoaded = false;
    }
    ReadHiddenFields(view, classId, wordCount, words, 0);
    const int32_t bucket = NodeBucketClass(classId);
    if (bucket >= 0) ReadHiddenFields(view, bucket, wordCount, words, 0);
    const int32_t link = LinkBucketClass(classId);
    // Starts at field 1: ViewHidesClassFields and SymWriteHideShowNodes leave out field 0 of a
    // link bucket as well, and the three must agree.
    if (link >= 0) ReadHiddenFields(view, link, wordCount, words, 1);
    CheckUnrecognizedTags(-1, wordCount, words, nullptr, 0);
    return true;
}

// Reads the hidden fields of arcs and their buckets. Unlike the node record, it neither lowers the
// just-loaded flag nor shows the integration fields, so Arc's integration fields depend on a node
// record having come first.
bool SymAddHideShowArcToView(Root* root, int wordCount, char** words) {
    bool goOn = true;
    View* view = FindRecordView(root, wordCount, words, "addhideshowarctoview", &goOn);
    if (view == nullptr) return goOn;
    FieldTable* table = StandardFieldTables() != nullptr ? StandardFieldTables()[ClassArc].table : nullptr;
    if (table != nullptr) {
        const uint32_t offset = FieldFlagOffset(ClassArc);
        for (uint32_t i = 0; i < table->count; ++i) {
            const char* label = table->rows[i].label;
            // Compares only the start of the label, so a longer label that begins with "From Id"
            // matches too. These identifying fields are shown first, and the record can then hide
            // them again by name.
            if (label == nullptr || (std::strncmp(label, "Commodity Id", 12) != 0 && std::strncmp(label, "From Id", 7) != 0 &&
                                     std::strncmp(label, "To Id", 5) != 0))
                continue;
            table->rows[i].hidden = 0;
            if (view->fieldVisibility != nullptr) view->fieldVisibility[offset + i] = '0';
        }
    }
    ReadHiddenFields(view, ClassArc, wordCount, words, 0);
    ReadHiddenFields(view, ClassArcBkt, wordCount, words, 0);
    CheckUnrecognizedTags(-1, wordCount, words, nullptr, 0);
    return true;
}

// Sets whether a view ignores one period. A missing or unknown period, or one the view has no
// entry for, leaves everything as it was and skips the line.
bool SymAddHideShowPeriodToView(Root* root, int wordCount, char** words) {
    bool goOn = true;
    View* view = FindRecordView(root, wordCount, words, "addhideshowperiodtoview", &goOn);
    if (view == nullptr) return goOn;
    const bool lastView = std::strcmp(view->base.name, LastViewName) == 0;
    const char* periodName = WordAfter("<period>", wordCount, words);
    if (periodName == nullptr) return true;
    const Period* period = FindPeriodByExactName(root, periodName);
    PSkeleton* entry = nullptr;
    for (PSkeleton* s = view->skeletonFirst; s != nullptr && entry == nullptr && period != nullptr;
         s = reinterpret_cast<PSkeleton*>(s->base.next))
        if (s->period == period) entry = s;
    if (entry == nullptr) return true;
    // Without an "<ignore>" value the period is shown, since a missing word does not count as
    // true.
    const bool hidden = BeginsTrueOrYes(WordAfter("<ignore>", wordCount, words));
    entry->ignore = hidden ? 1 : 0;
    // The last view also stands for the model's own display, so here the period itself is changed
    // along with the view's entry.
    if (lastView) entry->period->ignore = hidden ? 1 : 0;
    CheckUnrecognizedTags(-1, wordCount, words, nullptr, 0);
    return true;
}

bool SymAddMapLegendKey(Root* root, int wordCount, char** words) {
    auto* key = CreateObjectAs<MapLegendKey>(ClassMapLegendKey);
    if (key == nullptr) return true;
    // The key is filled before it is linked, because the comparison with the held keys needs its
    // fields. Until PushBackLink it belongs to this function, which is why a duplicate has to be
    // deleted here.
    SymReadFields(key, wordCount, words, 0, SymFieldCount(key));
    // The user-settings file carries every key again, and the settings import follows every load: a
    // key the legend holds already is that key, not a second one.
    const auto same = [](const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; };
    // Two keys are the same when symbol, description and node color all agree; a null text equals
    // an empty one.
    for (MapLegendKey* held = root->legendFirst; held != nullptr; held = reinterpret_cast<MapLegendKey*>(held->base.next))
        if (held->mapSymbol == key->mapSymbol && same(held->description, key->description) &&
            same(held->mapNodeColor, key->mapNodeColor)) {
            LSDeleteObj(LSTable(), key, nullptr);
            CheckUnrecognizedTags(ClassMapLegendKey, wordCount, words, nullptr, 0);
            return true;
        }
    PushBackLink(reinterpret_cast<LoadSave**>(&root->legendFirst), reinterpret_cast<LoadSave**>(&root->legendLast),
                 reinterpret_cast<LoadSave*>(key));
    CheckUnrecognizedTags(ClassMapLegendKey, wordCount, words, nullptr, 0);
    return true;
}

// ---- Writers.

void SymWriteView(SaveFileManager* manager, View* view) {
    SymPuts("addview", manager);
    SymWriteFields(manager, view, 0, SymFieldCount(view), false);
    // The block-context view holds the display as the save found it, which a load makes the root's.
    const bool lastView = view->base.name != nullptr && std::strcmp(view->base.name, LastViewName) == 0;
    const uint32_t flags = lastView ? SymModelDisplayOptions(CurrentModelRoot(), view->displayOptions) : view->displayOptions;
    for (const ViewOption& option : kViewOptions)
        if (option.written)
            SymPrintf(manager, " %s %s", option.tag, (flags & option.bit) != 0 ? "True" : "False");
    // Guards the array index: a stored value of 3 or more is written as "multiTier".
    const uint32_t layout = view->displayOptions2 < 3 ? view->displayOptions2 : 0;
    SymPrintf(manager, " <LayoutType> %s\n", kViewLayoutTypes[layout]);
    SymSaveProgressStep();
    // Takes deleted members out before the walk below collects the names to write.
    PurgeDeletedMembers(&view->base);
    Root* root = CurrentModelRoot();
    // In name order: the member order follows the order the blocks were made in, which the file
    // itself changes (blocks are written by name), so a load and save would reorder the lines.
    std::vector<std::string> names;
    // The lambda captures nothing, so the name list reaches it through the context argument c.
    // Members other than sets are passed over, as SymAddToView can only look up sets.
    ForEachSetMember(root != nullptr ? root->topGraph : nullptr, &view->base, [](void* c, void* member) {
        if (static_cast<LoadSave*>(member)->classId != ClassSet) return 0;
        static_cast<std::vector<std::string>*>(c)->push_back(symrec::Quotable(static_cast<Set*>(member)->name));
        return 0;
    }, &names);
    std::sort(names.begin(), names.end());
    const std::string viewName = symrec::Quotable(view->base.name);
    for (const std::string& name : names) SymPrintf(manager, "addtoview \"%s\" \"%s\"\n", viewName.c_str(), name.c_str());
    manager->endGroup();
}

// Decides whether a record is needed for a class by looking at the class's own fields, its
// bucket's and its link bucket's, and stops at the first hidden one that counts.
bool ViewHidesClassFields(int32_t classId, View* view) {
    if (view == nullptr || view->fieldVisibility == nullptr) return false;
    const FieldTable& own = StandardTable(classId);
    const bool node = classId != ClassArc;
    for (uint32_t i = 0; i < own.count; ++i) {
        if (!CharHidden(view, classId, i)) continue;
        const uint32_t tag = own.rows[i].tag;
        // A class without a currency or risk strategy may still carry '1' for that field.
        // SymWriteHiddenFields drops the same fields, so counting them here would produce a record
        // with nothing in it.
        if (node && tag == Tag_currency && ClassLacksCurrency(classId)) continue;
        if (node && tag == Tag_riskStrategy && ClassLacksRiskStrategy(classId)) continue;
        return true;
    }
    const int32_t bucket = node ? NodeBucketClass(classId) : ClassArcBkt;
    if (bucket >= 0) {
        const FieldTable& rows = StandardTable(bucket);
        // Where a bucket has cost fields, a hidden revenue field is no reason for a record:
        // revenue flags are neither written nor taken over on reading.
        const bool skipRevenue = BucketClassHasCostFields(bucket);
        for (uint32_t i = 0; i < rows.count; ++i) {
            if (!CharHidden(view, bucket, i)) continue;
            if (skipRevenue && LabelContains(rows.rows[i].label, "Revenue")) continue;
            return true;
        }
    }
    const int32_t link = node ? LinkBucketClass(classId) : -1;
    if (link >= 0) {
        const FieldTable& rows = StandardTable(link);
        for (uint32_t i = 1; i < rows.count; ++i)
            if (CharHidden(view, link, i)) return true;
    }
    return false;
}

// Writes only the hidden fields, each as "True"; shown ones are left out, as the reader leaves
// fields without a tag unchanged. The skipped fields must stay in step with ReadHiddenFields and
// ViewHidesClassFields.
void SymWriteHiddenFields(SaveFileManager* manager, View* view, int32_t classId, int firstField) {
    const FieldTable& table = StandardTable(classId);
    for (uint32_t i = static_cast<uint32_t>(firstField < 0 ? 0 : firstField); i < table.count; ++i) {
        if (!CharHidden(view, classId, i)) continue;
        const FieldDesc& f = table.rows[i];
        if (f.tag == 0 || f.tag >= static_cast<uint32_t>(SS_TAG_COUNT)) continue;
        if (f.tag == Tag_riskStrategy && ClassLacksRiskStrategy(classId)) continue;
        if (f.tag == Tag_currency && ClassLacksCurrency(classId)) continue;
        if (LabelContains(f.label, "Revenue")) continue;
        SymPrintf(manager, " %s True", SSTagNames[f.tag]);
    }
}

void SymWriteHideShowNodes(SaveFileManager* manager, View* view) {
    int32_t firstClass = -1;
    bool written = false;
    for (int32_t index = 0;; ++index) {
        const int32_t classId = GetNodeClassAt(index);
        if (classId < 0) break;
        // Kept for the record after the loop, which needs a valid type although it hides nothing.
        if (classId != ClassNode && firstClass < 0) firstClass = classId;
        if (classId == ClassNode || !ViewHidesClassFields(classId, view)) continue;
        written = true;
        WriteViewHead(manager, "addhideshownodetoview", view);
        const std::string type = symrec::Quotable(LSTable()[classId].name);
        SymPrintf(manager, " <type> \"%s\"", type.c_str());
        SymWriteHiddenFields(manager, view, classId, 0);
        const int32_t bucket = NodeBucketClass(classId);
        if (bucket >= 0) SymWriteHiddenFields(manager, view, bucket, 0);
        const int32_t link = LinkBucketClass(classId);
        if (link >= 0) SymWriteHiddenFields(manager, view, link, 1);
        SymPutc('\n', manager);
        SymSaveProgressStep();
    }
    // A record that hides nothing: without any, the reader would hide the integration fields shown.
    if (!written && firstClass >= 0 && ShowsIntegrationField(view)) {
        WriteViewHead(manager, "addhideshownodetoview", view);
        const std::string type = symrec::Quotable(LSTable()[firstClass].name);
        SymPrintf(manager, " <type> \"%s\"\n", type.c_str());
        SymSaveProgressStep();
    }
}

void SymWriteHideShowArcs(SaveFileManager* manager, View* view) {
    if (!ViewHidesClassFields(ClassArc, view)) return;
    WriteViewHead(manager, "addhideshowarctoview", view);
    SymWriteHiddenFields(manager, view, ClassArc, 0);
    SymWriteHiddenFields(manager, view, ClassArcBkt, 0);
    SymPutc('\n', manager);
    SymSaveProgressStep();
}

void SymWriteHideShowPeriods(SaveFileManager* manager, View* view) {
    for (PSkeleton* s = view->skeletonFirst; s != nullptr; s = reinterpret_cast<PSkeleton*>(s->base.next)) {
        if (s->period == nullptr) continue;
        // A view made at the load takes the model's ignored periods as hidden: a period the view
        // shows although the model ignores it is written as shown, else the reload would hide it.
        const bool shownAgainstModel = s->ignore == 0 && s->period->ignore != 0;
        // Entries that are shown and whose period the model does not ignore need no line. Hidden
        // entries are written with "True", and entries shown against the model with "False".
        if (s->ignore == 0 && !shownAgainstModel) continue;
        WriteViewHead(manager, "addhideshowperiodtoview", view);
        const std::string period = symrec::Quotable(s->period->name);
        if (!period.empty()) SymPrintf(manager, " <period> \"%s\"", period.c_str());
        SymPuts(shownAgainstModel ? " <ignore> False\n" : " <ignore> True\n", manager);
        SymSaveProgressStep();
    }
}

void SymWriteViews(SaveFileManager* manager, Root* root) {
    for (View* view = root->viewFirst; view != nullptr; view = NextView(view)) {
        SymWriteView(manager, view);
        // Also for a view that shows an integration field: without records the reader hides them.
        if (view->fieldVisibility != nullptr &&
            (std::strchr(view->fieldVisibility, '1') != nullptr || ShowsIntegrationField(view))) {
            // Node records must come before the arc record: the first node record read shows all
            // integration fields, Arc's among them, and would undo those an earlier arc record had
            // hidden.
            SymWriteHideShowNodes(manager, view);
            SymWriteHideShowArcs(manager, view);
        }
        // The hidden periods whatever the fields: a view hiding only periods keeps them too.
        SymWriteHideShowPeriods(manager, view);
        manager->endGroup();
    }
}

void SymWriteMapLegendKeys(SaveFileManager* manager, Root* root) {
    for (MapLegendKey* key = root->legendFirst; key != nullptr; key = reinterpret_cast<MapLegendKey*>(key->base.next)) {
        SymPuts("addmaplegendkey", manager);
        WriteBucketStat(manager, key);
        SymWriteFields(manager, key, 0, SymFieldCount(key), false);
        SymPutc('\n', manager);
        SymSaveProgressStep();
    }
    manager->endGroup();
}

void SymWriteLastViewLine(SaveFileManager* manager) {
    SymPrintf(manager, "addview <name> \"%s\" <x> 0 <y> 0 <scale> 1.0", LastViewName);
    // Writes the first 15 options of the table, up to "<SimpleFlowDirections>", whatever their
    // written mark. Inserting or moving an option among them changes this fixed line.
    for (int i = 0; i < 15; ++i) SymPrintf(manager, " %s False", kViewOptions[i].tag);
    SymPutc('\n', manager);
}
