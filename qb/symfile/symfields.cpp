// The generic field writer and reader of command files over the class field tables, with the number
// forms, the 1e-8 zeroing count and the positive-value checks.
#include "symfile/symfields.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "console/log.h"
#include "console/textutil.h"
#include "kernel/classfields.h"
#include "kernel/classids.h"
#include "kernel/fields.h"
#include "kernel/lpindex.h"
#include "kernel/ls.h"
#include "kernel/queries.h"
#include "kernel/methods.h"
#include "kernel/checks.h"
#include "kernel/nodeclasses.h"
#include "kernel/nodeuom.h"
#include "kernel/uom.h"
#include "kernel/validate.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/walkers.h"
#include "symfile/filemanager.h"
#include "symfile/symimport.h"
#include "symfile/symline.h"
#include "symfile/symnumber.h"
#include "symfile/symreader.h"
#include "symfile/symrecords_int.h"
#include "symfile/symwrite.h"
#include "symfile/tagindex.h"
#include "kernel/tagtable.h"

namespace {

bool g_revenueSwitch = true;
uint32_t g_amountsRead = 0;
bool g_amountsGiveTheModel = true;

// Per tag: kBaseAmountRead for an amount in the base currency that has a twin in the object's
// currency ("<cost>" and "<costincurrency>"), kCurrencyAmountRead for the twin, 0 for the rest.
std::array<uint8_t, SS_TAG_COUNT> BuildAmountKinds() {
    std::array<uint8_t, SS_TAG_COUNT> kinds{};
    constexpr std::string_view kSuffix = "incurrency>";
    std::unordered_set<std::string_view> names(std::begin(SSTagNames), std::end(SSTagNames));
    for (size_t t = 0; t < SS_TAG_COUNT; ++t) {
        const std::string_view name = SSTagNames[t];
        if (name.size() > kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix) {
            kinds[t] = kCurrencyAmountRead;
            continue;
        }
        if (name.size() < 2 || name.back() != '>') continue;
        std::string twin(name.substr(0, name.size() - 1));
        twin += kSuffix;
        if (names.count(twin) != 0) kinds[t] = kBaseAmountRead;
    }
    return kinds;
}
const std::array<uint8_t, SS_TAG_COUNT> kAmountKinds = BuildAmountKinds();

// The element flag bits that mark on a node or arc the kinds of amount its lines gave.
constexpr uint32_t kBaseAmountGivenFlag = ObjFlagBaseAmountGiven;
constexpr uint32_t kCurrencyAmountGivenFlag = ObjFlagCurrencyAmountGiven;
constexpr uint32_t kAmountGivenFlags = kBaseAmountGivenFlag | kCurrencyAmountGivenFlag;

// What the kinds of amount one read gave its object mean while a file is read. Once the file has
// given both kinds, the conversions after the read keep what it gave (one kind: the other computed
// from it; both: the model's setting), not what the lines before gave. While a whole model is read,
// the node or arc the object belongs to keeps them for the load's end.
void NoteAmountsGiven(void* object, uint32_t kinds) {
    if (!SymIsLoading()) return;
    if (g_amountsRead == (kBaseAmountRead | kCurrencyAmountRead)) SetLoadCurrencyMode(SymCurrencyModeOfAmounts(kinds));
    if (!g_amountsGiveTheModel) return;
    // The lines of a file come in runs of one class: the class tests of the last read hold.
    static struct {
        int32_t objectClass = -1;
        bool bucket = false;
        int32_t ownerClass = -1;
        bool marked = false;
    } last;
    if (const int32_t objectClass = ClassOf(object); objectClass != last.objectClass) {
        last.objectClass = objectClass;
        last.bucket = ObjDerivesFrom(object, ClassBucket);
    }
    void* owner = last.bucket ? static_cast<Bucket*>(object)->owner : object;
    if (owner == nullptr) return;
    if (const int32_t ownerClass = ClassOf(owner); ownerClass != last.ownerClass) {
        last.ownerClass = ownerClass;
        last.marked = ownerClass == ClassArc || IsNodeClass(ownerClass);
    }
    if (!last.marked) return;
    static_cast<Element*>(owner)->flags |= ((kinds & kBaseAmountRead) != 0 ? kBaseAmountGivenFlag : 0) |
                                           ((kinds & kCurrencyAmountRead) != 0 ? kCurrencyAmountGivenFlag : 0);
}

char* At(void* object, int32_t position) { return static_cast<char*>(object) + position; }

bool IsRevenueTag(uint32_t tag) {
    return tag == Tag_revenue || tag == Tag_revenueincurrency || tag == Tag_supplyrevenue ||
           tag == Tag_supplyrevenueincurrency || tag == Tag_demandrevenue || tag == Tag_demandrevenueincurrency;
}

bool IsTwoState(FieldType t) { return t == FieldType::Boolean || t == FieldType::YesNo || t == FieldType::OnOff; }
bool IsThreeState(FieldType t) {
    return t == FieldType::BooleanIgnore || t == FieldType::YesNoIgnore || t == FieldType::OnOffIgnore;
}

void WriteQuoted(SaveFileManager* m, uint32_t tag, const char* value) { SymPutTagValue(m, SSTagNames[tag], value, true); }

// The tag texts' lengths, counted once: the field writer writes millions of pairs in a large save.
size_t TagLength(uint32_t tag) {
    static const auto lengths = [] {
        std::array<uint16_t, SS_TAG_COUNT> l{};
        for (size_t i = 0; i < l.size(); ++i) l[i] = static_cast<uint16_t>(std::strlen(SSTagNames[i]));
        return l;
    }();
    return lengths[tag];
}

void WritePair(SymPairBuffer& out, uint32_t tag, const char* value, size_t length) {
    out.put(SSTagNames[tag], TagLength(tag), value, length, false);
}
template <size_t N>
void WritePair(SymPairBuffer& out, uint32_t tag, const char (&word)[N]) {
    WritePair(out, tag, word, N - 1);
}
void WriteNumber(SymPairBuffer& out, uint32_t tag, double value) {
    char number[kSymNumberBufferSize];
    const size_t length = SymFormatNumberLength(number, value);
    WritePair(out, tag, number, length);
}
void WriteInteger(SymPairBuffer& out, uint32_t tag, int32_t value) {
    char number[16];
    const auto result = std::to_chars(number, number + sizeof number, value);
    WritePair(out, tag, number, static_cast<size_t>(result.ptr - number));
}
void WriteQuoted(SymPairBuffer& out, uint32_t tag, const char* value) {
    out.put(SSTagNames[tag], TagLength(tag), value, std::strlen(value), true);
}

// Double quotes become apostrophes in the object's own text; true when something is left after trimming.
bool QuoteSafe(char* text) {
    bool blankOnly = true;
    for (char* p = text; *p != 0; ++p) {
        if (*p == '"') *p = '\'';
        if (!(*p == ' ' || (*p >= '\t' && *p <= '\r'))) blankOnly = false;
    }
    return !blankOnly;
}

void WriteString(SymPairBuffer& m, void* object, const FieldDesc& f, bool skipPeriodText) {
    const uint32_t tag = f.tag;
    if (ClassOf(object) == ClassRoot && (tag == Tag_demandPlanName || tag == Tag_supplyPlanName)) return;
    if (skipPeriodText && tag == Tag_period) return;
    char* text = *reinterpret_cast<char**>(At(object, f.position));
    const bool idTag = tag == Tag_commodityId || tag == Tag_integrationId || tag == Tag_fromId || tag == Tag_toId;
    if (text == nullptr) {
        if (tag == Tag_commodityId || tag == Tag_integrationId) WriteQuoted(m, tag, "undefined");
        return;
    }
    // Texts nothing refers to keep their double quotes; names and ids are written as the other
    // records name them, with apostrophes.
    if (SymIsFreeTextTag(tag)) {
        m.putFreeText(SSTagNames[tag], TagLength(tag), text);
        return;
    }
    if (!QuoteSafe(text)) {
        if (idTag) WriteQuoted(m, tag, "undefined");
        return;
    }
    m.putQuoted(SSTagNames[tag], TagLength(tag), text);
}

int32_t ToInt32(double value) {
    const double t = std::trunc(value);
    if (!(t >= -2147483648.0 && t <= 2147483647.0)) return INT32_MIN;
    return static_cast<int32_t>(t);
}

// The bytes of a field SymApplyReadFields copies: 0 for the texts, which it does not.
size_t ReadFieldSize(FieldType type) {
    if (IsTwoState(type) || IsThreeState(type)) return sizeof(uint8_t);
    if (type == FieldType::Integer || type == FieldType::PosInteger || type == FieldType::Multi) return sizeof(int32_t);
    if (type == FieldType::Double || type == FieldType::PosDouble) return sizeof(double);
    return 0;
}

void ReplaceString(void* object, const FieldDesc& f, const char* value) {
    char** slot = reinterpret_cast<char**>(At(object, f.position));
    if (*slot != nullptr && std::strcmp(*slot, value) == 0) return;
    LSFreeString(*slot);
    *slot = LSCopyString(value);
}

}  // namespace

