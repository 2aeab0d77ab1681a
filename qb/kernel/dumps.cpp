// The console's object printers, the tree dump (LSTDump), the graph check (CheckGraph) and the
// field visibility file reader and writer.
#include "kernel/dumps.h"

#include <QtGlobal>

#include <cstdint>
#include <cstring>

#include "console/shell.h"
#include "kernel/bounds.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/objhash.h"
#include "kernel/sets.h"
#include "kernel/tagtable.h"

namespace {

// Prints model objects for the console, walks a graph to exercise its lists, and saves and
// restores which fields are hidden. The listing printers write to ConsoleOut and DumpObj picks
// among them by class. LSTDump sets up the shared g_dump state and the object hash, then DumpOne
// recurses through object members while DumpFields prints the field rows. The visibility writer
// and reader use the same class and tag names, so what one writes the other can find again.
unsigned long long Address(const void* p) { return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)); }
const char* OrNull(const char* s) { return s ? s : "NULL"; }
// Gives "none" without a class table, for an id outside 0 to ClassCount - 1, and for a class
// without a name, so callers can print any id. The visibility file also uses this text as its
// class word.
const char* ClassNameOf(int32_t id) {
    SysDesc* t = LSTable();
    if (t && id >= 0 && id < ClassCount && t[id].name) return t[id].name;
    return "none";
}

void Rule(FILE* out) { std::fprintf(out, "\n----------------------------------\n"); }

const char* SetKindName(int32_t kind) {
    switch (kind) {
    case LinkSet: return "LinkSet";
    case StructuralSet: return "StructuralSet";
    case BlockSet: return "BlockSet";
    case MaskSet: return "MaskSet";
    case TypeSet: return "TypeSet";
    case SetKindDeleted: return "Deleted";
    default: return "Unknown";
    }
}

// Arcs are ruled out by name, so DumpObj can ask for a node before it asks for an arc without
// printing an arc as a node.
bool IsNodeObject(const LoadSave* o) { return ObjIsA(o, ClassNode) && !ObjIsA(o, ClassArc); }

// A bucket holds no period of its own here; its position in the list is used instead. With two
// buckets before it k is 2, and two steps from firstPeriod lead to the third period. The result is
// empty, never null, without a model, with too few periods or for an unnamed period.
const char* PeriodNameOf(const Bucket* b) {
    Root* root = CurrentModelRoot();
    if (!root) return "";
    int32_t k = 0;
    for (const LoadSave* p = b->base.base.prev; p; p = reinterpret_cast<const Link*>(p)->prev) ++k;
    const Period* period = root->firstPeriod;
    for (; period && k > 0; --k) period = reinterpret_cast<const Period*>(period->base.base.base.next);
    return period && period->name ? period->name : "";
}

// ---- LSTDump state (one dump at a time, like the pointer hash it uses).

struct DumpState {
    // DumpOne reads the class description of each object from here, so it must not be null;
    // LSTDump checks that.
    SysDesc* table = nullptr;
    // May be null: the dump then shows members only, without field rows.
    FieldClassEntry* fields = nullptr;
    FILE* out = nullptr;
    LSTDumpFilter filter = nullptr;
    // DumpOne raises the level before it prints, so starting at -1 puts the first object at level
    // 0 without indent.
    int level = -1;
} g_dump;

void Indent() {
    for (int i = 0; i < g_dump.level; ++i) std::fputs("   ", g_dump.out);
}

