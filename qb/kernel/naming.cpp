// Object naming: unique names from the running counter, lookups by name, and the computed fields
// showing the commodity, the ends, the distance and the location of nodes and arcs.
#include "kernel/naming.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/graphmode.h"
#include "kernel/arcs.h"
#include "kernel/blocks.h"
#include "kernel/ls_int.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/kernelutil_int.h"
#include "kernel/sets.h"
#include "kernel/validate.h"
#include "kernel/walkers.h"

// Gives names to model objects, finds objects by name, and computes the commodity, end, location
// and distance shown for nodes and arcs. Names are made from the root's counter and tested against
// the sets and, for nodes, the graph with its nested blocks. The field readers at the end share
// one form: they compute a value into a static variable and return its address, so a result must
// be read or copied before the next call. Most of the work depends on the current model root, and
// the display and optimization switches below change what the readers return.
int32_t CommodityDisplayOverride = -1;

// The override goes before the root's own display setting in DisplayMode. Passing -1 has the same
// effect as clearing it.
void SetCommodityFormatOverride(int32_t format) { CommodityDisplayOverride = format; }
void ClearCommodityFormatOverride() { CommodityDisplayOverride = -1; }
// While true, GetArcDistanceField returns the distance stored in the arc and skips the
// calculation.
bool OptimizationRunning = false;

namespace {

// The last character of the next shortened name. It is kept between calls and runs from 0 to 9 and
// round again, so names cut one after another from the same base differ.
char g_cutDigit = '0';
char g_empty[1] = "";

// The three names the model reserves for its own commodities.
bool ReservedName(const char* name) {
    // The match is exact and includes the leading hyphen; a null name is not reserved.
    return name && (!std::strcmp(name, "-Storage Level") || !std::strcmp(name, "-Reserved Time") ||
                    !std::strcmp(name, "-Promotions"));
}

const char* StrOrEmpty(const char* s) { return s ? s : ""; }

bool NamingIsBlock(const Node* n) { return n && n->base.base.base.classId == ClassBlock; }

// Counts the block's attach links on the commodity in the given direction.
int CountBlockLinks(Node* block, Commodity* commodity, uint8_t direction) {
    // EndText uses the count to decide whether the block's name alone identifies an arc end. Links
    // without an attachment are ignored.
    int count = 0;
    for (AttachLink* l = block->attachFirst; l; l = reinterpret_cast<AttachLink*>(Lk(l)->next))
        if (l->attach && l->attach->commodity == commodity && l->attach->direction == direction) ++count;
    return count;
}

// "From"/"To" texts of an arc end; id selects the Integration ID instead of the name.
const void* EndText(Arc* arc, bool from, bool id) {
    // Both statics are shared by the four From and To readers, so fetching the To text overwrites
    // the From text.
    static std::string text;
    static const char* result = nullptr;
    text.clear();
    AttachLink* link = from ? arc->fromLink : arc->toLink;
    Node* node = link ? link->node : nullptr;
    if (node) {
        const char* own = id ? node->integrationId : node->name;
        // A block with several links for the same commodity and direction would show the same text
        // for each, so the inner node is added. For a block "Plant" whose link leads to "Pump"
        // inside, the text becomes "Plant:Pump". With a single such link it stays "Plant".
        if (NamingIsBlock(node) && link->base.base.classId == ClassBALink &&
            CountBlockLinks(node, arc->commodity, from ? 0 : 1) > 1) {
            AttachLink* inner = reinterpret_cast<BALink*>(link)->inner;
            Node* in = inner ? inner->node : nullptr;
            text = std::string(node->name ? node->name : "") + ":" +
                   StrOrEmpty(in ? (id ? in->integrationId : in->name) : nullptr);
        } else {
            text = StrOrEmpty(own);
        }
    }
    // Taken after the text is complete, since assigning to the string can move its buffer.
    result = text.c_str();
    return &result;
}

// The position of an arc end: the innermost containing block (plain node), or the location block
// reached by following the block's inner links.
bool EndPosition(Node* node, AttachLink* link, double* lat, double* lon, Node** examined) {
    Root* root = CurrentModelRoot();
    *examined = node;
    // A plain node has no coordinates of its own here and takes those of the innermost structural
    // block around it. A coordinate of 1e20 or more counts as not set.
    if (!NamingIsBlock(node)) {
        BlockTree* e = root && root->blockTree ? FindInnermostStructuralEntryFromRoot(root, reinterpret_cast<LoadSave*>(node)) : nullptr;
        Block* b = e && e->set ? e->set->block : nullptr;
        if (!b || b->longitude >= 1e20 || b->latitude >= 1e20) return false;
        *lat = b->latitude;
        *lon = b->longitude;
        return true;
    }
    // Goes inwards one block at a time while the block is not a location and the link has an inner
    // link. If an arc ends at a block "Region" whose inner link is on the location block "City",
    // the position of "City" is used.
    Node* n = node;
    while (NamingIsBlock(n) && !reinterpret_cast<Block*>(n)->isLocation && link &&
           link->base.base.classId == ClassBALink && reinterpret_cast<BALink*>(link)->inner) {
        link = reinterpret_cast<BALink*>(link)->inner;
        n = link->node;
    }
    *examined = n;
    // The descent ended at a plain node without meeting a location block, so there is no position.
    // The caller still receives that node through examined.
    if (!NamingIsBlock(n)) return false;
    auto* b = reinterpret_cast<Block*>(n);
    if (!b->isLocation || b->longitude >= 1e20 || b->latitude >= 1e20) return false;
    *lat = b->latitude;
    *lon = b->longitude;
    return true;
}

// Field 2 of a name split at "^" (empty when missing).
std::string KeyField2(const char* name) {
    // Fields are numbered from 0. In "A^B^C^D" the separators are at 1, 3 and 5, so one character
    // is taken from position 4, giving "C". "A^B^C" also gives "C", as the last field runs to the
    // end, and "A^B" gives an empty string.
    std::string s = StrOrEmpty(name);
    size_t a = s.find('^');
    if (a == std::string::npos) return "";
    size_t b = s.find('^', a + 1);
    if (b == std::string::npos) return "";
    size_t c = s.find('^', b + 1);
    return s.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1);
}

}  // namespace



