// Match criteria: numeric conditions through the expression language, mask lists with quoted field
// references, keyword clauses and the field resolver.
#include "match/criteria.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/expr.h"
#include "console/exprerror.h"
#include "console/log.h"
#include "console/starttables.h"
#include "kernel/arcs.h"
#include "kernel/checks.h"
#include "kernel/commodities.h"
#include "kernel/computed.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/nodeclasses.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "match/criteria_int.h"
#include "match/matchcontext.h"
#include "match/periodlookup.h"
#include "kernel/tagtable.h"

namespace {

// Looks the text up in the "QObject" translation context and hands it back as UTF-8, the encoding
// the error texts below are joined in.
std::string Tr(const char* text) { return QCoreApplication::translate("QObject", text).toUtf8().toStdString(); }

// Text half of the resolver's result. GetFieldValueByName clears it on entry and ReadValue fills
// it, so it holds the last lookup only and has to be read before the next one.
std::string g_fieldText;

// Written only by ReportFindError. An error raised with showErrors false leaves the previous
// message standing.
std::string g_lastFindError;

// errorPos points into text or is null when no place is known. The message is copied into
// g_lastFindError, so text may be a local string of the caller that goes away when the exception
// unwinds.
void ReportFindError(const char* text, const char* errorPos, bool syntax) {
    ReportExprError(nullptr, Tr("Unable to perform Find").c_str(), text, errorPos, syntax);
    g_lastFindError = Tr("Unable to perform Find") + ": " +
                      Tr(syntax ? "Syntax error in expression:" : "Evaluation error in expression:") + " " +
                      (text != nullptr ? text : "");
}

// Empty pieces are dropped, so "a||b|" gives a and b, and "|" gives an empty list. With trim,
// surrounding white space goes first and a mask of blanks vanishes as well; without it the blanks
// belong to the mask.
std::vector<std::string> SplitMasks(const std::string& text, bool trim) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t bar = text.find('|', start);
        if (bar == std::string::npos) bar = text.size();
        std::string mask = text.substr(start, bar - start);
        if (trim) {
            const size_t b = mask.find_first_not_of(" \t\r\n");
            const size_t e = mask.find_last_not_of(" \t\r\n");
            mask = b == std::string::npos ? std::string() : mask.substr(b, e - b + 1);
        }
        if (!mask.empty()) out.push_back(mask);
        start = bar + 1;
    }
    return out;
}

// Compiles the masks; an invalid one shows the error window (always) and throws 1.
std::vector<QRegularExpression> CompileMasks(const std::vector<std::string>& masks) {
    std::vector<QRegularExpression> out;
    for (const std::string& mask : masks) {
        QRegularExpression re = CompileSearchMask(mask.c_str());
        if (!re.isValid()) {
            ReportFindError(mask.c_str(), mask.c_str(), true);
            throw FindAbort{1};
        }
        out.push_back(std::move(re));
    }
    return out;
}

// Null means "no caching": there is no context, no cache or the position is negative. Callers then
// compile for this one call and release the result themselves.
PatternSlot* SlotOf(MatchContext* context, int position) {
    return context != nullptr && context->patternCache != nullptr ? context->patternCache->at(position) : nullptr;
}

Bucket* NextBucket(Bucket* b) { return reinterpret_cast<Bucket*>(b->base.base.next); }