bool SymIsFreeTextTag(uint32_t tag) {
    return tag == Tag_description || tag == Tag_riskStrategyDescription || tag == Tag_family ||
           (tag >= Tag_userDefinedField1 && tag <= Tag_userDefinedField4);
}

// A StorageDemandBkt of a storage node in the "Demand" category may carry negative costs.
bool SymNegativeAllowed(void* object, const FieldDesc& f) {
    if (ClassOf(object) != ClassStorageDemandBkt || f.label == nullptr) return false;
    if (std::strcmp(f.label, "Cost") != 0 && std::strcmp(f.label, "Cost in Currency") != 0 &&
        std::strcmp(f.label, "Risk Adjusted Cost") != 0)
        return false;
    void* owner = static_cast<Bucket*>(object)->owner;
    if (owner == nullptr) return false;
    const int32_t row = FindFieldByLabel(ClassOf(owner), "Category");
    if (row < 0) return false;
    const FieldDesc& category = ClassFieldTable(ClassOf(owner)).rows[row];
    if (category.type != FieldType::String && category.type != FieldType::NestedString) return false;
    const char* text = *reinterpret_cast<char**>(At(owner, category.position));
    return text != nullptr && std::strcmp(text, "Demand") == 0;
}


int32_t RiskCostChangedOffset(int32_t classId) {
    switch (classId) {
        case ClassSupplyBkt: return offsetof(SupplyBkt, riskCostChanged);
        case ClassStorageBkt: return offsetof(StorageBkt, riskCostChanged);
        case ClassStorageDemandBkt: return offsetof(StorageDemandBkt, base.riskCostChanged);
        case ClassMachineBkt:
        case ClassCrewBkt:
        case ClassToolBkt: return offsetof(MachineBkt, riskCostChanged);
        case ClassMachineDeltaBkt: return offsetof(MachineDeltaBkt, base.riskCostChanged);
        case ClassMonitorBkt: return offsetof(MonitorBkt, riskCostChanged);
        case ClassDemandBkt: return offsetof(DemandBkt, riskCostChanged);
        case ClassControllerBkt: return offsetof(ControllerBkt, riskCostChanged);
        case ClassArcBkt: return offsetof(ArcBkt, riskCostChanged);
        case ClassStorageCoverBkt: return offsetof(StorageCoverBkt, riskCostChanged);
        case ClassStorageCoverLocalBkt: return offsetof(StorageCoverLocalBkt, riskCostChanged);
        default: return -1;
    }
}