namespace {

// The counter's names for base, the first that taken() refuses not (null: none refused beyond the
// sets). A name cut to the length limit ends in a digit that cycles; once ten cut names in a row are
// taken, more of the end is given to the counter's digits, so the search always ends.
template <typename Taken>
char* MakeUniqueNameWhere(const char* base, Taken taken) {
    Root* root = CurrentModelRoot();
    const std::string b = base ? base : "";
    const size_t limit = static_cast<size_t>(MaxStringLength);
    // Digits after a final "_" (not the first character) are replaced by the counter's value.
    std::string stem = b + "_";
    size_t end = b.size();
    while (end > 0 && b[end - 1] >= '0' && b[end - 1] <= '9') --end;
    // "Pump_12" becomes the stem "Pump_", so repeated copies do not pile up suffixes. "Pump12" has
    // no underscore before its digits and becomes "Pump12_". "_5" keeps its digits and becomes
    // "_5_", because its underscore is the first character.
    if (end > 1 && b[end - 1] == '_') stem = b.substr(0, end);
    size_t cutDigits = 1;
    int cutTaken = 0;
    for (;;) {
        // The counter moves on with each attempt, so a refused value is not tried again at once.
        // Without a root the value is 0 and the first candidate is returned.
        uint32_t value = root ? root->nameCounter++ : 0;
        std::string candidate = stem + std::to_string(value);
        const bool cut = candidate.size() > limit && limit > 0;
        // The counter's digits would be lost in the cut, so the last character is replaced
        // instead. With a limit of 8, "LongName_57" is cut to "LongName" and becomes "LongNam0"
        // when the cycling digit is 0.
        if (cut && cutDigits == 1) {
            candidate.resize(limit);
            candidate[limit - 1] = g_cutDigit;
            g_cutDigit = g_cutDigit == '9' ? '0' : static_cast<char>(g_cutDigit + 1);
        } else if (cut) {
            const std::string digits = std::to_string(value);
            // Takes the last n digits of the counter, bounded by the digits it has and by the
            // length limit. With two digits, a limit of 8 and the value 1234, "LongName" becomes
            // "LongNa34".
            const size_t n = std::min({cutDigits, digits.size(), limit});
            candidate.resize(limit);
            candidate.replace(limit - n, n, digits.substr(digits.size() - n));
        }
        // Set names are tested for each caller, since sets and blocks share names; taken() adds
        // the caller's own test. The result is a copy, because candidate ends with this pass.
        if (!root || (!FindSetByName(root, candidate.c_str(), AnySetKind) && !taken(root, candidate.c_str())))
            return LSCopyString(candidate.c_str());
        // Counts refused names that were cut; the 10th, 20th and 30th refusal each free one more
        // place for digits.
        if (cut && ++cutTaken % 10 == 0 && cutDigits < limit) ++cutDigits;
    }
}

}  // namespace