// The per-period record a period reference on a bucket leads to.
LoadSave* ReferencedRecord(LoadSave* bucket, bool absolute, long n) {
    // Resolves a period reference from a bucket to a sibling record of the same owner. An absolute
    // n counts from the start of the list, a relative n from the current period. The bucket itself
    // comes back when it has no owner or the owner's list is empty. The object must derive from
    // ClassBucket, because it is cast without a check here.
    LoadSave* owner = reinterpret_cast<Bucket*>(bucket)->owner;
    BucketList list{};
    if (owner == nullptr || !GetBucketList(owner, &list) || *list.first == nullptr) return bucket;
    // A walk over the periods asks for the same record in every period.
    PeriodLookup* lookup = GetMatchContext()->periods;
    if (absolute) {
        // The n-th record (from 1), or the last one of a shorter list.
        if (lookup != nullptr) {
            // Numbers count from 1 and positions from 0, so 3 becomes 2, while 1, 0 and negative
            // numbers all become the first record.
            const long position = n > 1 ? n - 1 : 0;
            // Capped before the cast: with a 64-bit long, position 4294967296 would otherwise be
            // cut to 0 and read the first record instead of the last.
            const auto at = static_cast<uint32_t>(position < UINT32_MAX ? position : UINT32_MAX);
            return lookup->referenced(owner, at, true);
        }
        Bucket* b = *list.first;
        // The walk stops on the last record, so n = 5 in a list of three gives the third.
        for (long k = 1; k < n && NextBucket(b) != nullptr; ++k) b = NextBucket(b);
        return &b->base.base.base;
    }
    Root* root = CurrentModelRoot();
    long position = root != nullptr ? static_cast<long>(root->currentPeriodIndex) : 0;
    const long count = root != nullptr ? static_cast<long>(root->periodCount) : 1;
    // Both 1 and -1 mean the current period, hence one step less than the number. With
    // currentPeriodIndex 4, n = 3 leads to 6 and n = -3 to 2; 0 stays at 4.
    const long steps = n > 0 ? n - 1 : (n < 0 ? -n - 1 : 0);
    position = n >= 0 ? position + steps : position - steps;
    // The target is held within 0 to count - 1. With a count of 0 the upper limit turns it into
    // -1, which the check after it catches.
    if (position < 0) position = 0;
    if (position >= count) position = count - 1;
    if (position < 0) return bucket;  // a model without periods
    LoadSave* b = lookup != nullptr ? lookup->referenced(owner, static_cast<uint32_t>(position), false)
                                    : OwnerRecordAt(owner, static_cast<uint32_t>(position));
    return b != nullptr ? b : bucket;
}

// Returns the first matching row in table order, and within a row the label is tried before the
// tag. A row without a label is skipped altogether, even if it has a tag. The result points into
// the class's table and is not the caller's to free.
const FieldDesc* FindFieldForName(int32_t classId, const char* name) {
    const FieldTable& table = ClassFieldTable(classId);
    const size_t length = std::strlen(name);
    for (uint32_t i = 0; i < table.count; ++i) {
        const FieldDesc& f = table.rows[i];
        if (f.label == nullptr) continue;
        if (std::strcmp(f.label, name) == 0) return &f;
        // Accepts a label that ends in a colon, since the resolver cuts the colon off the name.
        // Reading label[length] is in bounds only because strncmp has just shown that the label
        // has at least that many characters.
        if (std::strncmp(f.label, name, length) == 0 && f.label[length] == ':' && f.label[length + 1] == 0) return &f;
        // Tag 0 counts as no tag, and the upper bound is tested before the tag is used as an
        // index.
        if (f.tag != 0 && f.tag < SS_TAG_COUNT) {
            const char* tag = SSTagNames[f.tag];
            if (tag != nullptr && tag[0] == '<') {
                const size_t tl = std::strlen(tag);
                if (tl > 2 && std::strncmp(tag + 1, name, tl - 2) == 0) return &f;
            }
        }
    }
    return nullptr;
}

