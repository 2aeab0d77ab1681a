// The solution file writer: block lines, column collection from the pattern's label and output
// records, unit-of-measure conversion, header lines and tuples, and the quoted CSV mode.
#include "match/smartoutput.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include <QtCore/QCoreApplication>

#include "console/starttables.h"
#include "kernel/arcs.h"
#include "kernel/conversion.h"
#include "kernel/elements.h"
#include "kernel/fields.h"
#include "kernel/fieldvariants.h"
#include "kernel/ls.h"
#include "kernel/noderecords.h"
#include "kernel/matchrecords.h"
#include "kernel/methods.h"
#include "kernel/naming.h"
#include "kernel/nodeuom.h"
#include "kernel/periods.h"
#include "kernel/uom.h"
#include "kernel/walkers.h"
#include "match/fieldoverrides.h"
#include "match/periodlookup.h"
#include "console/messages.h"
#include "kernel/tagtable.h"

namespace {

const char* SmartText(const char* t) { return t != nullptr ? t : ""; }

// The file's writes: tried while the status is good (normal mode), always in CSV mode.
void Put(FILE* file, const std::string& text) {
    ReportRunState& s = ReportState();
    if (!s.csvMode && s.writeFailed) return;
    // A short write counts as a failure too. The flag is sticky: a later good write does not clear
    // it, and outside CSV mode nothing more is written until ResetOutputWriteStatus.
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) s.writeFailed = true;
}

// Gives the owner's current bucket, or the first one when no current bucket is set. Null comes
// back for a null owner, an object without a bucket list, or an empty list, so callers must test
// the result.
LoadSave* CurrentBucketOf(LoadSave* owner) {
    BucketList list{};
    if (owner == nullptr || !GetBucketList(owner, &list)) return nullptr;
    Bucket* b = *list.current != nullptr ? *list.current : *list.first;
    return b != nullptr ? &b->base.base.base : nullptr;
}

// A field's text in the standard variant, as the element API writes it (numbers with the model's
// decimal places).
std::string FieldText(LoadSave* object, const FieldDesc& f) {
    // The descriptor must be a row of this object's own class table, because its index is taken by
    // pointer difference below. A row from another class's table gives empty text instead of a
    // wrong index.
    const FieldTable& table = ClassFieldTable(object->classId);
    if (table.rows == nullptr || &f < table.rows || &f >= table.rows + table.count) return std::string();
    SearchElement element;
    GetFieldElement(object, FieldListStandard, static_cast<int32_t>(&f - table.rows), &element);
    std::string text;
    FormatElementValue(element, &text);
    // The element is freed only after it has been formatted into the string, which keeps its own
    // copy of the text.
    FreeElementValue(&element);
    return text;
}

// These words go into the FieldTypes header line. CollectObject also tests for the leading
// "Number" when a unit could not be converted, so renaming that word would leave unconverted
// figures in the output.
const char* ValueTypeOf(const FieldDesc& f) {
    if (f.tag == Tag_period) return "PeriodValues:";
    switch (SEValueKind[static_cast<uint32_t>(f.type)]) {
    case SEKindInteger: case SEKindNumber: return "Number";
    case SEKindBoolean: case SEKindBooleanIgnore: return "Boolean";
    default: return "String";
    }
}

// Passed through the walker as a void pointer to CollectObject. It owns nothing: the column vector
// and the period lookup belong to WriteMatchOutput or its caller and must outlive the walk.
struct Collector {
    Root* model;
    Root* pattern;
    uint32_t period;
    std::vector<OutputField>* columns;
    BoundObjectFn bound;
    void* context;
    bool publish;
    PeriodLookup* periods;
};