uint32_t SymCurrencyAmountsRead() { return g_amountsRead; }
void SymSetCurrencyAmountsRead(uint32_t kinds) { g_amountsRead = kinds; }
bool SymAmountsReadGiveTheModel() { return g_amountsGiveTheModel; }
void SymSetAmountsReadGiveTheModel(bool whole) { g_amountsGiveTheModel = whole; }
uint32_t SymCurrencyModeOfAmounts(uint32_t kinds) {
    return kinds == kBaseAmountRead ? 2 : kinds == kCurrencyAmountRead ? 1 : 0;
}

uint32_t SymTakeAmountsGiven(LoadSave* nodeOrArc) {
    uint32_t& flags = reinterpret_cast<Element*>(nodeOrArc)->flags;
    const uint32_t kinds = ((flags & kBaseAmountGivenFlag) != 0 ? kBaseAmountRead : 0) |
                           ((flags & kCurrencyAmountGivenFlag) != 0 ? kCurrencyAmountRead : 0);
    flags &= ~kAmountGivenFlags;
    return kinds;
}

void SymForgetAmountsGiven(Root* root) {
    if (root == nullptr || root->topGraph == nullptr) return;
    ForEachNodeAndArc(
        root->topGraph,
        [](void*, void* object) {
            SymTakeAmountsGiven(static_cast<LoadSave*>(object));
            return 0;
        },
        nullptr);
}

void SetSymRevenueSwitch(bool on) { g_revenueSwitch = on; }
bool SymRevenueSwitch() { return g_revenueSwitch; }

int SymFieldCount(void* object) { return static_cast<int>(ClassFieldTable(ClassOf(object)).count); }

void SymWriteFields(SaveFileManager* m, void* object, int first, int last, bool skipPeriodText) {
    const int32_t classId = ClassOf(object);
    const FieldTable& table = ClassFieldTable(classId);
    last = std::min<int>(last, static_cast<int>(table.count));
    SymPairBuffer out(m);
    for (int i = std::max(first, 0); i < last; ++i) {
        const FieldDesc& f = table.rows[i];
        if (f.tag == 0 || f.tag == Tag_planId || f.tag >= static_cast<uint32_t>(SS_TAG_COUNT)) continue;
        if (IsRevenueTag(f.tag) && !g_revenueSwitch) continue;
        if (f.tag == Tag_riskStrategy && ClassLacksRiskStrategy(classId)) continue;
        const auto type = f.type;
        if (IsTwoState(type)) {
            if (*reinterpret_cast<uint8_t*>(At(object, f.position)) != 0) WritePair(out, f.tag, "True");
            else WritePair(out, f.tag, "False");
        } else if (IsThreeState(type)) {
            const uint8_t v = *reinterpret_cast<uint8_t*>(At(object, f.position));
            if (v == 0) WritePair(out, f.tag, "False");
            else if (v == 1) WritePair(out, f.tag, "True");
            else WritePair(out, f.tag, "Ignore");
        } else if (type == FieldType::Integer || type == FieldType::PosInteger || type == FieldType::Multi) {
            const int32_t v = *reinterpret_cast<int32_t*>(At(object, f.position));
            if (f.tag == Tag_reportBy && type != FieldType::Multi)
                WriteQuoted(out, f.tag, v == 1 ? "riskAdjustedCost" : v == 2 ? "profit" : "cost");
            else
                WriteInteger(out, f.tag, v);
        } else if (type == FieldType::Double || type == FieldType::PosDouble) {
            WriteNumber(out, f.tag, *reinterpret_cast<double*>(At(object, f.position)));
        } else if (type == FieldType::FuncDouble) {
            // A computed row without a computation of its own is left out (its getter aborts); a
            // computed value is never read back.
            if (f.getter == nullptr || f.getter == FieldGetterPending) continue;
            const auto* v = static_cast<const double*>(f.getter(object, nullptr));
            if (v != nullptr) WriteNumber(out, f.tag, *v);
        } else if (type == FieldType::String) {
            WriteString(out, object, f, skipPeriodText);
        } else if (type == FieldType::NestedString) {
            char* text = *reinterpret_cast<char**>(At(object, f.position));
            if (text == nullptr) continue;
            if (QuoteSafe(text)) out.putQuoted(SSTagNames[f.tag], TagLength(f.tag), text);
        }
    }
    const int32_t riskOffset = RiskCostChangedOffset(classId);
    if (riskOffset >= 0)
        WriteInteger(out, Tag_riskCostChanged, *reinterpret_cast<int32_t*>(At(object, riskOffset)));
    if (classId == ClassLimiterBkt) {
        // An empty text is a recorded decision to use no output; left out, it would read back as
        // "Invalid" (no decision).
        char* last = static_cast<LimiterBkt*>(object)->lastCommodities;
        if (last != nullptr) {
            // As in every text, a double quote inside would end the value when the line is read back;
            // the commodity names it lists are written the same way.
            QuoteSafe(last);
            WriteQuoted(out, Tag_lastCommodities, last);
        }
    }
    out.flush();
    m->endGroup();
}