// Returns 1 with a number in *value, or 0 with the text in g_fieldText. Flags are read as one byte
// and integers as 32 bits, so the field type must agree with the member stored at the position.
int ReadValue(double* value, void* object, const FieldDesc* f, void* context) {
    // Used by the types stored in the object; the getter types below ignore it and ask the getter
    // instead.
    const char* at = static_cast<const char*>(object) + (f->position >= 0 ? f->position : 0);
    switch (f->type) {
    case FieldType::Boolean: case FieldType::BooleanIgnore: case FieldType::YesNo:
    case FieldType::YesNoIgnore: case FieldType::OnOff: case FieldType::OnOffIgnore:
        *value = *reinterpret_cast<const uint8_t*>(at);
        return 1;
    case FieldType::Integer: case FieldType::PosInteger: case FieldType::Multi:
        *value = *reinterpret_cast<const int32_t*>(at);
        return 1;
    case FieldType::Double: case FieldType::PosDouble:
        *value = *reinterpret_cast<const double*>(at);
        return 1;
    // The getter receives the FieldRef as its context. A null result counts as the number 0, not
    // as a missing value.
    case FieldType::FuncDouble: {
        const auto* d = static_cast<const double*>(f->getter(object, context));
        *value = d != nullptr ? *d : 0.0;
        return 1;
    }
    case FieldType::String: case FieldType::NestedString: {
        const char* text = *reinterpret_cast<char* const*>(at);
        g_fieldText = text != nullptr ? text : "";
        return 0;
    }
    case FieldType::FuncString: {
        const auto* p = static_cast<char* const*>(f->getter(object, context));
        g_fieldText = p != nullptr && *p != nullptr ? *p : "";
        return 0;
    }
    // Other types give no number and leave the text as the caller cleared it, so they read as
    // empty.
    default:
        return 0;
    }
}

}  // namespace

// The slots keep raw pointers and have no destructor of their own, so the cache is the one that
// frees the compiled expressions. This is also why it must not be copied: two caches would free
// the same ones.
PatternCache::~PatternCache() {
    for (PatternSlot& s : entries) ExprFree(s.expr);
}

PatternSlot* PatternCache::at(int position) {
    if (position < 0) return nullptr;
    // Growing may move the slots. A pointer from an earlier call is then stale, so fetch the slot
    // again after asking for a higher position.
    if (static_cast<size_t>(position) >= entries.size()) entries.resize(static_cast<size_t>(position) + 1);
    return &entries[static_cast<size_t>(position)];
}

// The pointer is good until the next GetFieldValueByName call, which rewrites the buffer.
const char* ResolvedFieldText() { return g_fieldText.c_str(); }

// Splits an optional period reference off the name, moves to the record it means, finds the field
// by the class of that record and reads it. "Cost:#3" reads Cost from the third record, "Cost:2"
// from the period after the current one.
int GetFieldValueByName(double* value, const char* name, void* context) {
    // Cleared before any early return, so that a null object or an unknown field yields an empty
    // text rather than the one of the lookup before.
    g_fieldText.clear();
    auto* ref = static_cast<FieldRef*>(context);
    if (ref == nullptr || ref->object == nullptr || name == nullptr) return 0;
    auto* object = static_cast<LoadSave*>(ref->object);
    std::string field = name;
    // The last colon is taken, so a label may contain colons itself.
    const size_t colon = field.rfind(':');
    bool reference = false, absolute = false;
    long n = 0;
    if (colon != std::string::npos) {
        const char* spec = field.c_str() + colon + 1;
        absolute = *spec == '#';
        if (absolute) ++spec;
        char* end = nullptr;
        n = std::strtol(spec, &end, 10);
        // Without digits there is no reference, but the part after the colon is cut all the same:
        // "Cost:" and "Cost:abc" both read Cost of the object at hand.
        reference = end != spec;
        field.resize(colon);
    }
    // For an object that is no bucket the reference is ignored and the object itself is read.
    if (reference && ObjDerivesFrom(object, ClassBucket)) object = ReferencedRecord(object, absolute, n);
    const FieldDesc* f = FindFieldForName(object->classId, field.c_str());
    // A name unknown to an arc bucket is looked up on its arc. The object has to change together
    // with the field, because the field's position counts from the start of the object it belongs
    // to.
    if (f == nullptr && object->classId == ClassArcBkt) {
        auto* arc = reinterpret_cast<Bucket*>(object)->owner;
        if (arc != nullptr && (f = FindFieldForName(arc->classId, field.c_str())) != nullptr) object = arc;
    }
    if (f == nullptr) return 0;
    // Getters must see the object that was resolved, not the one the caller passed in.
    FieldRef here{object, f};
    return ReadValue(value, object, f, &here);
}