// Prints one line per row of the class's field table, and nothing for a class without one. Stored
// rows are read straight from the record, computed rows through their getter.
void DumpFields(void* object) {
    FILE* out = g_dump.out;
    const int32_t id = static_cast<LoadSave*>(object)->classId;
    const FieldTable* table = g_dump.fields ? g_dump.fields[id].table : nullptr;
    if (!table) return;
    for (uint32_t i = 0; i < table->count; ++i) {
        const FieldDesc& d = table->rows[i];
        // A negative position is replaced by 0 to keep the pointer inside the record; computed
        // rows do not read through it.
        const char* at = static_cast<const char*>(object) + (d.position >= 0 ? d.position : 0);
        // The readers are lambdas so that only the one fitting the row's type touches the bytes.
        // Reading eight bytes at the place of a one-byte flag could run past the record.
        auto u8 = [&] { return *reinterpret_cast<const uint8_t*>(at); };
        auto i32 = [&] { return *reinterpret_cast<const int32_t*>(at); };
        auto f64 = [&] { return *reinterpret_cast<const double*>(at); };
        auto str = [&] { return OrNull(*reinterpret_cast<char* const*>(at)); };
        // A computed row without a computation of its own is left out (its getter aborts).
        const bool computed = d.type == FieldType::FuncString || d.type == FieldType::FuncDouble;
        if (computed && (!d.getter || d.getter == FieldGetterPending)) continue;
        // Types the switch has no case for are sorted out here, BooleanIgnore and the other Ignore
        // types among them. The switch can therefore use its default for Multi alone.
        if (d.type != FieldType::Boolean && d.type != FieldType::YesNo && d.type != FieldType::OnOff &&
            d.type != FieldType::Integer && d.type != FieldType::PosInteger && d.type != FieldType::Double &&
            d.type != FieldType::PosDouble && d.type != FieldType::String && !computed &&
            d.type != FieldType::NestedString && d.type != FieldType::Multi) {
            std::fprintf(out, "Browse: Warning: unknown edit field_type.\n");
            continue;
        }
        Indent();
        // Getters receive the object and the row they are called for in the cell; its other
        // members stay zero.
        QueryCell cell{};
        cell.cellObject = object;
        cell.field = &d;
        switch (d.type) {
        case FieldType::Boolean: std::fprintf(out, "SETBoolean: %s: %s\n", d.label, u8() ? "True" : "False"); break;
        case FieldType::YesNo: std::fprintf(out, "SETYesNo: %s: %s\n", d.label, u8() ? "Yes" : "No"); break;
        case FieldType::OnOff: std::fprintf(out, "SETOnOff: %s: %s\n", d.label, u8() ? "On" : "Off"); break;
        case FieldType::Integer: std::fprintf(out, "SETInteger: %s: %d\n", d.label, i32()); break;
        case FieldType::PosInteger: std::fprintf(out, "SETPosInteger: %s: %d\n", d.label, i32()); break;
        case FieldType::Double: std::fprintf(out, "SETDouble: %s: %s\n", d.label, FormatBoundValue(f64())); break;
        case FieldType::PosDouble:
            std::fprintf(out, "SETPosDouble: %s: %s\n", d.label, FormatBoundValue(f64()));
            break;
        case FieldType::String: std::fprintf(out, "SETString: %s: %s\n", d.label, str()); break;
        case FieldType::FuncString: {
            // The getter returns the address of a string pointer, so a null at either level is
            // printed as NULL.
            auto* text = static_cast<char* const*>(d.getter(object, &cell));
            std::fprintf(out, "SETFuncString: %s: %s\n", d.label, OrNull(text ? *text : nullptr));
            break;
        }
        case FieldType::FuncDouble: {
            // The result is read at once, so a FuncDouble getter must return a valid address.
            double v = *static_cast<const double*>(d.getter(object, &cell));
            std::fprintf(out, "SETFuncDouble: %s: %s\n", d.label, FormatBoundValue(v));
            break;
        }
        // The printed words do not follow the type names: NestedString appears as SETMulti, and
        // Multi as SETEnum with its number.
        case FieldType::NestedString: std::fprintf(out, "SETMulti: %s: %s\n", d.label, str()); break;
        default: std::fprintf(out, "SETEnum: %s: %d\n", d.label, i32()); break;  // Multi
        }
    }
}