void WriteBucketStat(SaveFileManager* m, void* object) {
    if (!ObjDerivesFrom(object, ClassBucket)) return;
    auto* bucket = static_cast<Bucket*>(object);
    const uint32_t entries = GetLPIndexTable(ClassOf(object)).count;
    if (entries == 0) {
        LSFreeString(bucket->name);
        bucket->name = nullptr;
        return;
    }
    if (bucket->name == nullptr) return;
    std::string text = bucket->name;
    while (text.size() > 1 && text.back() == '0') text.pop_back();
    // A double quote read into the text would end the value on the next load and cut the line; an
    // apostrophe stands for the same status (neither is a digit).
    for (char& c : text)
        if (c == '"') c = '\'';
    if (!text.empty()) WriteQuoted(m, Tag_stat, text.c_str());
}

namespace {

// ReadBucketStat; lineTags, when given, is the set of tags of the (paired) line.
void ReadStat(void* object, int wordCount, char** words, const SymLineTags* lineTags) {
    // Whether the class is a bucket class and its count of LP index entries, for the class asked for
    // last (a load reads the buckets of a few classes line after line); both depend on the class table.
    static struct {
        const void* table = nullptr;
        int32_t classId = -1;
        bool bucket = false;
        uint32_t entries = 0;
    } last;
    const int32_t classId = ClassOf(object);
    if (classId != last.classId || LSTable() != last.table) {
        last.table = LSTable();
        last.classId = classId;
        last.bucket = ObjDerivesFrom(object, ClassBucket);
        last.entries = last.bucket ? GetLPIndexTable(classId).count : 0;
    }
    if (!last.bucket) return;
    auto* bucket = static_cast<Bucket*>(object);
    const uint32_t entries = last.entries;
    if (entries == 0) {
        LSFreeString(bucket->name);
        bucket->name = nullptr;
        return;
    }
    char value[kSymValueBufferSize];
    if (lineTags != nullptr && !lineTags->Has(Tag_stat)) return;
    if (GetTagValue(value, wordCount, words, Tag_stat) == nullptr) return;
    std::string text(entries, '0');
    const size_t n = std::min<size_t>(entries, std::strlen(value));
    text.replace(0, n, value, n);
    LSFreeString(bucket->name);
    bucket->name = LSCopyString(text.c_str());
}

}  // namespace

void ReadBucketStat(void* object, int wordCount, char** words) { ReadStat(object, wordCount, words, nullptr); }

void SymReadRiskCostChanged(void* bucket, int wordCount, char** words) {
    if (SymLineLacksTag(wordCount, words, Tag_riskCostChanged)) return;  // most lines
    const int32_t offset = RiskCostChangedOffset(ClassOf(bucket));
    if (offset < 0) return;
    char value[kSymValueBufferSize];
    if (GetTagValue(value, wordCount, words, Tag_riskCostChanged) == nullptr) return;
    *reinterpret_cast<int32_t*>(At(bucket, offset)) = std::atoi(value);
}

namespace {

bool IsLabel(const FieldDesc& f, const char* label) { return f.label != nullptr && std::strcmp(f.label, label) == 0; }

}  // namespace

void ImportUnitStep(void* object, const FieldDesc& f, double factor) {
    // Records read under a field-list variant (find queries) are patterns, not model objects.
    if (!IsImportingFile() || CurrentFieldTables() != StandardFieldTables()) return;
    auto* header = static_cast<LoadSave*>(object);
    FieldRef changed{object, &f};
    const bool unitField = IsLabel(f, "Unit of Measure") || IsLabel(f, "Storage Level UOM");
    // A node is checked after each of its list fields (unit, currency, risk strategy, category); the
    // currency check tells an undefined code once per import. An arc's currency check has no such
    // notice and an arc often has no currency at all, so arcs are checked after their unit only.
    if (header->classId == ClassArc) {
        if (unitField) ValidateArcFields(header, &changed, &factor);
    } else if (IsNodeClass(header->classId)) {
        ValidateNodeFields(header, &changed, &factor);
    } else if (header->classId == ClassPALink || header->classId == ClassBlenderLink ||
               header->classId == ClassSeparatorLink) {
        QueryCell cell{object, &f, 0, 0, nullptr, nullptr};
        if (header->classId == ClassPALink) verifyPALink(header, &cell, &factor);
        else if (header->classId == ClassBlenderLink) verifyBlALink(header, &cell, &factor);
        else verifySepALink(header, &cell, &factor);
    }
}