// Tests against set names alone; use MakeUniqueNodeName when the name must also differ from those
// of nodes.
char* MakeUniqueName(const char* base) {
    return MakeUniqueNameWhere(base, [](Root*, const char*) { return false; });
}

char* MakeUniqueNodeName(const char* base) {
    return MakeUniqueNameWhere(base, [](Root* root, const char* name) {
        // The null Integration ID makes the search compare names, and it covers the nodes inside
        // nested blocks as well.
        return FindNodeByName(root->topGraph, name, nullptr) != nullptr;
    });
}

// Moves the counter to the next multiple of 10000, leaving a gap between names made before and
// after: 12345 goes to 20000, and 20000 goes to 30000.
void AdvanceNameCounter() {
    Root* root = CurrentModelRoot();
    if (!root) return;
    uint32_t c = root->nameCounter;
    // Near the top of the signed 32-bit range the count starts over. From 2147480000 one call
    // leads to 2147490000, which lies in this window, so the next call gives 10000.
    if (c >= 0x7FFFFFFFu && c <= 0x7FFFFFFFu + 10000u) c = 0;
    root->nameCounter = c - c % 10000u + 10000u;
}

void SetArcName(Arc* arc, const char* name) {
    if (!arc) return;
    // The old name is dropped before the search below, so the arc does not clash with itself when
    // it is given the name it already had.
    LSSetString(&arc->name, nullptr);
    if (GraphModeManager::instance()->mode != kGraphModeReport) {
        if (name) arc->name = LSCopyString(name);
        return;
    }
    // Report mode keeps arc names unique: a taken (or missing) name becomes a fresh one.
    bool taken = !name;
    if (Root* root = CurrentModelRoot(); root && name) {
        struct Probe {
            const char* name;
            bool taken;
        } probe{name, false};
        ForEachArc(root->topGraph, [](void* p, void* o) {
            auto* x = static_cast<Probe*>(p);
            auto* a = static_cast<Arc*>(o);
            // Names that agree in their first MaxStringLength characters count as the same.
            if (a->name && !std::strncmp(a->name, x->name, static_cast<size_t>(MaxStringLength))) x->taken = true;
            return 0;
        }, &probe);
        taken = probe.taken;
    }
    // A missing name is passed on as a null base, which gives an underscore followed by the
    // counter's value.
    arc->name = taken ? MakeUniqueName(name) : LSCopyString(name);
}

std::string KeptName(std::string_view given) {
    // Covers the space and the control characters from tab to carriage return, independent of the
    // locale. A name made of blanks alone ends up empty.
    auto blank = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!given.empty() && blank(static_cast<unsigned char>(given.front()))) given.remove_prefix(1);
    while (!given.empty() && blank(static_cast<unsigned char>(given.back()))) given.remove_suffix(1);
    std::string name(given);
    // Stored names hold no double quotes: Tank "A" is kept as Tank 'A'. A lookup has to apply the
    // same change, which KeptLookupName does.
    std::replace(name.begin(), name.end(), '"', '\'');
    return name;
}