// Prints one object and then goes into the objects it points to, depth first. An object the filter
// rejects is not entered either, so whatever can be reached only through it is missing from the
// dump.
void DumpOne(void* object) {
    if (ObjHashFindSlot(object) >= 0) return;
    // Entered before the filter and before the descent: pointers that lead back, such as a child's
    // link to its owner, then end at the test above instead of recursing without end. A rejected
    // object is also not asked about again.
    ObjHashInsert(object, object);
    LoadSave* o = static_cast<LoadSave*>(object);
    if (g_dump.filter && !g_dump.filter(o)) return;
    FILE* out = g_dump.out;
    // Raised only after the early returns, so these need no matching decrement.
    ++g_dump.level;
    std::fputc('\n', out);
    Indent();
    std::fprintf(out, "obj=0x%llx level=%d\n", Address(object), g_dump.level);
    Indent();
    std::fprintf(out, "type=(%d,%s)\n", o->classId, ClassNameOf(o->classId));
    DumpFields(object);
    const LSClassDesc* desc = g_dump.table[o->classId].desc;
    // Member 0 is passed over here and in the descent below.
    for (uint32_t i = 1; desc && i < desc->memberCount; ++i) {
        const LSMemberDesc& m = desc->members[i];
        void* target = *LSMemberSlot(object, m.position);
        Indent();
        switch (m.kind) {
        case LSKindString: std::fprintf(out, "LSTString=\"%s\"\n", OrNull(static_cast<char*>(target))); break;
        case LSKindObject:
            if (target) {
                int32_t tid = static_cast<LoadSave*>(target)->classId;
                std::fprintf(out, "LSTObj= 0x%llx (%d,%s)\n", Address(target), tid, ClassNameOf(tid));
            } else {
                std::fprintf(out, "LSTObj= NULL\n");
            }
            break;
        // Only the element count, read from its own place in the record, and the address are
        // shown; the elements are not followed.
        case LSKindArray: {
            int32_t count = *reinterpret_cast<const int32_t*>(static_cast<const char*>(object) + m.countPosition);
            std::fprintf(out, "LSTArray numelements= %d\n", count);
            Indent();
            Indent();
            if (target)
                std::fprintf(out, "LSTArray array= 0x%llx\n", Address(target));
            else
                std::fprintf(out, "LSTArray array= NULL\n");
            break;
        }
        default: std::fputc('\n', out); break;
        }
    }
    // A separate pass, so that the object's own members stand together before the output of any
    // child begins.
    for (uint32_t i = 1; desc && i < desc->memberCount; ++i) {
        const LSMemberDesc& m = desc->members[i];
        if (m.kind != LSKindObject) continue;
        if (void* target = *LSMemberSlot(object, m.position)) DumpOne(target);
    }
    --g_dump.level;
}

// Decides only whether ObjCheck writes its debug message; an object of another class still passes
// through the list checks.
bool IsCheckedClass(int32_t id) {
    switch (id) {
    case ClassElement: case ClassNode: case ClassBlock: case ClassAttachLink: case ClassBALink: case ClassQuery:
    case ClassArc: case ClassPALink: case ClassBlenderLink: case ClassCALink: case ClassSeparatorLink:
        return true;
    default:
        return false;
    }
}

// The check follows each list to its end; a damaged chain shows up as a crash under a debugger.
int ListLength(LoadSave* first) {
    int n = 0;
    for (LoadSave* p = first; p; p = reinterpret_cast<Link*>(p)->next) ++n;
    return n;
}

// Tokens of one visibility line: up to three words separated by blanks, tabs and line ends.
int SplitTokens(char* line, char* tokens[3]) {
    // strtok cuts the line in place and the tokens point into it, so they are valid only until the
    // next line is read. Words after the third are ignored.
    int n = 0;
    for (char* p = std::strtok(line, " \t\r\n"); p && n < 3; p = std::strtok(nullptr, " \t\r\n")) tokens[n++] = p;
    return n;
}