void SymImportArcUnit(Arc* arc, const char* unit) {
    const int32_t row = FindFieldByLabel(ClassArc, "Unit of Measure");
    const double factor = IsImportingFile() ? GetObjUomFactor(reinterpret_cast<LoadSave*>(arc), unit) : 1.0;
    const std::string stored = UOMManager::instance()->findUomName(unit);
    LSSetString(&arc->uom, stored.empty() ? unit : stored.c_str());
    if (row >= 0) ImportUnitStep(arc, ClassFieldTable(ClassArc).rows[row], factor);
}

int RepairObjUom(void* /*context*/, void* object) {
    if (IsNodeClass(ClassOf(object))) {
        UpdateNodeUom(*UOMManager::instance(), static_cast<Node*>(object));
        return 0;
    }
    if (ClassOf(object) != ClassArc) return 0;
    auto* arc = static_cast<Arc*>(object);
    Commodity* commodity = arc->commodity;
    if (commodity == nullptr || (commodity->name != nullptr && std::strcmp(commodity->name, "-Storage Level") == 0))
        return 0;
    UOMManager* units = UOMManager::instance();
    const bool fits = arc->uom != nullptr && std::strcmp(arc->uom, "Default_UOM") != 0 &&
                      units->commodityHasUom(arc->uom, commodity);
    if (!fits) {
        // Most arcs already hold the base unit's text (a new arc is given it): nothing to replace then.
        const std::string base = units->baseUom(commodity);
        if (arc->uom == nullptr || std::strcmp(arc->uom, base.c_str()) != 0) {
            LSFreeString(arc->uom);
            arc->uom = LSCopyString(base.c_str());
        }
    }
    return 0;
}

namespace {

// The rows of a field table a paired line can fill, found from the line's tags: the table's tags as a
// set of the line's tag ids, the rows of each tag, and the rows read whether or not their tag is there
// (the units). A bucket class has some forty rows and a line a few tags, and a large model's load
// reads millions of buckets.
struct FieldRowIndex {
    const FieldDesc* rows = nullptr;
    uint32_t count = 0;
    SymLineTags tags;                    // the tags of the rows below
    std::vector<uint16_t> start;         // per tag id, where its rows begin in byTag
    std::vector<uint16_t> byTag;         // row numbers grouped by tag, in row order
    std::vector<uint16_t> always;        // the unit rows, in row order
};

const FieldRowIndex& RowIndexOf(const FieldTable& table) {
    static std::vector<std::unique_ptr<FieldRowIndex>> indexes;
    // The last tables asked for answer first: a load reads a node, its bucket and an arc's bucket
    // line after line, and the search below grows with the classes read.
    static const FieldRowIndex* recent[4] = {nullptr, nullptr, nullptr, nullptr};
    static unsigned next = 0;
    for (const FieldRowIndex* index : recent)
        if (index != nullptr && index->rows == table.rows && index->count == table.count) return *index;
    for (const auto& index : indexes)
        if (index->rows == table.rows && index->count == table.count) {
            recent[next++ & 3] = index.get();
            return *index;
        }
    FieldRowIndex index;
    index.rows = table.rows;
    index.count = table.count;
    constexpr uint32_t kTagIds = 64u * kSymLineTagWords;
    std::vector<uint16_t> perTag(kTagIds + 1, 0);
    for (uint32_t i = 0; i < table.count; ++i) {
        const FieldDesc& f = table.rows[i];
        if (f.type == FieldType::NestedString) index.always.push_back(static_cast<uint16_t>(i));
        else if (f.tag != 0 && f.tag < kTagIds) ++perTag[f.tag + 1];
    }
    for (uint32_t t = 0; t < kTagIds; ++t) perTag[t + 1] = static_cast<uint16_t>(perTag[t + 1] + perTag[t]);
    index.start = perTag;
    index.byTag.resize(perTag[kTagIds]);
    for (uint32_t i = 0; i < table.count; ++i) {
        const FieldDesc& f = table.rows[i];
        if (f.type == FieldType::NestedString || f.tag == 0 || f.tag >= kTagIds) continue;
        index.byTag[perTag[f.tag]++] = static_cast<uint16_t>(i);
        index.tags.bits[f.tag >> 6] |= uint64_t{1} << (f.tag & 63);
    }
    indexes.push_back(std::make_unique<FieldRowIndex>(std::move(index)));
    recent[next++ & 3] = indexes.back().get();
    return *indexes.back();
}

// Tables up to this many rows are read through the index (every class's table is far smaller).
constexpr uint32_t kIndexedRows = 512;

// The rows from first to last the line's tags fill, with the unit rows, in row order; their count.
int FindPairedRows(const FieldTable& table, const SymLineTags& line, int first, int last, uint16_t* rows) {
    int n = 0;
    const FieldRowIndex& index = RowIndexOf(table);
    for (uint16_t r : index.always)
        if (r >= first && r < last) rows[n++] = r;
    for (int w = 0; w < kSymLineTagWords; ++w)
        for (uint64_t bits = line.bits[w] & index.tags.bits[w]; bits != 0; bits &= bits - 1) {
            const uint32_t tag = static_cast<uint32_t>(w) * 64u + static_cast<uint32_t>(__builtin_ctzll(bits));
            for (uint32_t k = index.start[tag]; k < index.start[tag + 1]; ++k)
                if (index.byTag[k] >= first && index.byTag[k] < last) rows[n++] = index.byTag[k];
        }
    std::sort(rows, rows + n);
    return n;
}

// FindPairedRows, answered from the last few answers: the lines of a large file read the same tags
// into records of the same few classes, line after line.
int PairedRows(const FieldTable& table, const SymLineTags& line, int first, int last, uint16_t* rows) {
    struct Answer {
        const FieldDesc* rows = nullptr;
        uint32_t count = 0;
        int first = 0, last = 0;
        SymLineTags line;
        int n = 0;
        uint16_t found[kIndexedRows];
    };
    static Answer answers[4];
    static unsigned next = 0;
    for (const Answer& a : answers)
        if (a.rows == table.rows && a.rows != nullptr && a.count == table.count && a.first == first && a.last == last &&
            std::equal(std::begin(line.bits), std::end(line.bits), std::begin(a.line.bits))) {
            std::copy(a.found, a.found + a.n, rows);
            return a.n;
        }
    const int n = FindPairedRows(table, line, first, last, rows);
    Answer& a = answers[next++ & 3];
    a.rows = table.rows;
    a.count = table.count;
    a.first = first;
    a.last = last;
    a.line = line;
    a.n = n;
    std::copy(rows, rows + n, a.found);
    return n;
}

}  // namespace