const char* KeptLookupName(const char* name, std::string& scratch) {
    // A name without a double quote is returned as the caller's own pointer, with its outer blanks
    // untouched. Otherwise the result points into scratch, which must outlive it and stay
    // unchanged.
    if (name == nullptr || std::strchr(name, '"') == nullptr) return name;
    scratch = KeptName(name);
    return scratch.c_str();
}

bool RenameNode(Node* node, const char* givenName) {
    if (!givenName) return false;
    const std::string kept = KeptName(givenName);
    const char* newName = kept.c_str();
    // All refusals come before the first change, so a false result leaves the node and its set as
    // they were. The test uses the cleaned name, the one that would be stored.
    if (!node || !IsNameUnique(newName)) return false;
    if (NamingIsBlock(node)) {
        auto* block = reinterpret_cast<Block*>(node);
        Root* root = CurrentModelRoot();
        // A block's set is renamed along with the block, so that both can be found under the same
        // name.
        if (block->blockSet && root) RenameSet(root, block->blockSet, newName);
    }
    LSSetString(&node->name, newName);
    return true;
}

// A non-empty Integration ID decides alone and the name is then ignored. The search goes depth
// first: a block is tested before its contents, and its contents before the next node beside it.
// Null and empty texts compare as equal, so an empty name finds the first node without one.
Node* FindNodeByName(Graph* graph, const char* name, const char* integrationId) {
    if (!graph) return nullptr;
    const char* nm = StrOrEmpty(name);
    const char* id = StrOrEmpty(integrationId);
    for (Node* n = graph->firstNode; n; n = reinterpret_cast<Node*>(Lk(n)->next)) {
        bool match = *id ? !std::strcmp(StrOrEmpty(n->integrationId), id) : !std::strcmp(StrOrEmpty(n->name), nm);
        if (match) return n;
        if (NamingIsBlock(n))
            if (Node* inner = FindNodeByName(reinterpret_cast<Block*>(n)->graph, name, integrationId)) return inner;
    }
    return nullptr;
}

// Looks through the arcs of a graph before entering its blocks, so an arc at the outer level wins
// over one of the same name inside. Unlike the uniqueness tests, the comparison covers the full
// length.
Arc* FindArcByName(Graph* graph, const char* name) {
    if (!graph || !name) return nullptr;
    for (Arc* a = graph->firstArc; a; a = reinterpret_cast<Arc*>(Lk(a)->next))
        if (a->name && !std::strcmp(a->name, name)) return a;
    for (Node* n = graph->firstNode; n; n = reinterpret_cast<Node*>(Lk(n)->next))
        if (NamingIsBlock(n))
            if (Arc* a = FindArcByName(reinterpret_cast<Block*>(n)->graph, name)) return a;
    return nullptr;
}

namespace {
struct ArcNameProbe {
    Arc* arc;
    bool clash;
};
// Skips the arc under test by its address. That arc's name must not be null, which IsArcNameUnique
// ensures before the walk.
int ProbeArcName(void* context, void* object) {
    auto* p = static_cast<ArcNameProbe*>(context);
    auto* a = static_cast<Arc*>(object);
    if (a != p->arc && a->name &&
        !std::strncmp(a->name, p->arc->name, static_cast<size_t>(MaxStringLength)))
        p->clash = true;
    return 0;
}
}  // namespace

// A missing root, arc or name counts as unique.
bool IsArcNameUnique(Root* root, Arc* arc) {
    if (!root || !arc || !arc->name) return true;
    ArcNameProbe probe{arc, false};
    ForEachArc(root->topGraph, ProbeArcName, &probe);
    return !probe.clash;
}

void SetArcMapColor(Arc* arc, const char* colour) {
    if (arc) LSSetString(&arc->mapArcColor, colour);
}