// Fills the columns' identity fields, from which WriteOutputTuple builds the addnode or addarc
// command. The kind set here selects between the two, so both places must agree on its values.
void FillIdentity(OutputField& c, LoadSave* object, bool node, Period* p) {
    c.periodName = SmartText(p != nullptr ? p->name : nullptr);
    if (node) {
        auto* n = reinterpret_cast<Node*>(object);
        c.kind = 5;
        c.typeName = SmartText(LSTable()[object->classId].name);
        c.name = c.objectName = SmartText(n->name);
        c.integrationId = SmartText(n->integrationId);
        const FieldTable& t = ClassFieldTable(object->classId);
        for (uint32_t i = 0; i < t.count; ++i)
            if (t.rows[i].tag == Tag_commodity) c.commodityText = FieldText(object, t.rows[i]);
        // A node inside blocks is located by the name of its outermost block; a node in no block
        // is its own location. The arc branch applies the same rule to each end and gives an empty
        // text for a missing end.
        Block* outer = GetOutermostBlock(n);
        c.location = SmartText(outer != nullptr ? outer->base.name : n->name);
    } else {
        auto* a = reinterpret_cast<Arc*>(object);
        c.kind = 27;
        Node* from = GetArcFromNode(a);
        Node* to = GetArcToNode(a);
        c.commodity = c.commodityText = SmartText(a->commodity != nullptr ? a->commodity->name : nullptr);
        c.commodityId = SmartText(a->commodity != nullptr ? a->commodity->commodityId : nullptr);
        c.from = SmartText(from != nullptr ? from->name : nullptr);
        c.to = SmartText(to != nullptr ? to->name : nullptr);
        c.fromId = SmartText(from != nullptr ? from->integrationId : nullptr);
        c.toId = SmartText(to != nullptr ? to->integrationId : nullptr);
        c.objectName = SmartText(a->name);
        auto location = [](Node* n) {
            if (n == nullptr) return std::string();
            Block* outer = GetOutermostBlock(n);
            return std::string(SmartText(outer != nullptr ? outer->base.name : n->name));
        };
        c.location = location(from);
        c.toLocation = location(to);
    }
}

// One field position: false when it gives no column. uomOnly: the first pass, which only looks for
// a "uom:" override.
// An override word found at a position: has is set even when the word is empty (which then fails
// as unknown).
struct OverrideWord {
    bool has = false;
    std::string word;
};

