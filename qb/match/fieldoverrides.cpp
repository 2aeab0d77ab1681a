// The 57 report field overrides and the association field reads. The table is sorted case-blind on
// first use and searched by binary search; rows sharing a handler tell themselves apart by name.
#include "match/fieldoverrides.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

#include <QtCore/QCoreApplication>

#include "console/starttables.h"
#include "kernel/arcs.h"
#include "kernel/classids.h"
#include "kernel/commodities.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/noderecords.h"
#include "kernel/modelroot.h"
#include "kernel/nodeclasses.h"
#include "kernel/periods.h"
#include "match/periodlookup.h"
#include "match/smartoutput.h"
#include "console/messages.h"

namespace {

// The period an override is computed for, and the report loop's look-ups by period index.
struct OverridePeriod {
    uint32_t index;
    // This refers to the caller's look-up, so whatever it has gathered can serve further cells of
    // the same run. It must outlive the handler call.
    PeriodLookup& lookup;
};

using Handler = bool (*)(const char* text, const char* name, OutputField& c, LoadSave* o, const OverridePeriod& k,
                         std::string& error);

const char* OverrideText(const char* t) { return t != nullptr ? t : ""; }
// Six decimals are always written, so 12.5 becomes "12.500000".
std::string F6(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%f", v);
    return b;
}
// Both class tests are false for null, so handlers that accept nodes and arcs must deal with a
// third case, neither of the two.
bool IsNode(const LoadSave* o) { return o != nullptr && o->classId != ClassArc && IsNodeClass(o->classId); }
bool IsArc(const LoadSave* o) { return o != nullptr && o->classId == ClassArc; }
// The class id indexes the class table directly, so the object must not be null.
const char* ClassName(const LoadSave* o) { return LSTable()[o->classId].name; }
// The format may hold one or two %s. With one, the extra argument is ignored, as printf allows.
// Text beyond 1023 characters is cut off.
std::string Fmt(const char* format, const char* a, const char* b = "") {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

// A numeric or yes/no field by its label, on the object or on its record of the period.
bool ReadByLabel(LoadSave* object, const char* label, const OverridePeriod& period, double& out) {
    // The object itself comes before its period record, and the first holder that knows the label
    // decides. If that field has a type not handled below, the search ends with false. On false,
    // out is left untouched, which is why callers preset it to 0.
    for (LoadSave* holder : {object, period.lookup.listRecord(object, period.index)}) {
        if (holder == nullptr) continue;
        const int32_t i = FindFieldByLabel(holder->classId, label);
        if (i < 0) continue;
        const FieldDesc& f = ClassFieldTable(holder->classId).rows[i];
        // A negative position is taken as offset 0 here; the getter case does not use this
        // address.
        const char* at = reinterpret_cast<const char*>(holder) + (f.position >= 0 ? f.position : 0);
        // The pointer type in each case must match how the field is stored: a double, a 32-bit
        // integer or a single byte. All of them fit in a double without loss.
        switch (f.type) {
        case FieldType::Double: case FieldType::PosDouble: out = *reinterpret_cast<const double*>(at); return true;
        case FieldType::Integer: case FieldType::PosInteger: out = *reinterpret_cast<const int32_t*>(at); return true;
        case FieldType::FuncDouble:
            // FieldGetterPending is compared and never called; such a field counts as unreadable.
            if (f.getter == nullptr || f.getter == FieldGetterPending) return false;
            out = *static_cast<const double*>(f.getter(holder, nullptr));
            return true;
        case FieldType::Boolean: case FieldType::YesNo: case FieldType::OnOff: case FieldType::BooleanIgnore:
        case FieldType::YesNoIgnore: case FieldType::OnOffIgnore:
            out = *reinterpret_cast<const uint8_t*>(at);
            return true;
        // A choice field yields the number of the choice, which the map symbol override uses as an
        // index into the value names.
        case FieldType::Multi: out = *reinterpret_cast<const uint32_t*>(at); return true;
        default: return false;
        }
    }
    return false;
}

std::string LocationOf(Node* node) {
    if (node == nullptr) return std::string();
    // The outermost block names the location; a node outside any block is its own location.
    Block* outer = GetOutermostBlock(node);
    return OverrideText(outer != nullptr ? outer->base.name : node->name);
}

// The object at level N above the node and the level reached.
Node* AtLevel(Node* node, int n, int& reached) {
    // Level 0 and negative levels mean the node itself.
    if (n <= 0) {
        reached = 0;
        return node;
    }
    Node* cur = node;
    int climbed = 0;
    while (climbed < n) {
        Block* b = GetEnclosingBlock(cur);
        // Climbing ends at the top, so asking for too high a level gives the outermost block. For
        // a node two blocks deep and n = 5, the outer block is returned with reached = 2.
        if (b == nullptr) break;
        cur = &b->base;
        ++climbed;
    }
    // A node outside any block counts as level 1 itself. Asked for level 1 it is an exact match;
    // asked for level 3 it reports 1, which is not.
    reached = climbed == 0 ? 1 : climbed;
    return cur;
}

// The number after the first colon: "blockname:2" gives 2. No colon or no digits gives 0. Reading
// stops at the first other character, so "element:2(3)" also gives 2.
int Level(const char* text) {
    const char* colon = std::strchr(text, ':');
    return colon != nullptr ? std::atoi(colon + 1) : 0;
}
// The result points into text and is valid just as long as text is. Unlike the key, it keeps the
// case the report used.
const char* Parameter(const char* text) {
    const char* colon = std::strchr(text, ':');
    return colon != nullptr ? colon + 1 : "";
}

// This sets the value and its type only; editable and command are the handler's own business.
void SetOutput(OutputField& c, const std::string& value, const char* type) {
    c.value = value;
    c.valueType = type;
}

// A null object also fails here and gets the message about arcs. The text in shown is used for the
// message alone.
bool NodeOnly(const char* shown, LoadSave* o, std::string& error) {
    if (IsNode(o)) return true;
    error = Fmt("\"%s\" is an invalid field override for arcs", shown);
    return false;
}
bool ArcOnly(const char* shown, LoadSave* o, std::string& error) {
    if (IsArc(o)) return true;
    error = Fmt("\"%s\" is an invalid field override for nodes", shown);
    return false;
}

// The arc's attach link at an end, border links followed inward.
AttachLink* EndLink(Arc* arc, bool to) { return InnermostLink(to ? arc->toLink : arc->fromLink); }

bool HLocation(const char*, const char* name, OutputField& c, LoadSave* o, const OverridePeriod&, std::string& e) {
    if (!NodeOnly(name, o, e)) return false;
    SetOutput(c, LocationOf(reinterpret_cast<Node*>(o)), "String");
    return true;
}
bool HLocationEnd(const char*, const char* name, OutputField& c, LoadSave* o, const OverridePeriod&, std::string& e) {
    if (!ArcOnly(name, o, e)) return false;
    auto* a = reinterpret_cast<Arc*>(o);
    // The name is the spelling of the table row, not what the report typed, so exact comparisons
    // like this one hold whatever case was typed.
    SetOutput(c, LocationOf(std::strcmp(name, "locationto") == 0 ? GetArcToNode(a) : GetArcFromNode(a)), "String");
    return true;
}

bool HQuantity(const char* text, const char* name, OutputField& c, LoadSave* o,
               const OverridePeriod& k, std::string& e) {
    if (!ArcOnly(text, o, e)) return false;
    auto* a = reinterpret_cast<Arc*>(o);
    const bool to = std::strcmp(name, "quantityto") == 0;
    AttachLink* link = EndLink(a, to);
    Node* n = link != nullptr ? link->node : nullptr;
    // The quantity belongs to the link between arc and Process node, so any other node class at
    // that end is an error, as is an end with no link.
    if (n == nullptr || n->base.base.base.classId != ClassProcess) {
        e = Fmt("\"%s\" needs a Process node connected to the \"%s\" end of the arc", text, to ? "To" : "From");
        return false;
    }
    // If the field cannot be read, v stays 0 and the cell shows "0.000000".
    double v = 0;
    ReadByLabel(&link->base.base, "Quantity Rate", k, v);
    SetOutput(c, F6(v), "Number");
    Period* p = k.lookup.period(k.index);
    const bool in = link->attach != nullptr && link->attach->direction == 1;
    c.editable = 1;
    // The command is a run of column tags, each followed by its value, and ends on the <quantity>
    // tag with no value after it. Node, commodity, direction and period together say which link
    // rate is meant.
    c.command = "addattach <node> " + SmartFileWord(n->name) + " <commodity> " +
                SmartFileWord(a->commodity ? a->commodity->name : nullptr) + " <in> " + (in ? "True" : "False") +
                " <period> " + SmartFileWord(p ? p->name : nullptr) + " <quantity>";
    return true;
}

// The Blender (To end) and Separator (From end) link overrides.
bool HLinkValue(const char* text, const char* name, OutputField& c, LoadSave* o,
                const OverridePeriod& k, std::string& e) {
    if (!ArcOnly(text, o, e)) return false;
    auto* a = reinterpret_cast<Arc*>(o);
    const std::string n = name;
    // The suffix of the name picks the arc end and with it the node class: "underCostTo" needs a
    // Blender, "minPartsFrom" a Separator. The capital T matters, which is fine because the name
    // comes from the table.
    const bool to = n.size() > 2 && (n.compare(n.size() - 2, 2, "To") == 0);
    AttachLink* link = EndLink(a, to);
    Node* node = link != nullptr ? link->node : nullptr;
    const int32_t want = to ? ClassBlender : ClassSeparator;
    if (node == nullptr || node->base.base.base.classId != want) {
        e = to ? Fmt("\"%s\" needs a Blender node connected to the \"To\" end of the arc", text)
               : Fmt("\"%s\" needs a Separator node connected to the \"From\" end of the arc", text);
        return false;
    }
    // One row ties an override to the label of the link field it reads. A null tag makes the value
    // read-only; otherwise the tag becomes the last column of the edit command.
    struct Row {
        const char* name;
        const char* label;
        const char* tag;  // editable ones
    };
    static const Row kRows[] = {
        {"minPartsTo", "Commodity Min Parts", "minParts"}, {"maxPartsTo", "Commodity Max Parts", "maxParts"},
        {"minPartsFrom", "Commodity Min Parts", "minParts"}, {"maxPartsFrom", "Commodity Max Parts", "maxParts"},
        {"underCostTo", "Under Cost", "undercost"}, {"overCostTo", "Over Cost", "overcost"},
        {"violationTo", "+O -U", nullptr}, {"violationFrom", "+O -U", nullptr},
        {"actualFlowTo", "Commodity Flow", nullptr}, {"actualPartsTo", "Commodity Parts", nullptr},
        {"actualFlowFrom", "Commodity Flow", nullptr}, {"actualPartsFrom", "Commodity Parts", nullptr},
    };
    // Each override that g_table sends to this handler needs a row here. Without one the handler
    // returns false with no message, and the report ends with "Unknown field override".
    for (const Row& r : kRows) {
        if (n != r.name) continue;
        double v = 0;
        ReadByLabel(&link->base.base, r.label, k, v);
        SetOutput(c, F6(v), "Number");
        if (r.tag != nullptr) {
            Period* p = k.lookup.period(k.index);
            c.editable = 1;
            // The direction follows from the end: at the To end the arc feeds the Blender, so <in>
            // is True; at the From end it leaves the Separator, so it is False.
            c.command = "addattach <node> " + SmartFileWord(node->name) + " <commodity> " +
                        SmartFileWord(a->commodity ? a->commodity->name : nullptr) + " <in> " + (to ? "True" : "False") +
                        " <period> " + SmartFileWord(p ? p->name : nullptr) + " <" + r.tag + ">";
        }
        return true;
    }
    return false;
}

// The running total and the period it is read for, bundled so that they can travel through one
// context pointer.
struct FlowSum {
    const OverridePeriod& period;
    double sum = 0;
};
void AddFlow(FlowSum& s, Arc* arc) {
    // Arcs carrying a reserved commodity are left out of flow totals, while an arc with no
    // commodity still counts.
    if (arc->commodity != nullptr && IsReservedCommodity(arc->commodity)) return;
    double v = 0;
    // An arc whose flow cannot be read adds nothing and does not fail the override.
    if (ReadByLabel(&arc->base.base.base, "Flow", s.period, v)) s.sum += v;
}

bool HNodeFlow(const char* text, const char* name, OutputField& c, LoadSave* o,
               const OverridePeriod& k, std::string& e) {
    if (!NodeOnly(text, o, e)) return false;
    FlowSum s{k};
    // The flag is true for "inflow" and false for "outflow", the two names that use this handler.
    for (Arc* a : CollectNodeArcs(reinterpret_cast<Node*>(o), std::strcmp(name, "inflow") == 0)) AddFlow(s, a);
    SetOutput(c, F6(s.sum), "Number");
    return true;
}

bool HArcEndFlow(const char* text, const char* name, OutputField& c, LoadSave* o,
                 const OverridePeriod& k, std::string& e) {
    if (!ArcOnly(text, o, e)) return false;
    auto* a = reinterpret_cast<Arc*>(o);
    const bool to = std::strcmp(name, "inflowTo") == 0;
    FlowSum s{k};
    // The total covers the arcs met through the attach point at this end, not just the arc in the
    // row. Two arcs with flows 3 and 4.5 give "7.500000".
    ForEachArcThroughAttachPoint(to ? a->toLink : a->fromLink,
                                 [](void* context, Arc* arc) { AddFlow(*static_cast<FlowSum*>(context), arc); },
                                 &s);
    SetOutput(c, F6(s.sum), "Number");
    return true;
}

bool HCommodityText(const char*, const char* name, OutputField& c, LoadSave* o, const OverridePeriod&, std::string&) {
    Commodity* commodity = nullptr;
    if (IsArc(o)) {
        commodity = reinterpret_cast<Arc*>(o)->commodity;
    } else if (IsNode(o)) {
        // A node shows the first commodity in link order that is not reserved, so further
        // commodities of the same node do not appear. An object that is neither node nor arc ends
        // with no commodity and an empty value.
        for (AttachLink* l = reinterpret_cast<Node*>(o)->attachFirst; l != nullptr;
             l = reinterpret_cast<AttachLink*>(l->base.next))
            if (l->attach != nullptr && l->attach->commodity != nullptr && !IsReservedCommodity(l->attach->commodity)) {
                commodity = l->attach->commodity;
                break;
            }
    }
    const bool description = std::strcmp(name, "commodityDescription") == 0;
    SetOutput(c, commodity == nullptr ? "" : OverrideText(description ? commodity->description : commodity->family), "String");
    // The edit command identifies its target by commodity name, so the cell becomes editable only
    // when a commodity was found. An edit changes the commodity, not the row's node or arc.
    if (commodity != nullptr) {
        c.editable = 1;
        c.command = "addcommodity <name> " + SmartFileWord(commodity->name) + " <" +
                    (description ? "description" : "family") + ">";
    }
    return true;
}

bool HLocationXY(const char* text, const char* name, OutputField& c, LoadSave* o,
                 const OverridePeriod&, std::string& e) {
    if (!NodeOnly(text, o, e)) return false;
    auto* n = reinterpret_cast<Node*>(o);
    Block* outer = GetOutermostBlock(n);
    // The position shown is that of the outermost block if there is one. The command below names
    // the same object, so an edit addresses the block rather than the node.
    Node* at = outer != nullptr ? &outer->base : n;
    const bool x = std::strcmp(name, "locationx") == 0;
    SetOutput(c, std::to_string(x ? at->x : at->y), "Number");
    c.editable = 1;
    c.command = "addnode <type> " + SmartFileWord(ClassName(&at->base.base.base)) + " <name> " + SmartFileWord(at->name) +
                " <" + (x ? "x" : "y") + ">";
    return true;
}

// In contrast to locationx and locationy, this reads the node's own coordinates. The command
// carries the integration id besides type and name.
bool HXY(const char* text, const char* name, OutputField& c, LoadSave* o, const OverridePeriod&, std::string& e) {
    if (!NodeOnly(text, o, e)) return false;
    auto* n = reinterpret_cast<Node*>(o);
    const bool x = std::strcmp(name, "x") == 0;
    SetOutput(c, std::to_string(x ? n->x : n->y), "Number");
    c.editable = 1;
    c.command = "addnode <type> " + SmartFileWord(ClassName(o)) + " <name> " + SmartFileWord(n->name) +
                " <integrationId> " + SmartFileWord(n->integrationId) + " <" + (x ? "x" : "y") + ">";
    return true;
}

bool HType(const char* text, const char*, OutputField& c, LoadSave* o, const OverridePeriod&, std::string& e) {
    if (!NodeOnly(text, o, e)) return false;
    SetOutput(c, ClassName(o), "String");
    return true;
}

bool HBlockName(const char* text, const char*, OutputField& c, LoadSave* o, const OverridePeriod&, std::string& e) {
    if (!NodeOnly(text, o, e)) return false;
    int reached = 0;
    // The level reached is not checked: "blockname:5" on a node two blocks deep shows the outer
    // block, and "blockname:" without a number shows the node's own name.
    Node* at = AtLevel(reinterpret_cast<Node*>(o), Level(text), reached);
    SetOutput(c, OverrideText(at->name), "String");
    return true;
}

// The block-field overrides that read the object at the exact level.
bool HBlockField(const char* text, const char* name, OutputField& c, LoadSave* o,
                 const OverridePeriod& k, std::string& e) {
    if (!NodeOnly(text, o, e)) return false;
    const int n = Level(text);
    int reached = 0;
    Node* at = AtLevel(reinterpret_cast<Node*>(o), n, reached);
    // A level beyond the top is not replaced by the outermost block here. If it was not reached
    // exactly, the branches below fall back to "No", "0.00", "*", choice 5 or a blank.
    const bool exact = reached == n;
    LoadSave* obj = &at->base.base.base;
    const std::string w = name;
    double v = 0;
    if (w == "incapmansolve:" || w == "openatstart:" || w == "capmanstatus:") {
        const char* label = w == "incapmansolve:" ? "Rationalize" : w == "openatstart:" ? "Open at Start" : "Open:";
        // A field that cannot be read shows "No", the same as one that is switched off.
        const bool yes = exact && ReadByLabel(obj, label, k, v) && v != 0;
        SetOutput(c, yes ? "Yes" : "No", "Boolean");
    } else if (w == "shutdownbenefit:" || w == "startupcost:" || w == "fixedcost:") {
        const char* label = w == "shutdownbenefit:" ? "Shutdown Benefit" : w == "startupcost:" ? "Startup Cost" : "Fixed Cost";
        // The fallback has two decimals while a value read has six, so "0.00" can be told from a
        // stored zero, "0.000000".
        SetOutput(c, exact && ReadByLabel(obj, label, k, v) ? F6(v) : "0.00", "Number");
    } else if (w == "longitude:" || w == "latitude:") {
        SetOutput(c, exact && ReadByLabel(obj, w == "longitude:" ? "Longitude" : "Latitude", k, v) ? F6(v) : "*", "Number");
    } else if (w == "mapsymbol:") {
        // Choice 5 is both the fallback and the upper limit, so the names array needs at least six
        // entries.
        uint32_t choice = 5;
        if (exact && ReadByLabel(obj, "Map Symbol", k, v)) choice = static_cast<uint32_t>(v);
        if (choice > 5) choice = 5;
        // The names come from the field table of the row's object, while the choice was read from
        // the object at the level. Without names the number itself is shown.
        const int32_t i = FindFieldByLabel(o->classId, "Map Symbol");
        const FieldDesc* f = i >= 0 ? &ClassFieldTable(o->classId).rows[i] : nullptr;
        const char* const* names = f != nullptr && f->values != nullptr ? f->values : nullptr;
        SetOutput(c, names != nullptr ? OverrideText(names[choice]) : std::to_string(choice), "String");
    } else if (w == "camset:") {
        // camSet is a member of Block, so the class must be checked before the cast.
        const bool block = exact && obj->classId == ClassBlock;
        SetOutput(c, block ? OverrideText(reinterpret_cast<Block*>(at)->camSet) : " ", "String");
    }
    return true;
}

bool HUom(const char* text, const char*, OutputField& c, LoadSave*, const OverridePeriod&, std::string&) {
    SetOutput(c, Parameter(text), "String");
    // Besides filling the cell, this stores the unit in the report state, where it stays after the
    // cell is done. "uom:tons" shows and stores "tons".
    ReportState().reportUom = Parameter(text);
    return true;
}

bool HCategoryField(const char* text, const char* name, OutputField& c, LoadSave* o,
                    const OverridePeriod&, std::string& e) {
    const std::string w = name;
    auto pick = [&](Node* n) -> const char* {
        if (w == "category:") return n->category;
        if (w == "field1:") return n->field1;
        if (w == "field2:") return n->field2;
        if (w == "field3:") return n->field3;
        // Five table rows use this handler, so after the four tests only "field4:" is left.
        return n->field4;
    };
    // An arc has no enclosing levels, so the parameter is not looked at in this branch.
    if (IsArc(o)) {
        auto* a = reinterpret_cast<Arc*>(o);
        // Character 5 of the name is the digit: "field2:" gives the label "Field 2". The temporary
        // string lives until the call returns, so its pointer is good for the look-up.
        const int32_t i = FindFieldByLabel(ClassArc, w == "category:" ? "Category" : ("Field " + w.substr(5, 1)).c_str());
        std::string value;
        if (i >= 0) {
            const FieldDesc& f = ClassFieldTable(ClassArc).rows[i];
            if (f.position >= 0) value = OverrideText(*reinterpret_cast<char* const*>(reinterpret_cast<char*>(a) + f.position));
        }
        SetOutput(c, value, "String");
        return true;
    }
    // No message is set here; ApplyFieldOverride then reports the override as unknown.
    if (!IsNode(o)) return false;
    const std::string p = Parameter(text);
    int n = 0;
    if (p == "top") {
        // The number just has to exceed any real nesting depth, because AtLevel stops at the
        // outermost block. The word "top" must be in lower case.
        n = 10000;
    } else if (!p.empty()) {
        // Digits alone are accepted, so "category:2x" and "category:-1" are errors. An empty
        // parameter leaves n at 0, the node itself.
        if (p.find_first_not_of("0123456789") != std::string::npos) {
            e = Fmt("\"%s\" is an invalid parameter for \"%s\"", p.c_str(), name);
            return false;
        }
        n = std::atoi(p.c_str());
    }
    int reached = 0;
    Node* at = AtLevel(reinterpret_cast<Node*>(o), n, reached);
    SetOutput(c, OverrideText(pick(at)), "String");
    return true;
}

bool HIntegrationPart(const char* text, const char* name, OutputField& c, LoadSave* o,
                      const OverridePeriod&, std::string& e) {
    if (!IsNode(o)) {
        e = std::strcmp(name, "resourceID:") == 0 ? Fmt("\"%s\" is an invalid field override for arc objects", text)
                                                 : Fmt("\"%s\" is an invalid field override for arcs", text);
        return false;
    }
    // The id is cut twice. The segment at the given level no longer contains the separator used
    // for the first cut, so the second cut looks for another one. If the segment has none,
    // "instanceID:" gives the whole segment and "resourceID:" an empty value.
    const std::string segment = GetStringSegment(OverrideText(reinterpret_cast<Node*>(o)->integrationId), Level(text));
    SetOutput(c, GetStringSegment(segment, std::strcmp(name, "instanceID:") == 0 ? 1 : 2), "String");
    return true;
}

bool HPlanId(const char*, const char*, OutputField& c, LoadSave*, const OverridePeriod&, std::string&) {
    Root* root = CurrentModelRoot();
    SetOutput(c, root != nullptr ? OverrideText(root->planId) : "", "String");
    return true;
}

bool HPeriod(const char*, const char* name, OutputField& c, LoadSave*, const OverridePeriod& k, std::string&) {
    Root* root = CurrentModelRoot();
    Period* p = k.lookup.period(k.index);
    const std::string w = name;
    if (w == "periodEnd") {
        // A period ends where the next one begins, so the next period's name is shown. The last
        // period has no successor and takes the end date of the horizon.
        Period* next = p != nullptr ? reinterpret_cast<Period*>(p->base.base.base.next) : nullptr;
        SetOutput(c, next != nullptr ? OverrideText(next->name) : (root != nullptr ? OverrideText(root->horizonEndDate) : ""), "Date");
    } else if (w == "bucketType") {
        // Sizes 1 and 2 are day and week, anything else is month; with no model the default 3 also
        // gives "Month".
        const uint32_t size = root != nullptr ? root->periodSize : 3;
        SetOutput(c, size == 1 ? "Day" : size == 2 ? "Week" : "Month", "String");
    } else {
        // A day number of 0 counts as not set and shows as empty, as does a missing period.
        const int32_t day = p == nullptr ? 0 : w == "periodStartDay" ? p->julianStartDate : p->julianEndDate;
        SetOutput(c, day != 0 ? std::to_string(day) : "", "Date");
    }
    return true;
}

bool HRegionZone(const char* text, const char*, OutputField& c, LoadSave* o, const OverridePeriod&, std::string&) {
    std::string value;
    if (IsNode(o)) {
        auto* n = reinterpret_cast<Node*>(o);
        const int32_t cls = o->classId;
        const bool demand = cls == ClassDemand || (cls == ClassStorageDemand && std::strcmp(OverrideText(n->category), "Demand") == 0);
        // The zone is filled for demand nodes whose field1 is exactly "Customer"; a storage-demand
        // node must also have the category "Demand". Other objects get an empty value, which is
        // not an error.
        if (demand && std::strcmp(OverrideText(n->field1), "Customer") == 0) value = GetStringSegment(OverrideText(n->integrationId), Level(text));
    }
    SetOutput(c, value, "String");
    return true;
}

bool HSegment(const char* text, const char* name, OutputField& c, LoadSave* o, const OverridePeriod&, std::string&) {
    std::string source;
    const bool nameSeg = std::strcmp(name, "NameSeg:") == 0;
    // Arcs use their name for both overrides; for nodes the override decides between name and
    // integration id.
    if (IsArc(o))
        source = OverrideText(reinterpret_cast<Arc*>(o)->name);
    else if (IsNode(o))
        source = nameSeg ? OverrideText(reinterpret_cast<Node*>(o)->name) : OverrideText(reinterpret_cast<Node*>(o)->integrationId);
    SetOutput(c, GetStringSegment(source, Level(text)), "String");
    return true;
}

bool HElement(const char* text, const char*, OutputField& c, LoadSave* o, const OverridePeriod&, std::string& e) {
    const bool arc = IsArc(o);
    std::string source;
    // The string to cut is chosen by the label of the column, not by the override text. With no
    // label, a node uses its integration id and an arc an empty string.
    const std::string& label = c.fieldLabel;
    // Labels are matched by their beginning and in exact case, so "Name 2" counts as "Name".
    auto starts = [&](const char* p) { return label.rfind(p, 0) == 0; };
    if (label.empty()) {
        if (!arc) source = OverrideText(reinterpret_cast<Node*>(o)->integrationId);
    } else if (starts("Name")) {
        source = arc ? OverrideText(reinterpret_cast<Arc*>(o)->name) : OverrideText(reinterpret_cast<Node*>(o)->name);
    } else if (!arc && starts("Integration ID")) {
        source = OverrideText(reinterpret_cast<Node*>(o)->integrationId);
    } else if (starts("Commodity Id") || starts("Commodity")) {
        // "Commodity Id" also begins with "Commodity", so the longer label is tested separately to
        // tell the id from the name.
        const bool id = starts("Commodity Id");
        if (arc) {
            Commodity* cm = reinterpret_cast<Arc*>(o)->commodity;
            source = cm == nullptr ? "" : OverrideText(id ? cm->commodityId : cm->name);
        } else {
            // A node has no commodity pointer of its own, so the value comes from its field table,
            // either through a getter or from a stored string. If the class lacks the field, the
            // source stays empty.
            const int32_t i = FindFieldByLabel(o->classId, id ? "Commodity Id" : "Commodity");
            if (i >= 0) {
                const FieldDesc& f = ClassFieldTable(o->classId).rows[i];
                if (f.type == FieldType::FuncString && f.getter != nullptr && f.getter != FieldGetterPending) {
                    // The getter returns the address of a string pointer, so both the address and
                    // the string behind it are tested for null.
                    const auto* p = static_cast<char* const*>(f.getter(o, nullptr));
                    source = p != nullptr ? OverrideText(*p) : "";
                } else if (f.type == FieldType::String && f.position >= 0) {
                    source = OverrideText(*reinterpret_cast<char* const*>(reinterpret_cast<char*>(o) + f.position));
                }
            }
        }
    } else {
        e = Fmt("\"%s\" can only be performed on string fields.", text);
        return false;
    }
    std::string value = GetStringSegment(source, Level(text));
    // An optional second number cuts the segment again: "element:2(3)" takes segment 2 of the
    // source and then segment 3 of that.
    if (const char* open = std::strchr(text, '(')) {
        // The second position is read right after the "(".
        const int m = std::atoi(open + 1);
        // Text that is not a number reads as 0 and so is refused here too.
        if (m < 1) {
            e = Fmt("\"%s\" has an invalid position value ( must be an integer > 0 ).", text);
            return false;
        }
        value = GetStringSegment(value, m);
    }
    // With a plan id set, an empty result on demand, controller and delay nodes becomes "-1".
    // Other node classes and arcs keep the empty value. The object must not be null here.
    if (value.empty() && !arc) {
        Root* root = CurrentModelRoot();
        auto* n = reinterpret_cast<Node*>(o);
        const int32_t cls = o->classId;
        const bool kind = cls == ClassDemand || (cls == ClassStorageDemand && std::strcmp(OverrideText(n->category), "Demand") == 0) ||
                          cls == ClassController || cls == ClassControllerSingle || cls == ClassDelay;
        if (kind && root != nullptr && root->planId != nullptr && root->planId[0] != 0) value = "-1";
    }
    SetOutput(c, value, "String");
    return true;
}

bool HLtCompression(const char*, const char*, OutputField& c, LoadSave* o, const OverridePeriod& k, std::string&) {
    // Other classes leave the cell empty without an error. The class is read without a test, so
    // the object must not be null.
    if (o->classId != ClassDelay) {
        SetOutput(c, "", "String");
        return true;
    }
    double v = 0;
    ReadByLabel(o, "Periods to Delay", k, v);
    // The delay still left at this period, cut to whole periods and never below 0: a delay of 5
    // gives 3 at index 2 and 0 at index 7.
    long d = static_cast<long>(v - static_cast<double>(k.index));
    if (d < 0) d = 0;
    SetOutput(c, std::to_string(d), "Number");
    return true;
}

// The name is the key, compared without regard to case, and is also passed to the handler, which
// may compare it exactly. Changing its case can therefore break a handler.
struct OverrideRow {
    const char* name;
    Handler handler;
};

// Start-up order; sorted case-blind on first use.
OverrideRow g_table[] = {
    {"location", HLocation},           {"locationfrom", HLocationEnd},    {"locationto", HLocationEnd},
    {"quantityfrom", HQuantity},       {"quantityto", HQuantity},         {"minPartsTo", HLinkValue},
    {"maxPartsTo", HLinkValue},        {"minPartsFrom", HLinkValue},      {"maxPartsFrom", HLinkValue},
    {"underCostTo", HLinkValue},       {"overCostTo", HLinkValue},        {"violationTo", HLinkValue},
    {"violationFrom", HLinkValue},     {"actualFlowTo", HLinkValue},      {"actualPartsTo", HLinkValue},
    {"actualFlowFrom", HLinkValue},    {"actualPartsFrom", HLinkValue},   {"inflow", HNodeFlow},
    {"outflow", HNodeFlow},            {"inflowTo", HArcEndFlow},         {"outflowFrom", HArcEndFlow},
    {"commodityDescription", HCommodityText}, {"commodityFamily", HCommodityText}, {"locationx", HLocationXY},
    {"locationy", HLocationXY},        {"x", HXY},                        {"y", HXY},
    {"type", HType},                   {"blockname:", HBlockName},        {"element:", HElement},
    {"incapmansolve:", HBlockField},   {"shutdownbenefit:", HBlockField}, {"startupcost:", HBlockField},
    {"openatstart:", HBlockField},     {"fixedcost:", HBlockField},       {"capmanstatus:", HBlockField},
    {"longitude:", HBlockField},       {"latitude:", HBlockField},        {"mapsymbol:", HBlockField},
    {"camset:", HBlockField},          {"uom:", HUom},                    {"category:", HCategoryField},
    {"field1:", HCategoryField},       {"field2:", HCategoryField},       {"field3:", HCategoryField},
    {"field4:", HCategoryField},       {"instanceID:", HIntegrationPart}, {"resourceID:", HIntegrationPart},
    {"planID", HPlanId},               {"periodEnd", HPeriod},            {"periodStartDay", HPeriod},
    {"periodEndDay", HPeriod},         {"bucketType", HPeriod},           {"regionZone:", HRegionZone},
    {"NameSeg:", HSegment},            {"IntgIdSeg:", HSegment},          {"ltCompression", HLtCompression},
};
constexpr int kRows = static_cast<int>(sizeof g_table / sizeof g_table[0]);
// Adding or removing a row stops the build until this count is changed as well.
static_assert(kRows == 57);

// The key ends with the first colon: "Element:2(3)" gives "element:". The colon is part of the
// key, so "category" without it does not find "category:". The text must not be null.
std::string LowerKey(const char* text) {
    std::string key;
    for (const char* p = text; *p != 0; ++p) {
        key += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        if (*p == ':') break;
    }
    return key;
}

const OverrideRow* Lookup(const char* text) {
    // The static initialiser runs exactly once, before the first search. It sorts the table in
    // place, which is why the table is not const.
    static const bool sorted = [] {
        std::stable_sort(std::begin(g_table), std::end(g_table),
                         [](const OverrideRow& a, const OverrideRow& b) { return strcasecmp(a.name, b.name) < 0; });
        return true;
    }();
    (void)sorted;
    const std::string key = LowerKey(text);
    int lo = 0, hi = kRows - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        // The search must compare the same way as the sort above, or rows could be missed. With 57
        // rows the first probe is row 28, and six probes are enough.
        const int cmp = strcasecmp(key.c_str(), g_table[mid].name);
        if (cmp == 0) return &g_table[mid];
        if (cmp < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    return nullptr;
}

// Failures of overrides and association reads end here: the user sees a dialog and the report
// state is flagged for abort. One bad cell is thus enough to raise the flag.
void ShowOverrideError(const std::string& error) {
    const std::string report = CurrentReportQueryName().toStdString();
    char buffer[4096];
    std::snprintf(buffer, sizeof buffer, "Error in report query \"%s\".\n%s\n", report.c_str(), error.c_str());
    ShowMessageDialog(nullptr, kMessageCritical, buffer, nullptr, nullptr, nullptr, nullptr, 0, false);
    ReportState().abort = true;
    // The reason is built as a string, so it is not shortened by the size of the dialog buffer.
    ReportState().abortReason = "Error in report query \"" + report + "\". " + error;
}

bool AssociationValue(Node* node, std::string& value, std::string& type, const char* fieldName, std::string& error) {
    Root* root = CurrentModelRoot();
    NodeRowDef* table = root != nullptr ? root->nodeRowDef : nullptr;
    // Without field definitions there is nothing to match names against, so this is an error even
    // for a node that has no values.
    if (table == nullptr || table->defFirst == nullptr) {
        error = "Association table not defined.";
        return false;
    }
    static const char* const kTypes[] = {"String", "Number", "Date"};
    // A type number outside 0 to 2 is treated as "String", which keeps the index inside the array.
    auto typeOf = [](const NodeFieldDef* d) { return kTypes[d->type >= 0 && d->type <= 2 ? d->type : 0]; };
    // A node without a mapping gives an empty value and still succeeds. The type is filled in if
    // the field is defined; an unknown name is not reported in this case.
    if (node->mapping == nullptr) {
        value.clear();
        for (NodeFieldDef* d = table->defFirst; d != nullptr; d = reinterpret_cast<NodeFieldDef*>(d->base.next))
            if (std::strcmp(OverrideText(d->name), fieldName) == 0) type = typeOf(d);
        return true;
    }
    NodeFieldData* v = node->mapping->valueFirst;
    // Definitions and values are parallel lists: the third value belongs to the third definition.
    // Both must advance together. If the values run out before the field is reached, the loop ends
    // and the field is reported as unknown.
    for (NodeFieldDef* d = table->defFirst; d != nullptr && v != nullptr;
         d = reinterpret_cast<NodeFieldDef*>(d->base.next), v = reinterpret_cast<NodeFieldData*>(v->base.next)) {
        if (std::strcmp(OverrideText(d->name), fieldName) != 0) continue;
        type = typeOf(d);
        if (d->type == 2 && v->value != nullptr) {
            std::tm t{};
            // A date value is not text but nine 32-bit integers in the order of the std::tm
            // members. They are copied one by one because std::tm may be laid out differently. As
            // in C, months count from 0 and years from 1900.
            const auto* parts = reinterpret_cast<const int32_t*>(v->value);
            t.tm_sec = parts[0]; t.tm_min = parts[1]; t.tm_hour = parts[2]; t.tm_mday = parts[3]; t.tm_mon = parts[4];
            t.tm_year = parts[5]; t.tm_wday = parts[6]; t.tm_yday = parts[7]; t.tm_isdst = parts[8];
            char buffer[128];
            const char* format = root->dateFormat != nullptr && root->dateFormat[0] != 0 ? root->dateFormat : "%m/%d/%Y";
            // strftime returns the length written, or 0 if the text does not fit, so the
            // terminator lands at the end or makes the string empty.
            buffer[std::strftime(buffer, sizeof buffer, format, &t)] = 0;
            value = buffer;
        } else {
            value = OverrideText(v->value);
        }
        return true;
    }
    error = Fmt("Unknown Association field \"%s\".", fieldName);
    return false;
}

}  // namespace

std::string GetStringSegment(const std::string& text, int n) {
    if (n < 0) return std::string();
    char separator = 0;
    // Separators are tried in the order of the list, not in the order they occur in the text. The
    // first one found anywhere in the text is the only one used for cutting.
    for (const char* s : ReportNameSeparators) {
        if (s[0] == '_') break;  // only the first four are searched
        if (text.find(s[0]) != std::string::npos) {
            separator = s[0];
            break;
        }
    }
    // Text without a separator is one single segment: n = 0 and n = 1 give all of it, higher
    // numbers nothing.
    if (separator == 0) return n <= 1 ? text : std::string();
    if (n == 0) n = 1;
    size_t start = 0;
    // For "a|b|c" cut at "|", n = 2 moves start to 2 and returns "b", while n = 4 runs out of
    // separators and returns an empty string. Two separators in a row enclose an empty segment
    // that still counts.
    for (int i = 1; i < n; ++i) {
        const size_t at = text.find(separator, start);
        if (at == std::string::npos || at + 1 >= text.size()) return std::string();
        start = at + 1;
    }
    const size_t end = text.find(separator, start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool CompareOverrideName(const char* text, const char* name) {
    // Just the key part of text is compared, so "Uom:kg" matches "uom:". The name has to include
    // the colon if the override has one.
    return text != nullptr && name != nullptr && strcasecmp(LowerKey(text).c_str(), name) == 0;
}

int FieldOverrideCount() { return kRows; }

bool ApplyFieldOverride(const char* overrideText, OutputField& column, LoadSave* object, uint32_t period) {
    // This look-up lasts for one call. Loops over many cells should pass their own to the other
    // overload.
    PeriodLookup periods;
    return ApplyFieldOverride(overrideText, column, object, period, periods);
}

bool ApplyFieldOverride(const char* overrideText, OutputField& column, LoadSave* object, uint32_t period,
                        PeriodLookup& periods) {
    // Clearing first means that a failed override does not leave the value or command of an
    // earlier cell behind.
    column.value.clear();
    column.command.clear();
    const char* text = overrideText != nullptr ? overrideText : "";
    std::string error;
    const OverrideRow* row = Lookup(text);
    if (row == nullptr) {
        error = Fmt("Unknown field override \"%s\"", text);
    } else if (row->handler(text, row->name, column, object, OverridePeriod{period, periods}, error)) {
        return true;
    }
    // Some handlers return false without a message, for example the category fields on an object
    // that is neither node nor arc; they get the general text.
    if (error.empty()) error = Fmt("Unknown field override \"%s\"", text);
    ShowOverrideError(error);
    return false;
}

bool GetNodeAssociationField(Node* node, std::string& value, std::string& type, const char* fieldName) {
    std::string error;
    if (node == nullptr) error = "Association function only valid for nodes.";
    else if (AssociationValue(node, value, type, fieldName, error)) return true;
    // The else above is skipped on success, so this point is reached with an error set, either for
    // a null node or by AssociationValue.
    ShowOverrideError(error);
    return false;
}

bool GetArcEndAssociationField(Arc* arc, std::string& value, std::string& type, const char* fieldName, const char* end) {
    std::string error;
    if (arc == nullptr) {
        error = "Association function only valid for arcs.";
    } else {
        // Exactly "to" selects the To end; any other text selects the From end. The end must not
        // be null.
        AttachLink* link = std::strcmp(end, "to") == 0 ? arc->toLink : arc->fromLink;
        Node* node = link != nullptr ? link->node : nullptr;
        if (node != nullptr && AssociationValue(node, value, type, fieldName, error)) return true;
        // An end without a node gets its own message, while a message already set by
        // AssociationValue is kept.
        if (node == nullptr && error.empty()) error = "Association function only valid for arcs.";
    }
    ShowOverrideError(error);
    return false;
}