// Marks each row of the class whose tag name matches exactly; an unknown tag changes nothing. The
// tag's range is tested before it is used as an index into SSTagNames. classId is not tested, so
// callers must keep it below ClassCount.
void SetHidden(int32_t classId, const char* tag, uint8_t hidden) {
    FieldClassEntry* tables = StandardFieldTables();
    if (!tables || !tables[classId].table) return;
    FieldTable& t = *tables[classId].table;
    for (uint32_t i = 0; i < t.count; ++i)
        if (t.rows[i].tag != 0 && t.rows[i].tag < static_cast<uint32_t>(SS_TAG_COUNT) &&
            std::strcmp(SSTagNames[t.rows[i].tag], tag) == 0)
            t.rows[i].hidden = hidden;
}

}  // namespace

int ListNode(void*, void* node) {
    FILE* out = ConsoleOut();
    Rule(out);
    std::fprintf(out, "node = 0x%llx\n", Address(node));
    std::fprintf(out, "szName = %s\n", OrNull(static_cast<Node*>(node)->name));
    return 0;
}

int ListArc(void*, void* arc) {
    FILE* out = ConsoleOut();
    Rule(out);
    std::fprintf(out, "arc = 0x%llx\n", Address(arc));
    std::fprintf(out, "szName = %s\n", OrNull(static_cast<Arc*>(arc)->name));
    return 0;
}

int ListSet(void*, void* set) {
    FILE* out = ConsoleOut();
    Rule(out);
    auto* s = static_cast<Set*>(set);
    std::fprintf(out, "set = 0x%llx\n", Address(set));
    std::fprintf(out, "szName = %s\n", OrNull(s->name));
    std::fprintf(out, "type = %s\n", SetKindName(s->kind));
    return 0;
}

int ListAttach(void*, void* attach) {
    FILE* out = ConsoleOut();
    Rule(out);
    std::fprintf(out, "attach = 0x%llx\n", Address(attach));
    std::fprintf(out, "in = %s\n", static_cast<Attach*>(attach)->direction == 1 ? "True" : "False");
    return 0;
}

// Nodes, arcs and sets go to their own printers. A bucket is described by its owner and period,
// and one whose owner is null or neither node nor arc is reported as unknown.
int DumpObj(void* context, void* object) {
    auto* o = static_cast<LoadSave*>(object);
    if (IsNodeObject(o)) return ListNode(context, object);
    if (ObjIsA(o, ClassArc)) return ListArc(context, object);
    if (ObjIsA(o, ClassSet)) return ListSet(context, object);
    FILE* out = ConsoleOut();
    if (ObjIsA(o, ClassBucket)) {
        auto* b = static_cast<Bucket*>(object);
        LoadSave* owner = b->owner;
        if (owner && IsNodeObject(owner)) {
            std::fprintf(out, "DumpObj: node=%s bucket=%s\n", OrNull(reinterpret_cast<Node*>(owner)->name),
                         PeriodNameOf(b));
        } else if (owner && ObjIsA(owner, ClassArc)) {
            auto* a = reinterpret_cast<Arc*>(owner);
            // An arc may lack a link, the link a node, or the node a name; each case prints NULL.
            auto nodeName = [](AttachLink* l) { return l && l->node ? OrNull(l->node->name) : "NULL"; };
            std::fprintf(out, "DumpObj: arc=%s (from=%s to=%s commodity=%s) bucket in \"%s\"\n", a->name ? a->name : "",
                         nodeName(a->fromLink), nodeName(a->toLink), a->commodity ? OrNull(a->commodity->name) : "NULL",
                         PeriodNameOf(b));
        } else {
            std::fprintf(out, "DumpObj: unknown bucket in \"%s\"\n", PeriodNameOf(b));
        }
        return 0;
    }
    std::fprintf(out, "DumpObj: unknown element type\n");
    return 0;
}

