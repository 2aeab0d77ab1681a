// The pattern records of report queries in command files: match and label records of a node's or
// arc's own class (read and written under the match or the text variant of the field tables) and
// the eight extension slots spread over the output, match and label records.
#include "symfile/symmatchrecords.h"

#include <cstring>
#include <string>
#include <vector>

#include "console/graphmode.h"
#include "console/log.h"
#include "kernel/arcs.h"
#include "kernel/fieldvariants.h"
#include "kernel/ls.h"
#include "kernel/matchrecords.h"
#include "kernel/naming.h"
#include "kernel/nodeclasses.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "kernel/walkers.h"
#include "symfile/filemanager.h"
#include "symfile/symfields.h"
#include "symfile/symline.h"
#include "symfile/symlookup.h"
#include "symfile/symrecords_int.h"
#include "symfile/symwrite.h"
#include "kernel/tagtable.h"

namespace {


// Null comes back in three cases: a null record, a class for which GetBucketList finds no list,
// and a list that is still empty. Callers therefore test the result before touching bucket fields.
Bucket* FirstBucketOf(LoadSave* record) {
    BucketList list{};
    return record != nullptr && GetBucketList(record, &list) ? *list.first : nullptr;
}

// The field-list variant of a record kind for a scope; the previous one comes back afterwards.
struct VariantScope {
    // The kind must stay in force for the whole life of a new record. The handlers declare the
    // scope before creating the record, so creation, field reading and deletion on an early return
    // all run under the same variant, and the destructor restores the former one on every path.
    explicit VariantScope(int32_t kind) {
        PushFieldList();
        UseFieldList(kind);
    }
    ~VariantScope() { PopFieldList(); }
};

// Reads the record's fields, then its first bucket's; false when the bucket refused a value.
bool ReadRecordFields(LoadSave* record, int wordCount, char** words) {
    SymReadFields(record, wordCount, words, 0, SymFieldCount(record));
    if (Bucket* b = FirstBucketOf(record)) {
        // A refusal is recognised by the line's message count rising while the bucket is read. The
        // count is taken after the record's own fields, so messages about those do not make the
        // result false. A record without a bucket always succeeds.
        const int64_t before = SymLineMessageCount();
        SymReadFields(b, wordCount, words, 0, SymFieldCount(b));
        if (SymLineMessageCount() != before) return false;
    }
    return true;
}

// The slot owns its text. The old text is freed before the new one is copied, so value must not
// point into the slot's present text. A null value leaves the slot null, which clears a name the
// line does not give.
void SetOwnedName(char** slot, const char* value) {
    LSFreeString(*slot);
    *slot = value != nullptr ? LSCopyString(value) : nullptr;
}

// The record's own string field of the tag, when its class has one of type String.
void SetTaggedString(LoadSave* record, uint32_t tag, const char* value) {
    const FieldTable& table = ClassFieldTable(record->classId);
    for (uint32_t i = 0; i < table.count; ++i) {
        const FieldDesc& f = table.rows[i];
        // Rows with a negative position have no place in the record and are passed over. The loop
        // does not stop at the first match, and a class without a fitting row is left unchanged.
        if (f.tag != tag || f.position < 0 || f.type != FieldType::String) continue;
        char** slot = reinterpret_cast<char**>(reinterpret_cast<char*>(record) + f.position);
        SetOwnedName(slot, value);
    }
}

// Builds a complete record of the node's class from the line and attaches it only at the end, so a
// line that fails earlier leaves the node as it was. Every path returns true, failures included;
// what went wrong is told only through line messages.
bool AddMatchOrLabelToNode(Root* root, int wordCount, char** words, bool label) {
    if (!InReportMode()) {
        SymLineMessage("Ignoring match/label node.", false);
        return true;
    }
    char value[kSymValueBufferSize];
    if (GetTagValue(value, wordCount, words, Tag_node) == nullptr) {
        SymReportMissingTag(SSTagNames[Tag_node]);
        return true;
    }
    TrimSpaces(value);
    Node* node = FindNodeByKey(value, nullptr);
    if (node == nullptr) {
        SymCannotFind(SSTagNames[Tag_node], value);
        return true;
    }
    VariantScope variant(label ? FieldListText : FieldListMatch);
    LoadSave* record = CreateMatchChangeRecord(node->base.base.base.classId);
    if (record == nullptr) {
        SymLineMessage("Could not create match/label node.", false);
        return true;
    }
    // Symbol and map position values of a label line that hold a match keyword are copied here as
    // texts, because the value buffer is overwritten by each later GetTagValue. They are stored as
    // label extensions once the record is attached. With no hook registered the list stays empty.
    std::vector<std::string> kept;
    if (label && SymMatchRecordHooks().containsMatchKeyword != nullptr) {
        for (uint32_t tag : {Tag_symbol, Tag_mapx, Tag_mapy})
            if (GetTagValue(value, wordCount, words, tag) != nullptr && SymMatchRecordHooks().containsMatchKeyword(value))
                kept.emplace_back(value);
    }
    // The record was created with the node's own class id, so it is laid out as a Node and its
    // name can be reached through that type.
    auto* recordNode = reinterpret_cast<Node*>(record);
    SetOwnedName(&recordNode->name, GetTagValue(value, wordCount, words, Tag_name));
    SetTaggedString(record, Tag_commodity, GetTagValue(value, wordCount, words, Tag_commodity));
    const int32_t kind = label ? FieldListText : FieldListMatch;
    // A record refused here belongs to nobody yet, so it must be deleted, and with the same kind
    // it was created under.
    if (!ReadRecordFields(record, wordCount, words)) {
        DeleteMatchChangeRecord(record, kind);
        return true;
    }
    // The first record of a node stays: a second line of the same sort is read in full, then
    // dropped. A record made by EnsureObjRecords counts as existing too, so record lines have to
    // come before the extension lines of the same node.
    LoadSave* existing = label ? GetObjLabelRecord(root, node) : GetObjMatchRecord(root, node);
    if (existing != nullptr) {
        SymLineMessage("Unable to overwrite match/label object for graph node.", false);
        DeleteMatchChangeRecord(record, kind);
        return true;
    }
    // From here on the model holds the record, and this function no longer deletes it.
    if (label) SetObjLabelRecord(root, node, record); else SetObjMatchRecord(root, node, record);
    static const char* const kNodeTag[] = {"<node>"};
    // "<node>" names the target and is no field of the record, so it is handed over as a tag to
    // accept. The check stands before the extension loop because SymAddNodeExtension clears the
    // read marks.
    CheckUnrecognizedTags(record->classId, wordCount, words, kNodeTag, 1);
    // The extension line finds the node the way this line did: under its key, the integration id
    // when it has one.
    std::string key = NodeIndexKey(node) != nullptr ? NodeIndexKey(node) : "";
    // Each kept text becomes an extension line of five words: the keyword and two tag/value pairs.
    // The label record must already be attached, or the extension handler would create an empty
    // one in its place. With keywords in both symbol and mapy and all slots free, the two texts
    // land in slots 0 and 1.
    for (std::string& text : kept) {
        char* ext[5] = {const_cast<char*>("addnodeextension"), const_cast<char*>("<node>"), key.data(),
                        const_cast<char*>("<labelExt>"), text.data()};
        SymAddNodeExtension(root, 5, ext);
    }
    return true;
}

// Follows the same steps as the node handler, with the arc looked up by name in the top graph;
// without a top graph the arc is reported as not found. Keyword values are not turned into
// extensions here.
bool AddMatchOrLabelToArc(Root* root, int wordCount, char** words, bool label) {
    if (!InReportMode()) {
        SymLineMessage("Match/label arc are ignored.", false);
        return true;
    }
    char value[kSymValueBufferSize];
    if (GetTagValue(value, wordCount, words, Tag_arc) == nullptr) {
        SymReportMissingTag(SSTagNames[Tag_arc]);
        return true;
    }
    Arc* arc = root->topGraph != nullptr ? FindArcByName(root->topGraph, value) : nullptr;
    if (arc == nullptr) {
        SymCannotFind(SSTagNames[Tag_arc], value);
        return true;
    }
    VariantScope variant(label ? FieldListText : FieldListMatch);
    const int32_t kind = label ? FieldListText : FieldListMatch;
    LoadSave* record = CreateMatchChangeRecord(ClassArc);
    if (record == nullptr) {
        SymLineMessage("Could not create match/label arc object.", false);
        return true;
    }
    auto* recordArc = reinterpret_cast<Arc*>(record);
    SetOwnedName(&recordArc->name, GetTagValue(value, wordCount, words, Tag_name));
    // The ends and the commodity are stored as plain texts in the record, not resolved to objects.
    // A tag missing from the line sets its field to null.
    for (uint32_t tag : {Tag_from, Tag_to, Tag_commodity})
        SetTaggedString(record, tag, GetTagValue(value, wordCount, words, tag));
    if (!ReadRecordFields(record, wordCount, words)) {
        DeleteMatchChangeRecord(record, kind);
        return true;
    }
    // As for nodes, a record the arc already has is kept and the new one is deleted.
    LoadSave* existing = label ? GetObjLabelRecord(root, arc) : GetObjMatchRecord(root, arc);
    if (existing != nullptr) {
        SymLineMessage("Unable to overwrite match/label object for arc.", false);
        DeleteMatchChangeRecord(record, kind);
        return true;
    }
    if (label) SetObjLabelRecord(root, arc, record); else SetObjMatchRecord(root, arc, record);
    static const char* const kArcTag[] = {"<arc>"};
    CheckUnrecognizedTags(ClassArc, wordCount, words, kArcTag, 1);
    return true;
}

// Stores up to three texts of one line, for the output, match and label records, in the first slot
// that is free in all three. Also called from the label handler with a line built in memory.
bool AddExtension(Root* root, int wordCount, char** words, bool node) {
    if (!InReportMode()) {
        SymLineMessage(node ? "Node extension is ignored." : "Ignoring arc extension.", false);
        return true;
    }
    const uint32_t objectTag = node ? Tag_node : Tag_arc;
    char value[kSymValueBufferSize];
    // The tag check at the end asks IsWordRead by position. When the label handler calls in, marks
    // left from its own line would otherwise pass for marks on this one.
    ClearReadMarks();
    if (GetTagValue(value, wordCount, words, objectTag) == nullptr) {
        SymReportMissingTag(SSTagNames[objectTag]);
        return true;
    }
    TrimSpaces(value);
    void* object = nullptr;
    if (node)
        object = FindNodeByKey(value, nullptr);
    else if (root->topGraph != nullptr)
        object = FindArcByName(root->topGraph, value);
    if (object == nullptr) {
        SymCannotFind(SSTagNames[objectTag], value);
        return true;
    }
    // Creates the missing records and their arrays first; a text whose array is null is skipped
    // below.
    EnsureObjRecords(root, object);
    char** arrays[3] = {GetRecordExtensions(root, GetObjOutputRecord(root, object)),
                        GetRecordExtensions(root, GetObjMatchRecord(root, object)),
                        GetRecordExtensions(root, GetObjLabelRecord(root, object))};
    // A slot counts as taken when any of the three arrays has text there, which keeps the texts of
    // one line together. If slot 0 holds only a label text, a line with only a "<tagExt>" goes to
    // slot 1.
    int slot = -1;
    for (int i = 0; i < kRecordExtensionCount && slot < 0; ++i) {
        bool empty = true;
        for (char** a : arrays)
            if (a != nullptr && a[i] != nullptr && a[i][0] != 0) empty = false;
        if (empty) slot = i;
    }
    const uint32_t tags[3] = {Tag_tagExt, Tag_patternExt, Tag_labelExt};
    if (slot < 0) {
        // Eight slots are all an object has: a ninth line is refused rather than overwriting one.
        SymLineMessage("No free extension slot: the extension is ignored.", false);
    } else {
        for (int k = 0; k < 3; ++k) {
            if (arrays[k] == nullptr || GetTagValue(value, wordCount, words, tags[k]) == nullptr) continue;
            LSFreeString(arrays[k][slot]);
            arrays[k][slot] = LSCopyString(value);
        }
    }
    // Tags stand at odd positions with their values after them, so five words give the pairs at 1
    // and 3. A last tag without a value is not looked at.
    for (int i = 1; i + 1 < wordCount; i += 2) {
        if (IsWordRead(i)) continue;
        SymLineMessageF(false, "Tag %s is not recognized.", words[i]);
    }
    // A value that starts like a tag often means a value was left out and the next tag moved into
    // its place. It is only logged; the texts stored above stay.
    for (int i = 2; i < wordCount; i += 2)
        if (words[i][0] == '<') LogPrintf("Data \"%s\" has suspicious format.", words[i]);
    return true;
}

int EnsureCallback(void* context, void* object) {
    // A pattern arc's records are found by the arc's name when the file is read back, so an arc
    // without one gets a name here, as one drawn or taken from a selection in Report mode does.
    if (static_cast<LoadSave*>(object)->classId == ClassArc) {
        auto* arc = static_cast<Arc*>(object);
        // An empty name counts as none, since WriteRecordLine leaves out the tag for it and the
        // reader then reports a missing "<arc>".
        if (arc->name == nullptr || arc->name[0] == 0) {
            LSFreeString(arc->name);
            arc->name = MakeUniqueName("Unnamed_Arc");
        }
    }
    EnsureObjRecords(static_cast<Root*>(context), object);
    return 0;
}

// Passed through the void* context of both walks; it lives on the stack of SymWriteMatchRecords
// and is valid only during that call.
struct WriteState {
    SaveFileManager* manager;
    Root* root;
    bool patternSave;
};

void WriteRecordLine(SaveFileManager* manager, const char* keyword, const char* tag, const char* name,
                     LoadSave* record, int32_t kind) {
    if (record == nullptr) return;
    // The field list must be the one the reader uses for this keyword, match or text, so that the
    // fields written are those it looks for.
    VariantScope variant(kind);
    SymPuts(keyword, manager);
    if (name != nullptr && name[0] != 0) {
        const std::string quoted = symrec::Quotable(name);
        SymPutTagValue(manager, tag, quoted.c_str(), true);
    }
    WriteBucketStat(manager, record);
    SymWriteFields(manager, record, 0, SymFieldCount(record), false);
    // The first bucket's fields go on the same line after the record's own, the counterpart of
    // ReadRecordFields. Later buckets are not written.
    if (Bucket* b = FirstBucketOf(record)) {
        WriteBucketStat(manager, b);
        SymWriteFields(manager, b, 0, SymFieldCount(b), false);
    }
    SymPutc('\n', manager);
    manager->endGroup();
}

int WriteNodeRecords(void* context, void* object) {
    auto* s = static_cast<WriteState*>(context);
    auto* node = static_cast<Node*>(object);
    // The reader finds the node under its key (integration id, else name), so that is what is written.
    const char* key = NodeIndexKey(node);
    WriteRecordLine(s->manager, "addmatchtonode", "<node>", key, GetObjMatchRecord(s->root, node), FieldListMatch);
    WriteRecordLine(s->manager, "addlabeltonode", "<node>", key, GetObjLabelRecord(s->root, node), FieldListText);
    // Extension lines follow both record lines. Read first, they would create the match and label
    // records, and the record lines would then be refused as overwriting them.
    if (s->patternSave) SymWriteExtensions(s->manager, s->root, node);
    return 0;
}

int WriteArcRecords(void* context, void* object) {
    auto* s = static_cast<WriteState*>(context);
    auto* arc = static_cast<Arc*>(object);
    WriteRecordLine(s->manager, "addmatchtoarc", "<arc>", arc->name, GetObjMatchRecord(s->root, arc), FieldListMatch);
    WriteRecordLine(s->manager, "addlabeltoarc", "<arc>", arc->name, GetObjLabelRecord(s->root, arc), FieldListText);
    if (s->patternSave) SymWriteExtensions(s->manager, s->root, arc);
    return 0;
}

}  // namespace