const char* CommodityDisplayText(const Commodity* c, int32_t mode) {
    // Overwritten by the next call with a commodity, so two texts cannot be held at once without
    // copying.
    static std::string text;
    if (!c) return "";
    const char* n = StrOrEmpty(c->name);
    const char* d = StrOrEmpty(c->description);
    const char* f = StrOrEmpty(c->family);
    // For name "Oil", description "Crude" and family "Liquids", mode 3 gives "Oil : Crude", mode 4
    // "Oil :: Liquids" and mode 5 ": Crude : Liquids". Other modes, 0 included, show the name.
    switch (mode) {
    case 1: text = std::string(": ") + d; break;
    case 2: text = std::string(":: ") + f; break;
    case 3: text = std::string(n) + " : " + d; break;
    case 4: text = std::string(n) + " :: " + f; break;
    case 5: text = std::string(": ") + d + " : " + f; break;
    default: text = n; break;
    }
    return text.c_str();
}

namespace {
int32_t DisplayMode() {
    if (CommodityDisplayOverride != -1) return CommodityDisplayOverride;
    Root* root = CurrentModelRoot();
    return root ? root->commodityDisplay : 0;
}
}  // namespace

Commodity* GetNodeMainCommodity(Node* node) {
    if (!node || !node->attachFirst) return nullptr;
    int32_t cls = node->base.base.base.classId;
    // These two classes are represented by the commodity on their single side. If no link has the
    // wanted direction, the general search below decides.
    if (cls == ClassBlender || cls == ClassSeparator) {
        uint8_t wanted = cls == ClassBlender ? 0 : 1;  // Blender: first output, Separator: first input
        for (AttachLink* l = node->attachFirst; l; l = reinterpret_cast<AttachLink*>(Lk(l)->next))
            if (l->attach && l->attach->direction == wanted) return l->attach->commodity;
    }
    // The first commodity without a reserved name wins. When there is none, the commodity of the
    // last link is returned, which is null if that link has none.
    Commodity* last = nullptr;
    for (AttachLink* l = node->attachFirst; l; l = reinterpret_cast<AttachLink*>(Lk(l)->next)) {
        Commodity* c = l->attach ? l->attach->commodity : nullptr;
        if (c && !ReservedName(c->name)) return c;
        last = c;
    }
    return last;
}

const char* GetNodeLocationName(Node* node) {
    Root* root = CurrentModelRoot();
    if (!root || !root->blockTree || !node) return nullptr;
    BlockTree* e = FindInnermostEntryFromRoot(root, reinterpret_cast<LoadSave*>(node));
    if (!e) return nullptr;
    Block* outer = nullptr;
    // Climbs from the innermost entry and stops at the first location block. For a node in "Line"
    // in "Plant" in "Site" the answer is "Plant" if that is a location, and "Site" if none of the
    // three is. The tree's root entry stands for no block and is left out.
    for (; e && e != root->blockTree; e = e->parent) {
        Block* b = e->set ? e->set->block : nullptr;
        if (b && b->isLocation) return b->base.name;
        if (b) outer = b;
    }
    return outer ? outer->base.name : nullptr;
}

const char* GetObjLocationName(LoadSave* object) {
    static std::string text;
    if (!object) return nullptr;
    if (ObjDerivesFrom(object, ClassNode)) return GetNodeLocationName(reinterpret_cast<Node*>(object));
    if (object->classId != ClassArc) return nullptr;
    auto* arc = reinterpret_cast<Arc*>(object);
    const char* a = arc->fromLink ? GetNodeLocationName(arc->fromLink->node) : nullptr;
    // An end without a known location shows as "?". Two different ends give "Plant - Depot", equal
    // ends give "Plant" once, and two unknown ends give a single "?".
    std::string from = a ? a : "?";
    const char* b = arc->toLink ? GetNodeLocationName(arc->toLink->node) : nullptr;
    std::string to = b ? b : "?";
    text = from == to ? from : from + " - " + to;
    return text.c_str();
}

// Haversine formula on angles in degrees, with 12735 km as the diameter of the earth. One degree
// of latitude on the same meridian gives 12735 * asin(sin(0.5°)), about 111.1 km or 69.1 miles.
double GreatCircleDistance(double lat1, double lon1, double lat2, double lon2, bool inMiles) {
    const double rad = M_PI / 180.0;
    double p1 = lat1 * rad, p2 = lat2 * rad;
    double dp = (lat2 - lat1) * rad, dl = (lon2 - lon1) * rad;
    double a = std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    // Rounding can push the root slightly above 1 for opposite points, where asin would return
    // NaN.
    double d = 12735.0 * std::asin(std::fmin(1.0, std::sqrt(a)));
    return inMiles ? d / 1.6093 : d;
}