void LSTDump(SysDesc* table, FieldClassEntry* fieldTables, void* object, FILE* stream, LSTDumpFilter filter) {
    if (!object || !stream || !table) return;
    // The hash is one table shared with duplication, so a dump must not start while a copy still
    // needs its entries. The reset also forgets objects seen by an earlier dump, which would
    // otherwise be skipped.
    ObjHashReset(512);
    g_dump = DumpState{table, fieldTables, stream, filter, -1};
    DumpOne(object);
    g_dump.level = -1;
}

// The lengths are thrown away because following the lists is the check itself. Nodes, arcs, and
// attach links whose class has a first-bucket method have lists to follow; other objects pass
// straight through.
int ObjCheck(LoadSave* object) {
    if (!IsCheckedClass(object->classId)) qDebug("Unhandled enum value in ObjCheck() in Dump.c");
    Root* root = CurrentModelRoot();
    LoadSave* periods = root ? reinterpret_cast<LoadSave*>(root->firstPeriod) : nullptr;
    if (IsNodeObject(object)) {
        auto* n = reinterpret_cast<Node*>(object);
        (void)ListLength(reinterpret_cast<LoadSave*>(n->attachFirst));
        (void)ListLength(reinterpret_cast<LoadSave*>(n->firstBucket));
        (void)ListLength(periods);
    } else if (ObjIsA(object, ClassArc) || (ObjIsA(object, ClassAttachLink) &&
                                            LSHasMethod(LSTable(), object->classId, SlotFirstBucket))) {
        (void)ListLength(VirtFirstBucket(object));
        (void)ListLength(periods);
    }
    return 1;
}

int CheckGraph(void* object) {
    if (Root* root = CurrentModelRoot()) PurgeAllSets(root);
    std::fprintf(ConsoleOut(), "CheckGraph: checking graph.\n");
    if (object) LSWalk(LSTable(), object, ObjCheck);
    return 1;
}

void WriteFieldVisibility(FILE* stream) {
    FieldClassEntry* tables = StandardFieldTables();
    if (!stream || !tables) return;
    for (int32_t id = 0; id < ClassCount; ++id) {
        const FieldTable* t = tables[id].table;
        bool wrote = false;
        for (uint32_t i = 0; t && i < t->count; ++i) {
            const FieldDesc& d = t->rows[i];
            // The same range that SetHidden accepts, so a written row can be matched when the file
            // is read back.
            if (d.tag == 0 || d.tag >= static_cast<uint32_t>(SS_TAG_COUNT)) continue;
            // The padding after class name and tag also provides the blanks at which the reader
            // splits the line.
            std::fprintf(stream, "%-24s%-24s%s\n", ClassNameOf(id), SSTagNames[d.tag], d.hidden ? "hide" : "show");
            wrote = true;
        }
        if (wrote) std::fputc('\n', stream);
    }
}

// Lines apply in file order and a later one wins: a "*" line hiding a tag followed by a line
// showing it for one class leaves it visible in that class only.
void ReadFieldVisibility(FILE* stream) {
    if (!stream || !StandardFieldTables()) return;
    char line[512];
    while (std::fgets(line, sizeof line, stream)) {
        size_t len = std::strlen(line);
        // A line longer than 511 characters is read up to there; the rest of it is passed over.
        if (len == sizeof line - 1 && line[len - 1] != '\n') {
            int c;
            while ((c = std::fgetc(stream)) != EOF && c != '\n') {
            }
        }
        // Only a # in the first column makes a comment.
        if (line[0] == '#') continue;
        char* tokens[3];
        // This also passes over the blank lines the writer puts between classes.
        if (SplitTokens(line, tokens) < 3) continue;
        // Only the first letter counts, so "hide" and "Hidden" both give 1, while "show" or any
        // other word gives 0.
        const uint8_t hidden = tokens[2][0] == 'h' || tokens[2][0] == 'H';
        const bool every = std::strcmp(tokens[0], "*") == 0;
        for (int32_t id = 0; id < ClassCount; ++id)
            if (every || std::strcmp(ClassNameOf(id), tokens[0]) == 0) SetHidden(id, tokens[1], hidden);
    }
}