// One instance, made on the first call, so the hook can be registered during static initialization
// whatever the order. The reference is writable: the registering code sets the member directly.
SymMatchRecordServiceHooks& SymMatchRecordHooks() {
    static SymMatchRecordServiceHooks hooks;
    return hooks;
}

bool SymAddMatchToNode(Root* root, int wordCount, char** words) { return AddMatchOrLabelToNode(root, wordCount, words, false); }
bool SymAddLabelToNode(Root* root, int wordCount, char** words) { return AddMatchOrLabelToNode(root, wordCount, words, true); }
bool SymAddMatchToArc(Root* root, int wordCount, char** words) { return AddMatchOrLabelToArc(root, wordCount, words, false); }
bool SymAddLabelToArc(Root* root, int wordCount, char** words) { return AddMatchOrLabelToArc(root, wordCount, words, true); }
bool SymAddNodeExtension(Root* root, int wordCount, char** words) { return AddExtension(root, wordCount, words, true); }
bool SymAddArcExtension(Root* root, int wordCount, char** words) { return AddExtension(root, wordCount, words, false); }

void EnsureObjRecords(Root* root, void* object) {
    if (object == nullptr) return;
    // Existing records are kept, so repeated calls are harmless to data already read. A record
    // that could not be had is skipped, and its extension array with it.
    LoadSave* records[3] = {GetOrCreateObjOutputRecord(root, object), GetOrCreateObjMatchRecord(root, object),
                            GetOrCreateObjLabelRecord(root, object)};
    for (LoadSave* r : records)
        if (r != nullptr) GetOrCreateRecordExtensions(root, r);
}