int SymReadFields(void* object, int wordCount, char** words, int first, int last) {
    return SymReadFields(object, wordCount, words, first, last, nullptr);
}

bool SymLineReadsOnlyTag(const void* object, int wordCount, char** words, uint32_t tag) {
    if (IsImportingFile() || tag >= 64u * kSymLineTagWords) return false;
    SymLineTags line;
    if (!SymGetLineTags(wordCount, words, &line)) return false;
    const FieldTable& table = ClassFieldTable(ClassOf(object));
    if (table.count > kIndexedRows) return false;
    // The lines of one node carry the same tags one after the other: the last answer holds for the
    // same table, tag and set of tags.
    static struct {
        const FieldDesc* rows = nullptr;
        uint32_t count = 0;
        uint32_t tag = 0;
        SymLineTags line;
        bool answer = false;
    } last;
    if (last.rows == table.rows && last.count == table.count && last.tag == tag &&
        std::equal(std::begin(line.bits), std::end(line.bits), std::begin(last.line.bits)))
        return last.answer;
    last.rows = table.rows;
    last.count = table.count;
    last.tag = tag;
    last.line = line;
    last.answer = false;
    const FieldRowIndex& index = RowIndexOf(table);
    // The unit rows are read whenever the line names them.
    for (uint16_t r : index.always)
        if (table.rows[r].tag != 0 && line.Has(table.rows[r].tag)) return false;
    for (int w = 0; w < kSymLineTagWords; ++w)
        for (uint64_t bits = line.bits[w] & index.tags.bits[w]; bits != 0; bits &= bits - 1) {
            const uint32_t t = static_cast<uint32_t>(w) * 64u + static_cast<uint32_t>(__builtin_ctzll(bits));
            for (uint32_t k = index.start[t]; k < index.start[t + 1]; ++k) {
                const FieldType type = table.rows[index.byTag[k]].type;
                if (type == FieldType::None || type == FieldType::FuncString || type == FieldType::FuncDouble) continue;
                if (t != tag || type != FieldType::String) return false;
            }
        }
    last.answer = true;
    return true;
}