// Positions run through three ranges: the object's own text rows, then its bucket's text rows,
// then the record extensions. With 10 own rows and 6 bucket rows, position 12 is bucket row 2 and
// position 17 is extension 1. The label comes from the pattern's label record, the value from the
// model object. CollectObject calls this for each position in both of its passes, so the two must
// see the same position count.
bool CollectOutputField(const Collector& k, LoadSave* patternObject, LoadSave* object, int position, bool ignoreType,
                        OutputField& column, OverrideWord& ov) {
    // The caller reuses one OverrideWord for all positions; without this reset, an override found
    // at one position would also be applied to the next.
    ov = OverrideWord{};
    LoadSave* labelRecord = GetObjLabelRecord(k.pattern, patternObject);
    LoadSave* outputRecord = GetObjOutputRecord(k.pattern, patternObject);
    char** labelExt = GetRecordExtensions(k.pattern, labelRecord);
    char** outputExt = GetRecordExtensions(k.pattern, outputRecord);
    const int32_t bucketClass = GetObjBucketClass(patternObject);
    const FieldClassEntry* text = FieldListOfKind(FieldListText);
    const FieldTable* ownText = text[patternObject->classId].table;
    const FieldTable* perText = bucketClass >= 0 ? text[bucketClass].table : nullptr;
    // With ignoreType both row counts are zero, so position 0 is already extension 0.
    // CollectObject leaves the rows out of its count in the same case; the two must stay in step
    // or the extension index would run past its range.
    const int ownCount = ignoreType || ownText == nullptr ? 0 : static_cast<int>(ownText->count);
    const int perCount = ignoreType || perText == nullptr ? 0 : static_cast<int>(perText->count);
    std::string label;
    int extension = -1;
    const FieldDesc* textRow = nullptr;
    LoadSave* labelHolder = nullptr;
    if (position < ownCount) {
        textRow = &ownText->rows[position];
        labelHolder = labelRecord;
    } else if (position < ownCount + perCount) {
        textRow = &perText->rows[position - ownCount];
        labelHolder = CurrentBucketOf(labelRecord);
    } else {
        extension = position - ownCount - perCount;
    }
    if (textRow != nullptr) {
        // The label is a char pointer stored at the row's byte offset in the record. Rows that are
        // not strings or have no offset are not read, which leaves the label empty and the
        // position without a column.
        if (labelHolder != nullptr && textRow->type == FieldType::String && textRow->position >= 0) {
            char* text = nullptr;
            std::memcpy(&text, reinterpret_cast<char*>(labelHolder) + textRow->position, sizeof text);
            label = SmartText(text);
        }
    } else {
        if (labelExt != nullptr && labelExt[extension] != nullptr) label = labelExt[extension];
        // An extension with an output text but no label still has to be evaluated, for instance
        // for a "uom:" override, so it gets the no-label marker instead of being dropped by the
        // empty test below.
        if (label.empty() && outputExt != nullptr && outputExt[extension] != nullptr && outputExt[extension][0] != 0)
            label = kNoLabel;
    }
    if (label.empty()) return false;
    // A label that is only an override, such as "=uom:kg", takes the marker as its label part, so
    // cutting at the equals sign below does not leave it empty.
    if (label[0] == '=') label = kNoLabel + label;
    // Splits the label at the first equals sign and takes one word after it, skipping leading
    // spaces. "Cost= uom:kg extra" gives the label "Cost" and the word "uom:kg"; "extra" is
    // ignored. "Cost=" gives an empty word with has still set.
    if (const size_t eq = label.find('='); eq != std::string::npos) {
        size_t b = eq + 1;
        while (b < label.size() && std::isspace(static_cast<unsigned char>(label[b]))) ++b;
        size_t e = b;
        while (e < label.size() && !std::isspace(static_cast<unsigned char>(label[e]))) ++e;
        ov.has = true;
        ov.word = label.substr(b, e - b);
        label.resize(eq);
    }
    column.label = label;
    // The standard variant's row of the model object at the same position.
    const FieldDesc* row = nullptr;
    LoadSave* holder = nullptr;
    if (textRow != nullptr) {
        const FieldTable& standard = position < ownCount ? ClassFieldTable(object->classId)
                                                         : ClassFieldTable(GetObjBucketClass(object));
        const int index = position < ownCount ? position : position - ownCount;
        // Text and standard tables are paired by index alone, so their rows must be in the same
        // order. An index past the end of the standard table leaves row null, and the position
        // then gives a column only if it has an override.
        if (index < static_cast<int>(standard.count)) row = &standard.rows[index];
        holder = position < ownCount ? object : k.periods->listRecord(object, k.period);
    }
    // An override column needs neither a row nor a holder, so it returns before the null test
    // further down. No value is read here; CollectObject passes the column and the word to
    // ApplyFieldOverride in its second pass.
    if (ov.has) {
        column.editable = 0;
        if (row != nullptr && row->label != nullptr) column.fieldLabel = row->label;
        return true;
    }
    if (extension >= 0) {
        const char* ext = outputExt != nullptr ? outputExt[extension] : nullptr;
        if (ext == nullptr || ext[0] == 0) return false;
        std::string arg;
        column.editable = 0;
        const int32_t kind = ParseOutputExtension(ext, arg);
        // An override written in the output extension is handed back the same way as one in the
        // label. A label override has already returned above, so it wins when both are present.
        if (kind == ExtensionOverride) {
            ov.has = true;
            ov.word = arg;
            return true;
        }
        const bool node = object->classId != ClassArc;
        if (kind == ExtensionField)
            return GetNodeAssociationField(node ? reinterpret_cast<Node*>(object) : nullptr, column.value,
                                           column.valueType, arg.c_str());
        if (kind == ExtensionFromField || kind == ExtensionToField)
            return GetArcEndAssociationField(node ? nullptr : reinterpret_cast<Arc*>(object), column.value,
                                             column.valueType, arg.c_str(), kind == ExtensionFromField ? "from" : "to");
        return false;
    }
    // A missing holder means there is no record to read for the period, so the position gives no
    // column rather than an empty value.
    if (row == nullptr || holder == nullptr) return false;
    column.editable = row->access == FieldReadOnly ? 0 : 1;
    // The name ignores the row's access setting: it can be edited on an arc and never on a node.
    if (row->tag == Tag_name) column.editable = object->classId == ClassArc ? 1 : 0;
    column.fieldLabel = SmartText(row->label);
    column.tag = row->tag != 0 ? SSTagNames[row->tag] : "";
    column.value = FieldText(holder, *row);
    column.valueType = ValueTypeOf(*row);
    return true;
}