// Has to run after the file's record lines: the records it creates would make the handlers refuse
// any match or label line that follows.
void CreateReportRecords(Root* root) {
    if (root == nullptr || root->topGraph == nullptr) return;
    ForEachNodeAndArc(root->topGraph, EnsureCallback, root);
}

void SymWriteExtensions(SaveFileManager* manager, Root* root, void* object) {
    if (object == nullptr) return;
    const bool node = static_cast<LoadSave*>(object)->classId != ClassArc;
    // Looks the records up without creating them, so saving adds nothing to the model.
    char** arrays[3] = {GetRecordExtensions(root, GetObjOutputRecord(root, object)),
                        GetRecordExtensions(root, GetObjMatchRecord(root, object)),
                        GetRecordExtensions(root, GetObjLabelRecord(root, object))};
    const char* name = node ? NodeIndexKey(static_cast<Node*>(object)) : static_cast<Arc*>(object)->name;
    static const char* const kTags[3] = {"<tagExt>", "<patternExt>", "<labelExt>"};
    // The slot number is not written. Texts in slots 0 and 3 give two lines, which a reload into
    // an empty object puts in slots 0 and 1; the order is kept and the gap closes.
    for (int i = 0; i < kRecordExtensionCount; ++i) {
        bool any = false;
        for (char** a : arrays)
            if (a != nullptr && a[i] != nullptr && a[i][0] != 0) any = true;
        if (!any) continue;
        SymPuts(node ? "addnodeextension" : "addarcextension", manager);
        if (name != nullptr && name[0] != 0) {
            const std::string quoted = symrec::Quotable(name);
            SymPutTagValue(manager, node ? "<node>" : "<arc>", quoted.c_str(), true);
        }
        for (int k = 0; k < 3; ++k) {
            // Empty texts get no tag, so a line carries between one and three of them.
            if (arrays[k] == nullptr || arrays[k][i] == nullptr || arrays[k][i][0] == 0) continue;
            const std::string quoted = symrec::Quotable(arrays[k][i]);
            SymPutTagValue(manager, kTags[k], quoted.c_str(), true);
        }
        SymPutc('\n', manager);
    }
}

// Writes only records that exist, all nodes before the arcs, and does nothing without a top graph.
void SymWriteMatchRecords(SaveFileManager* manager, Root* root, bool patternSave) {
    if (root == nullptr || root->topGraph == nullptr) return;
    WriteState state{manager, root, patternSave};
    LogPrintf("SymSave: write Node match info");
    ForEachNode(root->topGraph, WriteNodeRecords, &state);
    LogPrintf("SymSave: write arc match info");
    ForEachArc(root->topGraph, WriteArcRecords, &state);
}