int SymReadFields(void* object, int wordCount, char** words, int first, int last, SymReadCopy* copy) {
    if (copy != nullptr) {
        copy->exact = true;
        copy->count = 0;
    }
    // A value that came from more than the line's text (or a warning, a count, a unit step): another
    // record reading the same line may come out differently.
    auto inexact = [copy] {
        if (copy != nullptr) copy->exact = false;
    };
    // The row's value as stored, once the row is read.
    auto note = [copy](int row, const FieldDesc& f, const char* at) {
        if (copy == nullptr) return;
        const size_t size = ReadFieldSize(f.type);
        if (size == 0 || copy->count >= kSymReadCopyRows) {
            copy->exact = false;
            return;
        }
        copy->rows[copy->count] = static_cast<uint16_t>(row);
        copy->values[copy->count] = 0;
        std::memcpy(&copy->values[copy->count], at, size);
        ++copy->count;
    };
    // A class has many more fields than a line has tags: a paired line says which tags it carries,
    // and only the rows of those tags are read; on another line a filter rules out most absent ones
    // without a search.
    SymLineTags tags;
    const bool paired = SymGetLineTags(wordCount, words, &tags);
    ReadStat(object, wordCount, words, paired ? &tags : nullptr);
    const int32_t classId = ClassOf(object);
    const FieldTable& table = ClassFieldTable(classId);
    last = std::min<int>(last, static_cast<int>(table.count));
    first = std::max(first, 0);
    char value[kSymValueBufferSize];
    SymLineTagFilter present;
    if (!paired) SymBuildTagFilter(wordCount, words, &present);
    // A bucket of a class with LP entries keeps its text when the line has no "<stat>".
    if (copy != nullptr)
        copy->stat = ObjDerivesFrom(object, ClassBucket) &&
                     (!paired || tags.Has(Tag_stat) || GetLPIndexTable(classId).count == 0);
    uint16_t rows[kIndexedRows];
    uint32_t amountsGiven = 0;
    const bool indexed = paired && table.count <= kIndexedRows;
    const int steps = indexed ? (first < last ? PairedRows(table, tags, first, last, rows) : 0) : last - first;
    for (int step = 0; step < steps; ++step) {
        const int i = indexed ? rows[step] : first + step;
        const FieldDesc& f = table.rows[i];
        if (f.tag == 0) continue;
        const auto type = f.type;
        if (type == FieldType::None || type == FieldType::FuncString || type == FieldType::FuncDouble) continue;
        if (!(paired ? tags.Has(f.tag) : SymTagMayBePresent(present, f.tag)) ||
            GetTagValue(value, wordCount, words, f.tag) == nullptr) {
            // An import validates the object's unit whether or not the line names one.
            if (type == FieldType::NestedString) {
                ImportUnitStep(object, f, 1.0);
                inexact();
            }
            continue;
        }
        char* at = At(object, f.position);
        SymReadingContext context{object, &f};
        if (IsTwoState(type)) {
            const char c = value[0];
            *reinterpret_cast<uint8_t*>(at) = (c == 'T' || c == 't' || c == 'Y' || c == 'y') ? 1 : 0;
        } else if (IsThreeState(type)) {
            const char c = value[0];
            uint8_t v = 2;
            if (c == 'T' || c == 't' || c == 'Y' || c == 'y') v = 1;
            else if (c == 'F' || c == 'f' || c == 'N' || c == 'n') v = 0;
            *reinterpret_cast<uint8_t*>(at) = v;
        } else if (type == FieldType::Integer || type == FieldType::PosInteger || type == FieldType::Multi) {
            auto* slot = reinterpret_cast<int32_t*>(at);
            const int32_t old = *slot;
            int32_t v;
            if (f.tag == Tag_reportBy && type != FieldType::Multi) {
                v = std::strcmp(value, "riskAdjustedCost") == 0 ? 1 : std::strcmp(value, "profit") == 0 ? 2 : 0;
            } else if (double plain = 0; SymParsePlainNumber(value, &plain)) {
                v = ToInt32(plain);
            } else {
                v = ToInt32(SymParseNumber(old, value, &context));
                inexact();
            }
            if (type == FieldType::PosInteger && v < 0) {
                SymLineMessageF(false, "%u data must be positive.", f.tag);
                v = old;
                inexact();
            }
            *slot = v;
        } else if (type == FieldType::Double || type == FieldType::PosDouble) {
            if (f.tag < SS_TAG_COUNT) {
                const uint32_t kind = kAmountKinds[f.tag];
                amountsGiven |= kind;
                if ((kind & ~g_amountsRead) != 0) {
                    g_amountsRead |= kind;
                    SetLoadCurrencyMode(SymCurrencyModeOfAmounts(g_amountsRead));
                }
            }
            auto* slot = reinterpret_cast<double*>(at);
            const double old = *slot;
            double v = 0;
            if (!SymParsePlainNumber(value, &v)) {
                v = SymParseNumber(old, value, &context);
                inexact();
            }
            if (v != 0 && std::fabs(v) < 1e-8) {
                v = 0;
                SymCountSmallValue();
                inexact();
            }
            // A bucket's revenue brings its cost (and what depends on it) along, as a typed revenue does;
            // an import that does not recompute the costs keeps Revenue = -Cost this way.
            if (f.label != nullptr && f.label[0] == 'R' && (IsLabel(f, "Revenue") || IsLabel(f, "Revenue in Currency")) &&
                ObjDerivesFrom(object, ClassBucket) &&
                LSHasMethod(LSTable(), classId, SlotValidateChange)) {
                *slot = v;
                FieldRef changed{object, &f};
                VirtValidateChange(static_cast<LoadSave*>(object), &changed);
                v = *slot;
                inexact();
            }
            if (type == FieldType::PosDouble && v < 0) {
                // Allowed or refused by the record's owner; refused with a warning of its own.
                inexact();
                if (!SymNegativeAllowed(object, f)) {
                    SymLineMessageF(false, "%s data must be positive", SSTagNames[f.tag]);
                    v = old;
                }
            }
            *slot = v;
        } else if (type == FieldType::String) {
            // Texts are kept as saves write them, trimmed: a name given with blanks around it would
            // otherwise refer to something else before a save than after it. A free text as long as
            // the buffer is taken whole from the line: saves write it in full. Names and ids stay
            // within the buffer, as the records that look them up read them.
            std::string whole;
            char* source = value;
            if (SymIsFreeTextTag(f.tag) && std::strlen(value) == kSymValueBufferSize - 1)
                if (const char* word = SymLastFoundValue(wordCount, words)) {
                    whole = word;
                    source = whole.data();
                }
            const char* const text = TrimSpaces(source);
            if (f.tag == Tag_SSCAMset && std::strcmp(text, "Not in a Set") == 0)
                ReplaceString(object, f, "Not in a Set");
            else if ((f.tag == Tag_integrationId || f.tag == Tag_commodityId) && std::strcmp(text, "undefined") == 0)
                ReplaceString(object, f, "");
            else
                ReplaceString(object, f, text);
        } else if (type == FieldType::NestedString) {
            inexact();
            const char* const text = TrimSpaces(value);
            // An imported unit change converts the object's quantities: the unit field by the factor
            // from the old unit to the new one, the storage-level unit at once with its arcs.
            const bool unitField = IsLabel(f, "Unit of Measure");
            const bool levelField = IsLabel(f, "Storage Level UOM");
            double factor = 1.0;
            if (IsImportingFile()) {
                if (unitField) {
                    factor = GetObjUomFactor(static_cast<LoadSave*>(object), text);
                } else if (levelField && IsNodeClass(classId)) {
                    SetStorageLevelUom(*UOMManager::instance(), static_cast<Node*>(object), text);
                }
            }
            // A unit named in another case takes the spelling of the unit list.
            std::string unit;
            if (unitField || levelField) unit = UOMManager::instance()->findUomName(text);
            ReplaceString(object, f, unit.empty() ? text : unit.c_str());
            ImportUnitStep(object, f, factor);
        }
        note(i, f, at);
    }
    if (classId == ClassLimiterBkt) {
        inexact();
        if (GetTagValue(value, wordCount, words, Tag_lastCommodities) != nullptr) {
            auto* bucket = static_cast<LimiterBkt*>(object);
            LSFreeString(bucket->lastCommodities);
            bucket->lastCommodities = LSCopyString(value);
        }
    }
    if (amountsGiven != 0) NoteAmountsGiven(object, amountsGiven);
    return 1;
}