const void* GetArcCommodityField(void* object, void*) {
    static const char* result = nullptr;
    // The caller gets the address of a text pointer, not the text itself, and has to read through
    // it once more.
    result = CommodityDisplayText(static_cast<Arc*>(object)->commodity, DisplayMode());
    return &result;
}

const void* GetArcCommodityIdField(void* object, void*) {
    static const char* result = nullptr;
    Commodity* c = static_cast<Arc*>(object)->commodity;
    // A missing commodity or id gives an empty text, so the pointer behind the returned address is
    // not null.
    result = c && c->commodityId ? c->commodityId : g_empty;
    return &result;
}

const void* GetArcFromField(void* o, void*) { return EndText(static_cast<Arc*>(o), true, false); }
const void* GetArcFromIdField(void* o, void*) { return EndText(static_cast<Arc*>(o), true, true); }
const void* GetArcToField(void* o, void*) { return EndText(static_cast<Arc*>(o), false, false); }
const void* GetArcToIdField(void* o, void*) { return EndText(static_cast<Arc*>(o), false, true); }

const void* GetArcDistanceField(void* object, void*) {
    // A missing position gives 0: another arc's distance must never show up here.
    static double result = 0.0;
    // A call that arrives while a distance is being computed returns at once with the 0 set below,
    // which prevents endless recursion. The flag must be cleared before the normal return.
    static bool busy = false;
    auto* arc = static_cast<Arc*>(object);
    if (OptimizationRunning) {
        result = arc->distance;
        return &result;
    }
    if (busy) return &result;
    busy = true;
    result = 0.0;
    double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
    Node* fromExamined = nullptr;
    Node* toExamined = nullptr;
    Node* fromNode = arc->fromLink ? arc->fromLink->node : nullptr;
    Node* toNode = arc->toLink ? arc->toLink->node : nullptr;
    bool hasFrom = fromNode && EndPosition(fromNode, arc->fromLink, &lat1, &lon1, &fromExamined);
    bool hasTo = toNode && EndPosition(toNode, arc->toLink, &lat2, &lon2, &toExamined);
    if (hasFrom && hasTo) {
        // Both ends lie in the same place, so the distance would be 0. If the examined from node
        // has the category "Transportation", the block named in field 2 of its name supplies the
        // start instead: "T^Oil^Paris" measures from "Paris". If that block is not found or has no
        // coordinates, the distance stays 0.
        if (lat1 == lat2 && lon1 == lon2) {
            Root* root = CurrentModelRoot();
            if (fromExamined && fromExamined->category && !std::strcmp(fromExamined->category, "Transportation") &&
                root && root->blockTree) {
                BlockTree* e = FindEntryByBlockName(root->blockTree, KeyField2(fromExamined->name).c_str());
                Block* b = e && e->set ? e->set->block : nullptr;
                if (b && b->longitude < 1e20 && b->latitude < 1e20) {
                    lat1 = b->latitude;
                    lon1 = b->longitude;
                }
            }
        }
        Root* root = CurrentModelRoot();
        // This bit of the display options selects miles; without it, or without a root, the result
        // is in kilometres.
        bool miles = root && (root->displayOptions & 0x4000u);
        result = GreatCircleDistance(lat1, lon1, lat2, lon2, miles);
    }
    busy = false;
    return &result;
}

const void* GetNodeCommodityField(void* object, void*) {
    static const char* result = nullptr;
    Commodity* c = GetNodeMainCommodity(static_cast<Node*>(object));
    // Shows the main commodity in the same format as the arc field, and an empty text for a node
    // without one.
    result = c ? CommodityDisplayText(c, DisplayMode()) : g_empty;
    return &result;
}

const void* GetNodeCommodityIdField(void* object, void*) {
    static const char* result = nullptr;
    Commodity* c = GetNodeMainCommodity(static_cast<Node*>(object));
    result = c && c->commodityId ? c->commodityId : g_empty;
    return &result;
}