// Handles one pattern object in three steps: find the report unit, convert the bound model object
// to it, then collect the columns and put the object back. Pattern objects without a label record
// or without a bound model object add nothing. After an abort the walk may still call this, and it
// returns at once.
int CollectObject(void* context, void* object) {
    Collector& k = *static_cast<Collector*>(context);
    auto* p = static_cast<LoadSave*>(object);
    if (GetObjLabelRecord(k.pattern, p) == nullptr) return 0;
    ReportRunState& s = ReportState();
    if (s.abort) return 0;
    LoadSave* m = k.bound(k.context, p);
    if (m == nullptr) return 0;
    const bool node = p->classId != ClassArc;
    bool ignoreType = false;
    if (p->classId == ClassProcess) {
        LoadSave* match = GetObjMatchRecord(k.pattern, p);
        // A process whose match record is named "IgnoreNodeType" reports only its extensions,
        // since its text rows are paired by index with the table of whatever class the bound
        // object has.
        ignoreType = match != nullptr && reinterpret_cast<Node*>(match)->name != nullptr &&
                     std::strcmp(reinterpret_cast<Node*>(match)->name, "IgnoreNodeType") == 0;
    }
    const int32_t bucketClass = GetObjBucketClass(p);
    const FieldClassEntry* text = FieldListOfKind(FieldListText);
    int count = kRecordExtensionCount;
    if (!ignoreType) {
        count += text[p->classId].table != nullptr ? static_cast<int>(text[p->classId].table->count) : 0;
        if (bucketClass >= 0 && text[bucketClass].table != nullptr) count += static_cast<int>(text[bucketClass].table->count);
    }
    // First pass: the report unit of measure.
    s.reportUom.clear();
    OverrideWord ov;
    // This pass must finish before any value is kept, because the "uom:" word may stand at a later
    // position than the numbers it applies to. The columns built here are thrown away.
    for (int i = 0; i < count; ++i) {
        OutputField c;
        if (!CollectOutputField(k, p, m, i, ignoreType, c, ov)) continue;
        // The prefix is matched in any letter case, and a bare "uom:" with no unit after it is
        // ignored. If several positions name a unit, the last one wins.
        if (ov.has && ov.word.size() > 4 && strncasecmp(ov.word.c_str(), "uom:", 4) == 0) s.reportUom = ov.word.substr(4);
    }
    UOMManager& units = *UOMManager::instance();
    std::string ownUnit;
    bool unconverted = false;
    bool converted = false;
    const bool publish = k.publish;
    // A report reads the model: what the conversion to the report unit changes is put back as it
    // was, not converted back, which left values off by the rounding (a cost of 0.9 read in kg from
    // t came back as 0.8999999999999998) or, for a unit its commodity no longer lists, converted.
    char** unitSlot = node ? &reinterpret_cast<Node*>(m)->uom : &reinterpret_cast<Arc*>(m)->uom;
    std::optional<std::string> keptUnit;
    std::optional<UnitValuesSnapshot> keptValues;
    if (!s.reportUom.empty() || publish) {
        const char* unit = *unitSlot;
        ownUnit = SmartText(unit);
        if (publish) {
            Commodity* c = node ? GetNodeMainCommodity(reinterpret_cast<Node*>(m)) : reinterpret_cast<Arc*>(m)->commodity;
            // While publishing, a unit named by the report is kept only if the model sets
            // publishDefinedUOM. Otherwise the commodity's base unit replaces it, and also fills
            // in when the report names none. Without a commodity the report's unit stands.
            const bool keep = !s.reportUom.empty() && k.model != nullptr && k.model->publishDefinedUOM;
            if (!keep && c != nullptr) s.reportUom = units.baseUom(c);
        }
        if (!s.reportUom.empty() && s.reportUom != ownUnit) {
            // The unit text is copied, not pointed to, because the conversion may replace the
            // string in the slot. A null unit leaves keptUnit empty, so that null, not an empty
            // string, is put back.
            if (unit != nullptr) keptUnit = unit;
            // The snapshot has to be taken before ChangeObjUom touches the values.
            keptValues.emplace(m);
            if (ChangeObjUom(units, m, s.reportUom.c_str(), false)) {
                converted = true;
            } else {
                unconverted = true;
                s.unitWarning = true;
                if (s.missingUnits.find(s.reportUom) == std::string::npos) {
                    if (!s.missingUnits.empty()) s.missingUnits += ", ";
                    s.missingUnits += s.reportUom;
                }
            }
        }
    }
    for (int i = 0; i < count && !s.abort; ++i) {
        OutputField c;
        if (!CollectOutputField(k, p, m, i, ignoreType, c, ov)) {
            if (s.abort) break;  // an association field failed
            continue;
        }
        FillIdentity(c, m, node, k.periods->period(k.period));
        // The unit column shows the report unit even if the conversion failed; in that case the
        // numeric columns read "undefined". Both replacements come before the override, which
        // therefore works on the column as already adjusted.
        if (!s.reportUom.empty() && c.fieldLabel.rfind("Unit of Measure", 0) == 0) c.value = s.reportUom;
        if (unconverted && c.valueType.rfind("Number", 0) == 0) c.value = "undefined";
        // A failed override ends this object's columns: those already collected stay, this one and
        // the later positions are dropped. It must be a break and not a return, so that the
        // restore below still runs.
        if (ov.has && !ApplyFieldOverride(ov.word.c_str(), c, m, k.period, *k.periods)) break;
        k.columns->push_back(std::move(c));
    }
    // The loop above reads the converted values, so the restore can only come after it. Any new
    // exit between the conversion and this point would leave the model in the report's unit.
    if (converted) {
        keptValues->restore();
        LSSetString(unitSlot, keptUnit ? keptUnit->c_str() : nullptr);
    }
    return 0;
}