const std::string& LastFindErrorMessage() { return g_lastFindError; }

// Never returns, so code after a call may rely on the condition it tested. The exception is thrown
// whether or not the error is shown.
[[noreturn]] void AbortFind(MatchContext*, const char* criterion, const char* errorPos, bool syntax, bool showErrors) {
    if (showErrors) ReportFindError(criterion, errorPos, syntax);
    throw FindAbort{syntax ? 1 : 2};
}

namespace {
// The criteria are written with the symbols "&" and "|" for AND and OR (as in x<0 | x>100); the
// expression language knows the words only.
std::string LogicalWords(const char* text) {
    // The blanks around the words keep them apart from their neighbours: "x<0|x>100" becomes "x<0
    // OR x>100".
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '|') out += " OR ";
        else if (*p == '&') out += " AND ";
        else out += *p;
    }
    return out;
}
}  // namespace

// Decides a numeric criterion for x, compiling it only when the slot holds no expression for the
// same text. A blank criterion is false here, whereas MatchStringCriterion takes an empty one as
// true.
bool EvaluateMatchExpression(MatchContext* context, double x, const char* criterion, const QueryCell* cell,
                             bool showErrors, int position) {
    const char* rest = criterion != nullptr ? criterion : "";
    while (*rest && std::isspace(static_cast<unsigned char>(*rest))) ++rest;
    if (*rest == 0) return false;
    PatternSlot* slot = SlotOf(context, position);
    CompiledExpr* expr = nullptr;
    std::string text;
    // The key is the criterion as written, without leading blanks, and not the rewritten
    // expression; a hit therefore skips the rewriting too.
    if (slot != nullptr && slot->expr != nullptr && slot->exprKey == rest) {
        expr = slot->expr;
    } else {
        const std::string words = LogicalWords(rest);
        // A criterion that opens with a comparison gets x as its left side: "<0 | x>100" is
        // compiled as "x <0  OR  x>100".
        text = (*rest == '<' || *rest == '=' || *rest == '>') ? std::string("x ").append(words) : words;
        const char* errorPos = nullptr;
        expr = ExprCompile(text.c_str(), &errorPos);
        // A plain value such as 5 compiles but decides nothing, so it is compiled again as "x =
        // 5". The first expression is freed beforehand because the pointer is about to be
        // overwritten.
        if (expr != nullptr && !ExprIsCondition(expr)) {
            ExprFree(expr);
            text = std::string("x = ").append(words);
            expr = ExprCompile(text.c_str(), &errorPos);
        }
        if (expr == nullptr) {
            if (showErrors) ReportFindError(text.c_str(), errorPos, true);
            throw FindAbort{1};
        }
        // Reached only after a successful compile, so a bad criterion leaves the slot's earlier
        // expression and key intact. From here on the slot owns the new one.
        if (slot != nullptr) {
            ExprFree(slot->expr);
            slot->expr = expr;
            slot->exprKey = rest;
        }
    }
    double result = 0.0;
    // The cell goes to the resolver as its context, which is how field names in the criterion are
    // read from the object under evaluation.
    const int ok = ExprEvaluate(&result, expr, x, GetFieldValueByName, const_cast<QueryCell*>(cell));
    // Without a slot the expression belongs to this call. It is freed before the failure branch,
    // since the throw would skip anything later.
    if (slot == nullptr) ExprFree(expr);
    if (!ok) {
        if (showErrors) ReportFindError(rest, nullptr, false);
        throw FindAbort{2};
    }
    return result != 0.0;
}