namespace {

// The values a read copy sets, as byte positions and sizes in the record: an arc line fills eleven
// buckets after the first with the same few values.
struct ReadStores {
    int count = -1;  // -1: not filled yet
    int32_t position[kSymReadCopyRows];
    uint8_t size[kSymReadCopyRows];
    uint64_t value[kSymReadCopyRows];

    void fill(const FieldTable& table, const SymReadCopy& copy) {
        count = 0;
        for (int n = 0; n < copy.count; ++n) {
            const FieldDesc& f = table.rows[copy.rows[n]];
            position[count] = f.position;
            size[count] = static_cast<uint8_t>(ReadFieldSize(f.type));
            value[count++] = copy.values[n];
        }
    }
    void apply(void* target) const {
        for (int n = 0; n < count; ++n) {
            char* at = At(target, position[n]);
            if (size[n] == sizeof(double)) std::memcpy(at, &value[n], sizeof(double));
            else std::memcpy(at, &value[n], size[n]);
        }
    }
};

// The "<stat>" text, then the values.
void ApplyReadStores(void* target, int wordCount, char** words, const SymReadCopy& copy, const ReadStores& stores) {
    if (copy.stat) ReadBucketStat(target, wordCount, words);
    stores.apply(target);
}

}  // namespace

void SymApplyReadFields(void* target, int wordCount, char** words, const SymReadCopy& copy) {
    ReadStores stores;
    stores.fill(ClassFieldTable(ClassOf(target)), copy);
    ApplyReadStores(target, wordCount, words, copy, stores);
}

bool SymFillBucketList(Bucket* first, int wordCount, char** words, uint32_t filledFlag) {
    SymReadCopy copy;
    ReadStores stores;
    // The risk-cost-changed flag the line gives every bucket: offset -1 when it gives none.
    int32_t riskOffset = -1;
    int32_t risk = 0;
    for (Bucket* bucket = first; bucket != nullptr; bucket = NextBucket(bucket)) {
        if (bucket != first && copy.exact && ClassOf(bucket) == ClassOf(first)) {
            // SymApplyReadFields with the stores prepared once for the line.
            if (stores.count < 0) stores.fill(ClassFieldTable(ClassOf(first)), copy);
            ApplyReadStores(bucket, wordCount, words, copy, stores);
            bucket->base.flags |= filledFlag;
            if (riskOffset >= 0) std::memcpy(At(bucket, riskOffset), &risk, sizeof risk);
            continue;
        }
        if (SymReadFields(bucket, wordCount, words, 0, SymFieldCount(bucket), bucket == first ? &copy : nullptr) == 0)
            return false;
        bucket->base.flags |= filledFlag;
        SymReadRiskCostChanged(bucket, wordCount, words);
        if (bucket == first) {
            char value[kSymValueBufferSize];
            riskOffset = RiskCostChangedOffset(ClassOf(first));
            if (riskOffset >= 0 && GetTagValue(value, wordCount, words, Tag_riskCostChanged) != nullptr)
                std::memcpy(&risk, At(first, riskOffset), sizeof risk);
            else
                riskOffset = -1;
        }
    }
    return true;
}

void CheckUnrecognizedTags(int32_t classId, int wordCount, char** words, const char* const* extraTags,
                           int extraCount, int lead, int trail) {
    // Most lines have every tag word read by now: only their values are looked at.
    if (lead == 0 && trail == 0 && EveryOddWordRead(wordCount)) {
        for (int i = 2; i < wordCount; i += 2)
            if (words[i][0] == '<') LogPrintf("Data \"%.349s\" has suspicious format.", words[i]);
        return;
    }
    const int end = wordCount - (trail > 0 ? trail : 0);
    for (int i = 1 + (lead > 0 ? lead : 0); i < end; ++i) {
        const char* word = words[i];
        if ((i - lead) % 2 == 1) {
            if (IsWordRead(i) || IsKnownTag(classId, word, extraTags, extraCount)) continue;
            SymLineMessageF(false, "Tag <%.349s> is not recognized.", word);
        } else if (word[0] == '<') {
            LogPrintf("Data \"%.349s\" has suspicious format.", word);
        }
    }
}