// In CSV mode each double quote is doubled: 5" pipe becomes 5"" pipe. The caller adds the
// enclosing quotes. Other text passes through unchanged.
std::string Escaped(const std::string& text, bool csv) {
    if (!csv) return text;
    std::string out;
    for (char ch : text) {
        out += ch;
        if (ch == '"') out += '"';
    }
    return out;
}

}  // namespace

// Quotes a word with the first of double quote, single quote and backquote that the text does not
// contain, so 5" pipe is enclosed in single quotes. If all three occur, the double quotes inside
// are turned into single ones, and the word no longer matches the stored text exactly. Null gives
// a pair of double quotes with nothing between.
std::string SmartFileWord(const char* text) {
    std::string value = SmartText(text);
    for (const char quote : {'"', '\'', '`'})
        if (value.find(quote) == std::string::npos) return quote + value + quote;
    for (char& c : value)
        if (c == '"') c = '\'';
    return '"' + value + '"';
}

std::string SmartFileWord(const std::string& text) { return SmartFileWord(text.c_str()); }

ReportPublishServiceHooks& ReportPublishHooks() {
    static ReportPublishServiceHooks hooks;
    return hooks;
}

// An unset hook counts as no publish running.
bool IsPublishRunning() { return ReportPublishHooks().publishRunning != nullptr && ReportPublishHooks().publishRunning(); }