// Rewrites the text in place, from left to right. In a model of at least three periods,
// 'Name:1..3' looks up Name:1, Name:2 and Name:3 and becomes their values joined as "A|B|C", ready
// to be split into masks.
bool ExpandQuotedFieldRefs(MatchContext* context, std::string& text, const QueryCell* cell, bool showErrors) {
    size_t from = 0;
    while (true) {
        const size_t open = text.find('\'', from);
        if (open == std::string::npos) return true;
        const size_t close = text.find('\'', open + 1);
        if (close == std::string::npos) AbortFind(context, text.c_str(), text.c_str() + text.size(), true, showErrors);
        // The first colon ends the label, and it must lie before the closing quote; one further on
        // belongs to the rest of the text.
        const size_t colon = text.find(':', open + 1);
        if (colon == std::string::npos || colon > close) AbortFind(context, text.c_str(), nullptr, true, showErrors);
        const std::string label = text.substr(open + 1, colon - open - 1);
        const size_t specStart = colon + 1;
        if (specStart == close) AbortFind(context, text.c_str(), text.c_str() + specStart, true, showErrors);
        Root* root = CurrentModelRoot();
        const long periods = root != nullptr ? static_cast<long>(root->periodCount) : 0;
        std::string joined;
        size_t p = specStart;
        // Positions refer to the text with this reference still in it, as the replacement is made
        // only after the whole list is read.
        auto fail = [&](size_t at) { AbortFind(context, text.c_str(), text.c_str() + at, true, showErrors); };
        while (p < close) {
            // One # covers the whole range: "#2..4" asks for :#2, :#3 and :#4. A # before the
            // upper bound is a syntax error, because digits or * are expected there.
            const bool absolute = text[p] == '#';
            if (absolute) ++p;
            size_t digits = p;
            while (digits < close && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
            if (digits == p) fail(p);
            const long n = std::strtol(text.substr(p, digits - p).c_str(), nullptr, 10);
            if (n < 1) fail(p);
            long m = n;
            p = digits;
            if (p < close && text[p] == '.') {
                if (p + 1 >= close || text[p + 1] != '.') fail(p + 1);
                p += 2;
                if (p < close && text[p] == '*') {
                    // The star stands for the last period. If the range starts beyond it, or there
                    // is no model and the count is 0, the order check below rejects it.
                    m = periods;
                    ++p;
                } else {
                    size_t end = p;
                    while (end < close && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
                    if (end == p) fail(p);
                    m = std::strtol(text.substr(p, end - p).c_str(), nullptr, 10);
                    p = end;
                }
                if (m < n) fail(p);
            }
            if (p < close && text[p] != ',') fail(p);
            // A reference past the last period reads what the last one gives (the last record, or the
            // relative walk stopped at the list's end): the range stops there, so that 1..99999999 takes
            // no hours and a number beyond a long no endless count.
            const long limit = periods > 1 ? periods : 1;
            const long from = n < limit ? n : limit;
            // With 12 periods, 10..20 gives the three values 10 to 12, and 15..20 gives just the
            // value for 12.
            const long to = m < limit ? m : limit;
            for (long k = from; k <= to; ++k) {
                const std::string name = label + (absolute ? ":#" : ":") + std::to_string(k);
                double v = 0;
                std::string value;
                if (GetFieldValueByName(&v, name.c_str(), const_cast<QueryCell*>(cell))) {
                    char buffer[64];
                    std::snprintf(buffer, sizeof buffer, "%f", v);
                    value = buffer;
                } else {
                    // Taken at once, because the next lookup overwrites the buffer. An unknown
                    // field adds an empty value, which SplitMasks later drops.
                    value = g_fieldText;
                }
                joined += value;
                if (k < to) joined += '|';
            }
            if (p < close && text[p] == ',') {
                joined += '|';
                ++p;
            }
        }
        text.replace(open, close - open + 1, joined);
        // Continues behind the inserted values, so a quote inside a value is not taken for another
        // reference.
        from = open + joined.size();
    }
}

// Expands the references, splits the result into masks and is true when one of them matches. An
// empty criterion puts no condition on the value and is true.
bool MatchStringCriterion(MatchContext* context, const char* const* value, const char* criterion, int position,
                          const QueryCell* cell, bool showErrors) {
    if (criterion == nullptr || criterion[0] == 0) return true;
    std::string text = criterion;
    ExpandQuotedFieldRefs(context, text, cell, showErrors);
    PatternSlot* slot = SlotOf(context, position);
    std::vector<QRegularExpression> local;
    const std::vector<QRegularExpression>* patterns = nullptr;
    // Compared after expansion, because the same criterion can give different masks for different
    // cells.
    if (slot != nullptr && slot->textFilled && slot->textKey == text) {
        patterns = &slot->textPatterns;
    } else {
        local = CompileMasks(SplitMasks(text, false));
        if (slot != nullptr) {
            // Stored only once all masks have compiled; an exception leaves the slot as it was,
            // with key and patterns still belonging together.
            slot->textPatterns = std::move(local);
            slot->textKey = text;
            slot->textFilled = true;
            patterns = &slot->textPatterns;
        } else {
            patterns = &local;
        }
    }
    if (patterns->empty()) return true;  // only separators
    // A null value is matched as an empty text, so a mask that accepts nothing at all can still
    // match it.
    const char* v = value != nullptr && *value != nullptr ? *value : "";
    for (const QRegularExpression& re : *patterns)
        if (SearchMaskMatches(re, v)) return true;
    return false;
}

bool StartsWithMatchKeyword(MatchContext*, const char* text) {
    if (text == nullptr || text[0] == 0) return false;
    for (const char* keyword : MatchKeywords)
        if (strncasecmp(text, keyword, std::strlen(keyword)) == 0) return true;
    return false;
}

bool ContainsMatchKeyword(const char* text) {
    if (text == nullptr) return false;
    // Depends on the order of MatchKeywords: the first six entries are searched with "=" in front
    // and the seventh with ":". Each loses its last character, so an entry "name=" would be
    // searched as "=name". Unlike the other keyword tests, this one distinguishes upper and lower
    // case.
    for (int i = 0; i < 7; ++i) {
        std::string word = MatchKeywords[i];
        word.pop_back();
        const std::string search = std::string(i < 6 ? "=" : ":").append(word);
        if (std::strstr(text, search.c_str()) != nullptr) return true;
    }
    return false;
}

namespace {
bool KeywordIs(const char* clause, const char* keyword) {
    return strncasecmp(clause, keyword, std::strlen(keyword)) == 0;
}

// Gives the first commodity that is not reserved. If there is none, it falls back to that of the
// first attachment, which may be null.
const Commodity* NodeCommodity(Node* node) {
    const Commodity* first = nullptr;
    for (AttachLink* l = node->attachFirst; l != nullptr; l = reinterpret_cast<AttachLink*>(l->base.next)) {
        const Commodity* c = l->attach != nullptr ? l->attach->commodity : nullptr;
        if (first == nullptr && l == node->attachFirst) first = c;
        if (c != nullptr && !IsReservedCommodity(c)) return c;
    }
    return first;
}
}  // namespace

// Tests the masks after the first "=" against the property that the keyword names. A keyword that
// does not apply to the object's class is no match rather than an error.
bool MatchKeywordClause(MatchContext* context, int position, const char* criterion, LoadSave* object) {
    const char* equals = criterion != nullptr ? std::strchr(criterion, '=') : nullptr;
    if (equals == nullptr || object == nullptr) return false;
    PatternSlot* slot = SlotOf(context, position);
    std::vector<QRegularExpression> local;
    const std::vector<QRegularExpression>* patterns = &local;
    if (slot != nullptr) {
        // No text is compared here: the masks are compiled once per position, so a position must
        // keep the same clause for as long as the cache lives.
        if (!slot->keywordFilled) {
            slot->keywordPatterns = CompileMasks(SplitMasks(equals + 1, false));
            slot->keywordFilled = true;
        }
        patterns = &slot->keywordPatterns;
    } else {
        local = CompileMasks(SplitMasks(equals + 1, false));
    }
    const char* value = nullptr;
    if (object->classId == ClassArc) {
        auto* arc = reinterpret_cast<Arc*>(object);
        if (KeywordIs(criterion, "commoditydescription=")) value = arc->commodity ? arc->commodity->description : nullptr;
        else if (KeywordIs(criterion, "commodityfamily=")) value = arc->commodity ? arc->commodity->family : nullptr;
        else if (KeywordIs(criterion, "name=")) value = arc->name != nullptr ? arc->name : "";
        else return false;
    } else if (IsNodeClass(object->classId)) {
        auto* node = reinterpret_cast<Node*>(object);
        if (KeywordIs(criterion, "location=")) {
            // A node outside any block has no outermost one and is matched by its own name.
            Block* outer = GetOutermostBlock(node);
            value = outer != nullptr ? outer->base.name : node->name;
        } else if (KeywordIs(criterion, "blockname:")) {
            // The number ends at the "=". For "blockname:2=A*" the walk goes up two enclosing
            // blocks and tests that block's name; level 0 tests the node itself.
            const long level = std::strtol(criterion + std::strlen("blockname:"), nullptr, 10);
            Node* at = node;
            for (long k = 0; k < level && at != nullptr; ++k) {
                Block* b = GetEnclosingBlock(at);
                at = b != nullptr ? &b->base : nullptr;
            }
            if (at == nullptr) return false;  // not nested that deep
            value = at->name;
        } else if (KeywordIs(criterion, "commoditydescription=") || KeywordIs(criterion, "commodityfamily=")) {
            const Commodity* c = NodeCommodity(node);
            if (c == nullptr) return false;
            value = KeywordIs(criterion, "commodityfamily=") ? c->family : c->description;
        } else if (KeywordIs(criterion, "name=")) {
            value = node->name;
        } else {
            return false;
        }
    } else {
        return false;
    }
    if (value == nullptr) return false;
    for (const QRegularExpression& re : *patterns)
        if (SearchMaskMatches(re, value)) return true;
    return false;
}

// Plain masks are decided while the list is read, patterns only after it. A plain hit therefore
// returns before later masks are compiled, and an invalid one among those goes unreported.
bool MatchMaskList(MatchContext*, const char* const* value, const char* const* masks) {
    if (masks == nullptr || *masks == nullptr) return false;
    const char* v = value != nullptr ? *value : nullptr;
    std::vector<QRegularExpression> patterns;
    for (const std::string& mask : SplitMasks(*masks, true)) {
        // Matches even a null value, which no other mask does.
        if (mask == "*") return true;
        // A mask without special characters is compared exactly, including case, and needs no
        // regular expression.
        if (mask.find_first_of("(){}&@[-]^$!?:.*") == std::string::npos) {
            if (v != nullptr && mask == v) return true;
            continue;
        }
        const std::string pattern = SearchMaskToRegExp(mask.c_str());
        QRegularExpression re = CompileSearchMask(mask.c_str());
        if (!re.isValid()) {
            LogPrintf("%s: bad match expression \"%s\"\n", pattern.c_str(), *masks);
            ReportFindError(mask.c_str(), mask.c_str(), true);
            throw FindAbort{1};
        }
        patterns.push_back(std::move(re));
    }
    // Tested after the loop, so that an invalid mask is reported for a null value too.
    if (v == nullptr) return false;
    for (const QRegularExpression& re : patterns)
        if (SearchMaskMatches(re, v)) return true;
    return false;
}
