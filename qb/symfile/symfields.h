// Field values in command files: the generic writer of a range of an object's fields as tag/value
// pairs and the generic reader that sets them from a line, driven by the class's field table.
#pragma once

#include <cstdint>

class SaveFileManager;
struct LoadSave;
struct Root;

// Writes the fields with table index first (inclusive) to last (exclusive) of the object's class as
// pairs (" <tag> value" or " <tag> \"text\""), then the risk-cost-changed flag of the bucket classes
// that keep one and a limiter bucket's last commodities. No keyword, no line end. skipPeriodText leaves
// out a String field tagged "<period>" (the event writer's case). Failures throw SymWriteError.
void SymWriteFields(SaveFileManager* manager, void* object, int first, int last, bool skipPeriodText);

// Sets the fields first..last-1 from the line's pairs (sorted by the reader); absent tags keep their
// field. Refused values warn and keep the old value. Returns 1.
int SymReadFields(void* object, int wordCount, char** words, int first, int last);

// What one SymReadFields call wrote into a record: the rows it set with their values, and whether every
// value came from the line's text alone (no expression, no revenue bringing its cost along, no warning,
// no count of zeroed small values, no unit step, no text). When it did, a record of the same class
// reading the same line comes out the same, and SymApplyReadFields gives it those values.
inline constexpr int kSymReadCopyRows = 512;
struct SymReadCopy {
    bool exact = false;
    int count = 0;
    uint16_t rows[kSymReadCopyRows];
    uint64_t values[kSymReadCopyRows];  // each row's bytes as read (1, 4 or 8 of them)
    bool stat = true;                   // the record's "<stat>" must be read too (a bucket's LP text)
};
// SymReadFields that also fills copy.
int SymReadFields(void* object, int wordCount, char** words, int first, int last, SymReadCopy* copy);
// Sets the fields of target (of the class copy was read for, copy.exact true) as SymReadFields of the
// same line would, its "<stat>" included.
void SymApplyReadFields(void* target, int wordCount, char** words, const SymReadCopy& copy);

struct Bucket;
// A line without a period into every bucket of the list from first: the fields, the filled flag and the
// risk-cost-changed flag of each bucket, as SymReadFields and SymReadRiskCostChanged per bucket would.
// The line is read once when its values depend on the text alone. False when a read fails.
bool SymFillBucketList(Bucket* first, int wordCount, char** words, uint32_t filledFlag);

// All the fields of the object's class.
int SymFieldCount(void* object);

// True when SymReadFields of the paired line into the object would at most set the rows of tag, each
// a plain text: the line carries no other tag of the object's class that the reader reads, and
// nothing is being imported (an import checks the unit rows even when the line lacks their tags).
bool SymLineReadsOnlyTag(const void* object, int wordCount, char** words, uint32_t tag);

// The LP status text of a per-period bucket: written as " <stat> \"...\"" without its trailing '0's
// when its class has LP entries (a class without any drops the text); read back padded with '0' to
// one character per LP entry.
void WriteBucketStat(SaveFileManager* manager, void* bucket);
void ReadBucketStat(void* bucket, int wordCount, char** words);

// Called for every node and arc at the end of a load: an arc whose unit is "Default_UOM" or not a unit
// of its commodity gets the commodity's base unit. Returns 0 (walk callback).
int RepairObjUom(void* context, void* object);

// Sets the bucket's risk-cost-changed flag from "<riskCostChanged>" (decimal) for the bucket classes
// that keep one; nothing otherwise.
void SymReadRiskCostChanged(void* bucket, int wordCount, char** words);

// Which kinds of amount the lines read since the last reset gave: amounts in the base currency that
// have a twin in the object's currency ("<cost>"), the twins ("<costincurrency>"), or both. The load
// prologue resets it; while the file is read (the field reader sets the kernel's load currency mode
// as the kinds come in), and in the epilogue, the conversions compute the kind the file did not give
// from the one it gave.
inline constexpr uint32_t kBaseAmountRead = 1;
inline constexpr uint32_t kCurrencyAmountRead = 2;
uint32_t SymCurrencyAmountsRead();
void SymSetCurrencyAmountsRead(uint32_t kinds);
// 2 (amounts in currency from the base amounts) for base amounts only, 1 for amounts in currency
// only, 0 (the model's setting) for both or none.
uint32_t SymCurrencyModeOfAmounts(uint32_t kinds);
// Whether the last load read a whole model (true) or imported lines into one (false): an imported
// line converts its own object's amounts as it is read, and the kinds it gave say nothing about the
// objects it left alone (a rate it changed reprices those as the model's setting says). The load
// prologue sets it.
bool SymAmountsReadGiveTheModel();
void SymSetAmountsReadGiveTheModel(bool whole);
// A file that gives both kinds, on different objects, keeps what it gives per object: while a whole
// model is read the field reader marks on each node and arc (two element flag bits no other part
// uses) the kinds its lines gave; the load's end takes them. The kinds an object's lines gave
// (kBaseAmountRead, kCurrencyAmountRead), the marks taken off.
uint32_t SymTakeAmountsGiven(LoadSave* nodeOrArc);
// The marks taken off every node and arc, for a load whose end converts nothing.
void SymForgetAmountsGiven(Root* root);

// The revenue switch: while off, the writer leaves out the six revenue tags. On at start.
void SetSymRevenueSwitch(bool on);
bool SymRevenueSwitch();

// After a handler has read its tags: warns "Tag <%1> is not recognized." for a tag word nobody read
// that the class does not know and that is not among extraTags; a value beginning with '<' is only
// logged as being of suspicious format. The pairs are the words after the first lead words and
// before the last trail words (the plain words of the association set and connect lines).
void CheckUnrecognizedTags(int32_t classId, int wordCount, char** words, const char* const* extraTags,
                           int extraCount, int lead = 0, int trail = 0);

struct Arc;
struct FieldDesc;
// While a file is imported (else nothing): validates a node after any of its list fields (unit,
// currency, risk strategy, category) and an arc after one of its unit fields ("Unit of Measure",
// "Storage Level UOM"), with the factor of the unit change, so that the quantities follow the unit.
void ImportUnitStep(void* object, const FieldDesc& field, double factor);
// A PosDouble field that may still hold a negative value: the costs of a StorageDemand bucket whose
// node is in the "Demand" category.
bool SymNegativeAllowed(void* object, const FieldDesc& field);
// The tags of free texts (descriptions, the family, the user fields): nothing refers to them by their
// text, so they are written with their double quotes where a quote character allows it and read back
// whatever their length.
bool SymIsFreeTextTag(uint32_t tag);
// An "addarc" line's unit: stored as the unit list spells it; while importing, the arc's quantities
// are converted from its old unit by GetObjUomFactor first.
void SymImportArcUnit(Arc* arc, const char* unit);

// Offset of the bucket's user-set flag of its risk adjusted cost (riskCostChanged); -1 for the bucket
// classes without one (Stock keeps one per side outside the field table).
int32_t RiskCostChangedOffset(int32_t classId);