// One state shared by the whole process: the report unit, the pending header, the column order and
// the failure flags all live here, so two reports cannot be written in an interleaved way.
ReportRunState& ReportState() {
    static ReportRunState state;
    return state;
}

void ResetOutputWriteStatus() { ReportState().writeFailed = false; }
bool OutputWriteFailed() { return ReportState().writeFailed; }

void WriteReportStartLines(FILE* file, const char* reportPath, Root* model) {
    std::string description = model != nullptr ? SmartText(model->text) : "";
    // Stored bytes are taken as Latin-1 and written as UTF-8.
    description = QString::fromLatin1(description.c_str()).toUtf8().toStdString();
    std::string flat;
    for (char ch : description) {
        // A line break in the description would end the comment line early and leave its rest
        // outside the "#" prefix, so it is written as a backslash and an n.
        if (ch == '\n') flat += "\\n";
        else flat += ch;
    }
    std::fprintf(file, "# Start of output for smart graph: %s\n", SmartText(reportPath));
    // The four calls from here build a single line; only the last one ends it.
    std::fprintf(file, "# addroot <supplyPlanName> %s", SmartFileWord(model != nullptr ? model->supplyPlanName : nullptr).c_str());
    std::fprintf(file, " <demandPlanName> %s", SmartFileWord(model != nullptr ? model->demandPlanName : nullptr).c_str());
    std::fprintf(file, " <planId> %s", SmartFileWord(model != nullptr ? model->planId : nullptr).c_str());
    std::fprintf(file, " <description> %s\n", SmartFileWord(flat.c_str()).c_str());
}

void WriteReportEndLine(FILE* file, const char* reportPath) {
    std::fprintf(file, "# End of output for smart graph: %s\n", SmartText(reportPath));
}

namespace {
// Sorts indices and leaves the columns where they are. The comparison is by bytes, so capitals
// come before small letters, and equal labels keep their collection order: "Cost", "Arc", "Cost"
// gives 1, 0, 2.
void SortedOrder(const std::vector<OutputField>& columns, std::vector<size_t>& order) {
    order.resize(columns.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::strcmp(columns[a].label.c_str(), columns[b].label.c_str()) < 0;
    });
}
}  // namespace

void SortOutputFields(std::vector<OutputField>& columns, std::vector<size_t>& order) {
    SortedOrder(columns, order);
    for (size_t i = 1; i < order.size(); ++i) {
        const std::string& label = columns[order[i]].label;
        // Sorting has put equal labels side by side, so comparing with the previous one is enough.
        // Three equal labels give two messages.
        if (label != columns[order[i - 1]].label) continue;
        const QString text = QCoreApplication::translate("QObject", "Warning: duplicate field label \"%1\" in report query \"%2\".")
                                 .arg(QString::fromStdString(label), CurrentReportQueryName());
        ShowMessageDialogQString(nullptr, kMessageCritical, text, nullptr, nullptr, nullptr, nullptr, 0, false);
    }
}

void WriteOutputTuple(Root* model, std::vector<OutputField>& columns, FILE* file) {
    ReportRunState& s = ReportState();
    // The header is written once, before the first tuple after headerPending was set. The order
    // found here is stored in the shared state, and later tuples line up under the header through
    // it.
    if (s.headerPending) {
        s.headerPending = false;
        SortOutputFields(columns, s.order);
        if (s.csvMode) {
            std::string line;
            for (size_t i = 0; i < s.order.size(); ++i) {
                const OutputField& c = columns[s.order[i]];
                const bool last = i + 1 == s.order.size();
                // The last column is written even without a label, because it carries the closing
                // line break; skipping it would leave the line open after a comma. The tuple loop
                // below uses the same rule, so header and values keep equal column counts.
                if (c.label == kNoLabel && !last) continue;
                line += '"';
                line += Escaped(c.label, true);
                line += last ? "\"\n" : "\",";
            }
            Put(file, line);
        } else {
            std::string names = "FieldNames:", types = "FieldTypes:", periods = "PeriodValues:";
            for (size_t i : s.order) {
                if (columns[i].label == kNoLabel) continue;
                names += columns[i].label + "\t";
                types += columns[i].valueType + "\t";
            }
            // All periods of the model are listed, not just the one being reported. A null model
            // leaves the list empty.
            for (Period* p = model != nullptr ? model->firstPeriod : nullptr; p != nullptr;
                 p = reinterpret_cast<Period*>(p->base.base.base.next))
                periods += std::string(SmartText(p->name)) + "\t";
            Put(file, names + "\n" + types + "\n" + periods + "\n");
        }
    }
    // Later tuples of the block keep the first tuple's order; a tuple with other columns (a pattern
    // object whose override failed) falls back to its own order.
    std::vector<size_t> order = s.order;
    if (order.size() != columns.size()) SortedOrder(columns, order);
    std::string line;
    if (s.csvMode) {
        for (size_t i = 0; i < order.size(); ++i) {
            const OutputField& c = columns[order[i]];
            const bool last = i + 1 == order.size();
            if (c.label == kNoLabel && !last) continue;
            line += '"';
            line += Escaped(c.value, true);
            line += last ? "\"\n" : "\",";
        }
    } else {
        for (size_t i : order) {
            if (columns[i].label == kNoLabel) continue;
            // An empty value is written as two double quotes, so the tab-separated cell is still
            // visibly present.
            line += (columns[i].value.empty() ? std::string("\"\"") : columns[i].value) + "\t";
        }
        line += "### ";
        for (size_t i : order) {
            const OutputField& c = columns[i];
            // A read-only column still adds its comma, which keeps the commands after it at their
            // places in the sorted order. An editable column uses its own command if it has one,
            // otherwise one built from the identity fields.
            if (!c.editable) {
                line += ",";
            } else if (!c.command.empty()) {
                line += c.command + ",";
            } else if (c.kind == 5) {
                line += "addnode <type> " + SmartFileWord(c.typeName) + " <name> " + SmartFileWord(c.name) +
                        " <integrationId> " + SmartFileWord(c.integrationId) + " <period> " +
                        SmartFileWord(c.periodName) + " " + c.tag + ",";
            } else {
                line += "addarc <commodity> " + SmartFileWord(c.commodity) + " <commodityId> " +
                        SmartFileWord(c.commodityId) + " <from> " + SmartFileWord(c.from) + " <to> " +
                        SmartFileWord(c.to) + " <fromId> " + SmartFileWord(c.fromId) + " <toId> " +
                        SmartFileWord(c.toId) + " <period> " + SmartFileWord(c.periodName) + " " + c.tag + ",";
            }
        }
        line += "\n";
    }
    Put(file, line);
}

// Writes at most one tuple for one match of the pattern. If the match gives no columns or the run
// is aborted, nothing is written and a pending header stays pending for the next match.
void WriteMatchOutput(Root* model, Root* pattern, uint32_t period, FILE* file, BoundObjectFn bound, void* context,
                      PeriodLookup* periods) {
    if (pattern == nullptr || pattern->topGraph == nullptr) return;
    // A caller that passes no lookup gets one that lives for this call only. It is declared at
    // function level because the collector keeps a pointer to it during the walk.
    std::optional<PeriodLookup> own;
    if (periods == nullptr) periods = &own.emplace();
    std::vector<OutputField> columns;
    Collector k{model, pattern, period, &columns, bound, context, IsPublishRunning(), periods};
    ForEachNodeAndArc(pattern->topGraph, CollectObject, &k);
    if (!ReportState().abort && !columns.empty()) WriteOutputTuple(model, columns, file);
}
