// Root records: the "addroot" handler and the solve settings it reads, the root record writers, the
// "$QORBHOME" form of the default reports path, and the whole-model helpers of script commands.
#include "symfile/symroot.h"

#include <QtCore/QDir>

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "console/dateparse.h"
#include "console/graphmode.h"
#include "console/scriptcommands.h"
#include "console/textutil.h"
#include "kernel/blocks.h"
#include "kernel/classids.h"
#include "kernel/costtotals.h"
#include "kernel/currency.h"
#include "kernel/fields.h"
#include "kernel/modelroot.h"
#include "kernel/nodebox.h"
#include "kernel/noderecords.h"
#include "console/paths.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "symfile/filemanager.h"
#include "symfile/symcommands.h"
#include "symfile/symfields.h"
#include "symfile/symline.h"
#include "symfile/symperiods.h"
#include "symfile/symreader.h"
#include "symfile/symarcs.h"
#include "symfile/symfixups.h"
#include "symfile/symnodes.h"
#include "symfile/symrecords_int.h"
#include "symfile/symsave.h"
#include "symfile/symwrite.h"
#include "kernel/tagtable.h"
#include "console/scriptids.h"


namespace {

// Display flags of the root: bit and tag, in the order "addroot" reads them.
struct DisplayFlag {
    // Mask tested against displayOptions, or against heuristicSwitches for the kSwitches rows that
    // share this type.
    uint32_t bit;
    // Spelled with its angle brackets, because the same text is looked up among the line's words,
    // printed by the writer and handed to the unrecognized-tag check.
    const char* tag;
};
// SymAddRoot both reads these flags and lists their tags as accepted, so a row added here needs no
// second entry there. SymSaveRoot looks up its bits here by tag text, so a tag renamed here but
// not in kWrittenFlags would be written as False.
constexpr DisplayFlag kDisplayFlags[] = {
    {0x1, "<HideUnusedNodes>"},         {0x2, "<HideLonelyNodes>"},      {0x4, "<CompressNodes>"},
    {0x8, "<CompressBlockNodes>"},      {0x10, "<HideAllArcs>"},         {0x20, "<HideUnusedArcs>"},
    {0x40, "<HideUnselectedArcs>"},     {0x80, "<HideUnselectedCommodities>"},
    {0x100, "<FatArcs>"},               {0x200, "<ArcInStatusBar>"},     {0x400, "<UpdateAfterSolve>"},
    {0x1000, "<SimpleFlowDirections>"}, {0x2000, "<ShowAssociations>"},  {0x4000, "<ArcDistanceInMiles>"},
    {0x8000, "<FatNodes>"},             {0x10000, "<ShowNodeNames>"},    {0x20000, "<ShowMapLegend>"},
    {0x40000, "<TallNodes>"},           {0x80000, "<ArcArrows>"},        {0x100000, "<LayoutBlock>"},
};
// The flags the root writer puts on its first line, in its order ("<ShowMapLegend>" travels with the
// views, "<LayoutBlock>" follows the layout type).
constexpr const char* kWrittenFlags[] = {
    "<HideUnusedNodes>", "<HideLonelyNodes>",    "<FatNodes>",          "<CompressNodes>",
    "<CompressBlockNodes>", "<HideAllArcs>",     "<HideUnusedArcs>",    "<HideUnselectedArcs>",
    "<HideUnselectedCommodities>", "<FatArcs>",  "<ArcInStatusBar>",    "<ArcDistanceInMiles>",
    "<ShowNodeNames>", "<UpdateAfterSolve>",     "<SimpleFlowDirections>", "<ShowAssociations>",
    "<TallNodes>", "<ArcArrows>",
};
// The position is the number stored in displayOptions2: "mixed" is read as 1 and written back from
// 1. Reordering the names would change the meaning of stored values, and the reader and writer
// both count on exactly three entries.
constexpr const char* kLayoutTypes[] = {"multiTier", "mixed", "forceDirected"};

// Heuristic switches of the solve settings: bit and tag, in bit order.
constexpr DisplayFlag kSwitches[] = {
    {SwitchLimiterSolve, "<limiterSolve>"},       {SwitchLimiterDD, "<limiterDD>"},
    {SwitchMinRunLenSolve, "<minRunLenSolve>"},   {SwitchMinRunLenTune, "<minRunLenTune>"},
    {SwitchMinRunLenDD, "<minRunLenDD>"},         {SwitchMinRunLenDDViolationsOnly, "<minRunLenDDViolationsOnly>"},
    {SwitchBatchSizeSolve, "<batchSizeSolve>"},   {SwitchBatchSizeTune, "<batchSizeTune>"},
};

// The position of a name is the integer kept in the root's field. The count is given by hand
// beside the array, so the two have to be changed together.
struct NameList {
    const char* const* names;
    int count;
};
// Shared by the settings that choose a solver algorithm, through kAlgorithmList. "barrierSolve" is
// stored as 4 in whichever of those fields the tag belongs to, so inserting a name in the middle
// would shift them all.
constexpr const char* kAlgorithms[] = {"primalSolve",     "dualSolve",    "networkPrimalSolve",
                                       "networkDualSolve", "barrierSolve", "mipSolve"};
constexpr const char* kBatchStrategies[] = {"RDMB", "RUMF"};
constexpr const char* kLoadSmoothing[] = {"noLoadSmoothing", "useThresholds"};
constexpr const char* kSingleSourcing[] = {"noSingleSourcing", "roundByCost", "roundByVolume", "branchAndBound"};
constexpr const char* kCommodityDisplay[] = {"nameOnly",          "descriptionOnly", "familyOnly",
                                             "nameAndDescription", "nameAndFamily",   "descriptionAndFamily"};
constexpr NameList kAlgorithmList{kAlgorithms, 6};

// A named setting of the solve settings block (or the root's commodity display), its tag and list.
struct NamedSetting {
    const char* tag;
    NameList list;
    // Gives the address of the field inside a given root, so one row serves both ReadNamedSetting
    // and WriteNamedSetting. The field has to be an int32_t.
    int32_t* (*slot)(Root* root);
};
// The lambda captures nothing, which is what lets it convert to the plain function pointer in
// NamedSetting. The macro is undefined after the last row.
#define ROOT_SLOT(expr) [](Root* r) -> int32_t* { return &r->expr; }
const NamedSetting kBatchStrategy{"<batchStrategy>", {kBatchStrategies, 2}, ROOT_SLOT(solve.batchStrategy)};
const NamedSetting kLoadSmooth{"<loadsmooth>", {kLoadSmoothing, 2}, ROOT_SLOT(solve.loadSmooth)};
const NamedSetting kSingleSource{"<singlesource>", {kSingleSourcing, 4}, ROOT_SLOT(solve.singleSource)};
const NamedSetting kCommodityDisplaySetting{"<commoditydisplay>", {kCommodityDisplay, 6}, ROOT_SLOT(commodityDisplay)};
const NamedSetting kInitialAlgorithm{"<initialSolverAlgorithm>", kAlgorithmList,
                                     ROOT_SLOT(solve.initialSolverAlgorithm)};
const NamedSetting kLastAlgorithm{"<lastSolverAlgorithm>", kAlgorithmList, ROOT_SLOT(solve.lastSolverAlgorithm)};
const NamedSetting kCapManLP{"<capManLP>", kAlgorithmList, ROOT_SLOT(solve.capManLP)};
const NamedSetting kSSLP{"<SSLP>", kAlgorithmList, ROOT_SLOT(solve.ssLP)};
const NamedSetting kLimLP{"<LimLP>", kAlgorithmList, ROOT_SLOT(solve.limLP)};
const NamedSetting kMRLLP{"<MRLLP>", kAlgorithmList, ROOT_SLOT(solve.mrlLP)};
const NamedSetting kBatLP{"<BatLP>", kAlgorithmList, ROOT_SLOT(solve.batLP)};
const NamedSetting kLSLP{"<LSLP>", kAlgorithmList, ROOT_SLOT(solve.lsLP)};
#undef ROOT_SLOT

// The word after the last occurrence of the tag (positions 1 and up); null when the tag is absent or
// is the line's last word.
const char* RightmostValue(const char* tag, int wordCount, char** words) {
    // When a tag is repeated the last one wins: in "addroot <FatArcs> True <FatArcs> False" the
    // tag is found at position 3 and word 4, "False", is returned. Position 0 is the command word
    // and never counts as a tag.
    const int at = FindWordFromEnd(tag, wordCount, words);
    return at > 0 && at + 1 < wordCount ? words[at + 1] : nullptr;
}

// Judges by the first letter alone, so "true", "Yes" and "T" are on, while "1", "on" and an empty
// word are off.
bool StartsTrueOrYes(const char* value) {
    return value[0] == 'T' || value[0] == 't' || value[0] == 'Y' || value[0] == 'y';
}

// An absent tag leaves the field alone without a message. A value has to match a listed name
// exactly, case included: "<singlesource> roundByVolume" stores 2.
void ReadNamedSetting(Root* root, const NamedSetting& setting, int wordCount, char** words) {
    const char* value = RightmostValue(setting.tag, wordCount, words);
    if (value == nullptr) return;
    for (int i = 0; i < setting.list.count; ++i)
        if (std::strcmp(value, setting.list.names[i]) == 0) {
            *setting.slot(root) = i;
            return;
        }
    // Reached when no name matched; the field still holds its earlier value, as nothing was stored
    // on the way here.
    SymLineMessageF(false, "Unrecognized %s option.", setting.tag);
}

void WriteNamedSetting(SaveFileManager* manager, Root* root, const NamedSetting& setting) {
    // Checked against the list before it is used as an index, since the field is a plain integer
    // and may hold a number that has no name.
    const int32_t value = *setting.slot(root);
    if (value >= 0 && value < setting.list.count)
        SymPrintf(manager, " %s %s", setting.tag, setting.list.names[value]);
    else
        SymPrintf(manager, " %s %d", setting.tag, value);  // read back with a warning, the setting kept
}

// Null until SetMipGapHandler is called; RepairMipSettings then leaves out the hand-over.
MipGapHandler g_mipGapHandler = nullptr;

// T is deduced from the field and from the replacement, so both need the same type: a double field
// takes 0.0 or 50000.0, not 0 or 50000.
template <typename T>
void Repair(T& value, bool valid, T repaired) {
    if (!valid) value = repaired;
}

// Runs at the end of each SymReadRootSettings call, whether or not the line named a MIP tag. A
// value outside its range is replaced by a fixed default, not moved to the nearest limit: a
// tolerance of 1.5 becomes 0.1, not 1.0.
void RepairMipSettings(Root* root) {
    Repair(root->mipConserveMemory, root->mipConserveMemory >= 0 && root->mipConserveMemory <= 1, 0);
    // Written as the range that is accepted, so a NaN fails both comparisons and is replaced too.
    Repair(root->mipTolerance, root->mipTolerance >= 0.0 && root->mipTolerance <= 1.0, 0.1);
    // Comes after the tolerance is repaired, so the handler gets a number from 0.0 to 1.0.
    if (g_mipGapHandler != nullptr) g_mipGapHandler(root->mipTolerance);
    Repair(root->mipEmphasis, root->mipEmphasis >= 0 && root->mipEmphasis <= 4, 0);
    // Here and for mipKappaStats -1 is an accepted value, so -1 stays and -2 becomes 0.
    Repair(root->mipVarSelection, root->mipVarSelection >= -1 && root->mipVarSelection <= 4, 0);
    Repair(root->mipKappaStats, root->mipKappaStats >= -1 && root->mipKappaStats <= 2, 0);
    Repair(root->mipInHeur, root->mipInHeur >= 0 && root->mipInHeur <= 1, 1);
    Repair(root->mipNodeFileInd, root->mipNodeFileInd >= 0 && root->mipNodeFileInd <= 3, 1);
    // Has a lower limit only: 0.0 is kept, and a negative number becomes 50000.0.
    Repair(root->mipTreLim, root->mipTreLim >= 0.0, 50000.0);
    // Zero is refused here, unlike for the tree limit above.
    Repair(root->mipInfinity, root->mipInfinity > 0.0, 1e20);
}

// The array must have room for kRootExtraTagCapacity entries. Once it is full, further tags are
// dropped without a message, and the caller's check would not know that they were handled.
void Append(const char** extraTags, int* extraCount, const char* tag) {
    if (*extraCount < kRootExtraTagCapacity) extraTags[(*extraCount)++] = tag;
}

// A root text as the writer quotes it: a double quote inside becomes a single quote.


bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

// With DATA set to "/srv", "$DATA/out" becomes "/srv/out"; with DATA unset only "/out" is left.
// The separators in the remaining part stay as written, and a lone "$" comes back unchanged.
std::string ExpandPathVariable(const std::string& path) {
    if (path.size() < 2 || path[0] != '$') return path;
    // Starts behind the '$', so the name is the text from position 1 up to the first separator or
    // the end of the path.
    size_t end = 1;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const char* value = std::getenv(path.substr(1, end - 1).c_str());
    return std::string(value != nullptr ? value : "") + path.substr(end);
}

// Differs from ExpandPathVariable in cleaning both parts, in returning forward slashes, and in
// keeping a bare "$NAME" as written while NAME is unset.
std::string ExpandEnvironmentPath(const std::string& text) {
    if (text.size() < 2 || text[0] != '$') return QDir::fromNativeSeparators(QString::fromStdString(text)).toStdString();
    // Cleaned before it is cut, so "$DATA//sub/" becomes "DATA/sub" and splits into the name
    // "DATA" and the tail "/sub". Converting the separators first leaves a single character to
    // search for.
    const std::string rest = QDir::cleanPath(QDir::fromNativeSeparators(QString::fromStdString(text.substr(1)))).toStdString();
    const size_t cut = rest.find('/');
    const std::string name = rest.substr(0, cut);
    // The tail keeps its leading slash, so it can be joined directly to the cleaned value, which
    // has no slash at its end unless it is a root folder.
    const std::string tail = cut == std::string::npos ? std::string() : rest.substr(cut);
    const char* value = std::getenv(name.c_str());
    // "$NAME" alone names the folder itself; unset, the text stays as written.
    if (value == nullptr) return cut == std::string::npos ? text : tail;
    return QDir::cleanPath(QDir::fromNativeSeparators(QString::fromUtf8(value))).toStdString() + tail;
}

// The comparison is by exact characters: a path that differs from QORBHOME in letter case or in
// the kind of separator is returned as it came.
std::string MakePathVariable(const std::string& path) {
    const char* value = std::getenv("QORBHOME");
    std::string home = value != nullptr ? value : "";
    while (home.size() > 1 && IsSeparator(home.back())) home.pop_back();
    // A home that is empty or a bare separator is not used; with "/" as home, the prefix would say
    // nothing about an installation folder.
    if (home.empty() || (home.size() == 1 && IsSeparator(home[0]))) return path;
    if (path == home) return "$QORBHOME";
    // The character after the prefix must be a separator: with home "/opt/qorb", "/opt/qorb/rep"
    // becomes "$QORBHOME/rep", while "/opt/qorbdata" stays as it is.
    if (path.size() > home.size() && path.compare(0, home.size(), home) == 0 && IsSeparator(path[home.size()]))
        return "$QORBHOME" + path.substr(home.size());
    // Also the result for a path outside the installation, which is then saved in full.
    return path;
}

void SetMipGapHandler(MipGapHandler handler) { g_mipGapHandler = handler; }

// Works on top of what the root already holds: a switch or named setting that the line leaves out
// keeps its value. That is what lets the writer spread the settings over several "addroot" lines.
bool SymReadRootSettings(Root* root, int wordCount, char** words, const char** extraTags, int* extraCount) {
    SolveSettings& solve = root->solve;
    for (const DisplayFlag& s : kSwitches) {
        // An absent tag leaves its bit as it was; a present one sets or clears just that bit.
        if (const char* value = RightmostValue(s.tag, wordCount, words)) {
            if (StartsTrueOrYes(value))
                solve.heuristicSwitches |= s.bit;
            else
                solve.heuristicSwitches &= ~s.bit;
        }
        // Added whether or not the line has the tag, as the list tells which tags are known, not
        // which were found.
        Append(extraTags, extraCount, s.tag);
    }
    // Read apart from the loop below but by the same rules.
    ReadNamedSetting(root, kBatchStrategy, wordCount, words);
    Append(extraTags, extraCount, kBatchStrategy.tag);
    Append(extraTags, extraCount, "<limiterTune>");  // a tag of older files, accepted and ignored
    // The capacity management LP keeps its value when the line does not name it: its default is set
    // when the root is created, so a saved choice survives the later "addroot" lines of a reload.
    for (const NamedSetting* s : {&kLoadSmooth, &kSingleSource, &kCommodityDisplaySetting, &kInitialAlgorithm,
                                  &kLastAlgorithm, &kCapManLP, &kSSLP, &kLimLP, &kMRLLP, &kBatLP, &kLSLP}) {
        ReadNamedSetting(root, *s, wordCount, words);
        Append(extraTags, extraCount, s->tag);
    }
    // A copy of the text, not the pointer, because reading the fields may replace the string. A
    // null format counts as empty, so a line that leaves it unset causes no message.
    const std::string dateFormat = root->dateFormat != nullptr ? root->dateFormat : "";
    SymReadFields(root, wordCount, words, 0, SymFieldCount(root));
    // A date format the date reader cannot take (the one the view options refuse too) would save
    // every date of the model in a form the next load drops: it is told and the format kept.
    if (root->dateFormat != nullptr && dateFormat != root->dateFormat &&
        (*root->dateFormat == 0 || FindBadDateConversion(root->dateFormat) != -1)) {
        SymLineMessageF(false, "Date format \"%s\" is not supported; \"%s\" is kept.", root->dateFormat,
                        dateFormat.c_str());
        LSSetString(&root->dateFormat, dateFormat.c_str());
    }
    // Has to follow SymReadFields, which may have just stored values outside the ranges.
    RepairMipSettings(root);
    return true;
}

// Writes lines that SymReadRootSettings can take one at a time, in any number, since a line
// changes only what it names. The values are written as they stand; range repair happens on
// reading.
void SymWriteRootSettings(SaveFileManager* manager, Root* root) {
    const uint32_t switches = root->solve.heuristicSwitches;
    // The first pass writes switches 0 to 3, the second writes 4 to 7 and adds nine named
    // settings. The fixed bounds rely on kSwitches having eight rows.
    for (int line = 0; line < 2; ++line) {
        SymPuts("addroot", manager);
        for (int i = line * 4; i < line * 4 + 4; ++i)
            SymPrintf(manager, " %s %s", kSwitches[i].tag, (switches & kSwitches[i].bit) != 0 ? "True" : "False");
        if (line == 1)
            for (const NamedSetting* s : {&kBatchStrategy, &kInitialAlgorithm, &kLastAlgorithm, &kCapManLP, &kSSLP,
                                          &kLimLP, &kMRLLP, &kBatLP, &kLSLP})
                WriteNamedSetting(manager, root, *s);
        SymPutc('\n', manager);
    }
    // The three settings that are neither algorithms nor the batch strategy get a line of their
    // own.
    SymPuts("addroot", manager);
    for (const NamedSetting* s : {&kLoadSmooth, &kSingleSource, &kCommodityDisplaySetting})
        WriteNamedSetting(manager, root, *s);
    SymPutc('\n', manager);
    const int n = SymFieldCount(root);
    // Aims at about six lines. With 50 fields a chunk is 8, giving six full lines and a seventh
    // with the last 2. The lower limit of 1 matters with fewer than six fields: a chunk of 0 would
    // never advance the loop.
    const int chunk = std::max(n / 6, 1);
    for (int start = 0; start < n; start += chunk) {
        SymPuts("addroot", manager);
        // The end is cut to n because the last chunk may be shorter than the others.
        SymWriteFields(manager, root, start, std::min(start + chunk, n), false);
        SymPutc('\n', manager);
    }
}

// A saved model sends several "addroot" lines through here, so what runs below must tolerate
// repetition: tags that are absent leave their fields alone, and the series defaults are filled in
// only while null.
bool SymAddRoot(Root* root, int wordCount, char** words) {
    for (const DisplayFlag& f : kDisplayFlags)
        if (const char* value = RightmostValue(f.tag, wordCount, words)) {
            // Takes T or t only. A word beginning with Y clears the flag here, although it sets a
            // heuristic switch in SymReadRootSettings.
            if (value[0] == 'T' || value[0] == 't')
                root->displayOptions |= f.bit;
            else
                root->displayOptions &= ~f.bit;
        }
    // Collects the tags handled by hand, for the check near the end. It has the full size that
    // SymReadRootSettings expects, because that function goes on filling the same array.
    const char* accepted[kRootExtraTagCapacity];
    int acceptedCount = 0;
    for (const DisplayFlag& f : kDisplayFlags) accepted[acceptedCount++] = f.tag;
    // The loop stores the index of the matching name; an unknown name gives a message and keeps
    // the earlier layout.
    if (const char* value = RightmostValue("<LayoutType>", wordCount, words)) {
        bool known = false;
        for (uint32_t i = 0; i < 3; ++i)
            if (std::strcmp(value, kLayoutTypes[i]) == 0) {
                root->displayOptions2 = i;
                known = true;
            }
        if (!known) SymLineMessageF(false, "Unrecognized %s option.", "<LayoutType>");
        // Added without a room test, as only the display flag tags are in the array by now.
        accepted[acceptedCount++] = "<LayoutType>";
    }
    // Continues from acceptedCount, so the tags added above stay in the list.
    SymReadRootSettings(root, wordCount, words, accepted, &acceptedCount);

    // A value starting with '$' is expanded and taken without a look at the disk, while a plain
    // path has to be an existing folder. If it is not, or the word is empty, a folder already set
    // stays in use and InitModelDir is called only when none is set.
    if (const int at = FindWordFromEnd("<defaultReportsPath>", wordCount, words); at > 0 && at + 1 < wordCount) {
        const std::string value = words[at + 1];
        const char* current = GetModelDir();
        const bool unset = current == nullptr || *current == 0;
        if (value.size() > 1 && value[0] == '$') {
            const std::string expanded = ExpandPathVariable(value);
            // An expansion can come out empty, as for "$DATA" alone with DATA unset; the current
            // folder is then kept.
            if (!expanded.empty()) SetModelDir(expanded.c_str());
        } else if (!value.empty()) {
            // With an error code the folder test reports a failure as false instead of throwing,
            // so an unreadable path is handled like a missing one.
            std::error_code error;
            if (std::filesystem::is_directory(value, error))
                SetModelDir(value.c_str());
            else if (unset)
                InitModelDir();
        } else if (unset) {
            InitModelDir();
        }
    }
    // Stated as the negated valid range so that a NaN is caught as well. 0.0 is refused and 1.0 is
    // accepted.
    if (!(root->scale > 0.0 && root->scale <= 1.0)) {
        root->scale = 1.0;
        SymLineMessage("Scale factor must be between 0.0 and 1.0.  A scale factor of 1.0 will be used.", false);
    }
    // Nothing in this function reads these tags; listing them keeps the check below from reporting
    // them.
    for (const char* old : {"<singlesourcemincost>", "<singlesourcecostchange>", "<singlesourcesolutiontime>",
                            "<singlesourceextracost>", "<costchange>"})
        if (acceptedCount < kRootExtraTagCapacity) accepted[acceptedCount++] = old;

    char value[kSymValueBufferSize];
    // Compares the first four letters, case included. Any other value changes nothing: it does not
    // reset reportBy.
    if (GetTagValue(value, wordCount, words, Tag_costprofitmodel) != nullptr && std::strncmp(value, "True", 4) == 0) {
        // The setting goes to the current model even when the handler was given another root; that
        // root is used only when there is no current model.
        Root* current = CurrentModelRoot() != nullptr ? CurrentModelRoot() : root;
        current->solve.reportBy = 2;
    }
    // The beginning of the word decides, so "Day" and "Days" both store 1 and "Week" stores 2. Any
    // other word stores 3.
    if (const char* size = RightmostValue("<periodSize>", wordCount, words))
        root->periodSize = std::strncmp(size, "Day", 3) == 0 ? 1 : std::strncmp(size, "Week", 4) == 0 ? 2 : 3;
    if (const char* date = RightmostValue("<horizonEndDate>", wordCount, words))
        LSSetString(&root->horizonEndDate, date);
    if (const char* url = RightmostValue("<appServerURL>", wordCount, words)) LSSetString(&root->appServerURL, url);
    // Tested for null, not for empty, so a series read earlier survives later lines, even when it
    // is an empty text.
    if (root->demandSeries == nullptr) LSSetString(&root->demandSeries, "Baseline");
    if (root->safetyStockSeries == nullptr) LSSetString(&root->safetyStockSeries, "Baseline");
    if (root->solvedScenario == nullptr) LSSetString(&root->solvedScenario, "");
    // Pairs a tag with the address of a byte in this root, so one loop can read the six settings.
    struct Flag {
        const char* tag;
        uint8_t* slot;
    };
    const Flag booleans[] = {{"<localPublish>", &root->localPublish},
                             {"<publishDefinedUOM>", &root->publishDefinedUOM},
                             {"<showProfit>", &root->showProfit},
                             {"<updatePerImport>", &root->updatePerImport},
                             {"<useRACForRevenue>", &root->useRACForRevenue},
                             {"<skipVerification>", &root->skipVerification}};
    // An absent tag keeps the byte. A present one stores 1 for exactly "True" and 0 for any other
    // spelling.
    for (const Flag& f : booleans)
        if (const char* text = RightmostValue(f.tag, wordCount, words))
            *f.slot = std::strcmp(text, "True") == 0 ? 1 : 0;

    // Must come after everything that adds to the accepted list, or handled tags would be
    // reported.
    CheckUnrecognizedTags(ClassRoot, wordCount, words, accepted, acceptedCount);
    // The fields are read by now, so this sees a currency named on the same line. A missing or
    // empty one gets the translated word for "Default" instead.
    if (root->baseCurrency != nullptr && *root->baseCurrency != 0)
        FixZeroCurrencyRates();
    else
        LSSetString(&root->baseCurrency, Translated("Default").c_str());
    return true;
}

bool ExecAddRoot(Root* /*root*/, int wordCount, char** words) {
    // Done before the words are sorted or read.
    ClearReadMarks();
    // The words after the command must form pairs: 5 words are a command and two pairs and get
    // sorted, while 4 leave one word over and go to the handler in the order given.
    if (wordCount > 1 && (wordCount - 1) % 2 == 0) {
        SortTagPairs(wordCount, words);
        RenameOldTags(wordCount, words);
    }
    // A console started without a model gets a new one, as for the other records.
    return SymAddRoot(CurrentOrNewModelRoot(), wordCount, words);
}

uint32_t SymModelDisplayOptions(const Root* root, uint32_t displayOptions) {
    constexpr uint32_t kCommodityFilterFlags = 0x2 | 0x80;
    // The hook may be absent, which counts as no filter. A root other than the current model keeps
    // its flags, as the filter is asked about the current one.
    const bool filtered = root != nullptr && root == CurrentModelRoot() && TreeHooks().commodityFilterApplied != nullptr &&
                          TreeHooks().commodityFilterApplied();
    // With the filter on, 0x83 becomes 0x1: bits 0x2 and 0x80 are dropped from the result, and the
    // root itself is not changed.
    return filtered ? displayOptions & ~kCommodityFilterFlags : displayOptions;
}

// The lines go out in a fixed order, and the root is left unmodified. skipPlan drops both the plan
// names line near the middle and the user message at the end.
void SymSaveRoot(SaveFileManager* manager, Root* root, bool skipHorizon, bool skipPlan) {
    SymPuts("addroot", manager);
    // Masked once here, so the flag loop below writes the model's own values while a filter is on.
    const uint32_t flags = SymModelDisplayOptions(root, root->displayOptions);
    for (const char* tag : kWrittenFlags) {
        // Stays 0 if no row has the tag, and the flag is then written as False.
        uint32_t bit = 0;
        for (const DisplayFlag& f : kDisplayFlags)
            if (std::strcmp(f.tag, tag) == 0) bit = f.bit;
        SymPrintf(manager, " %s %s", tag, (flags & bit) != 0 ? "True" : "False");
    }
    // Unsigned, so one comparison covers the whole valid range; a number of 3 or more is written
    // as "multiTier".
    const uint32_t layout = root->displayOptions2;
    SymPrintf(manager, " <LayoutType> %s", layout < 3 ? kLayoutTypes[layout] : kLayoutTypes[0]);
    SymPrintf(manager, " <LayoutBlock> %s\n", (root->displayOptions & 0x100000) != 0 ? "True" : "False");
    if (!skipHorizon) SymWritePeriodSettings(manager, root);
    if (!skipPlan) {
        SymPrintf(manager, "addroot <demandPlanName> \"%s\" <supplyPlanName> \"%s\" <planId> \"%s\"",
                  Unquoted(root->demandPlanName).c_str(), Unquoted(root->supplyPlanName).c_str(),
                  Unquoted(root->planId).c_str());
        // The storage node type is taken from the current model, while the plan names on the same
        // line come from the root being saved.
        Root* current = CurrentModelRoot() != nullptr ? CurrentModelRoot() : root;
        const std::string type = current->storageNodeType != nullptr ? current->storageNodeType : "";
        // The default is "storage" in any letter case or a shortened form of it: "Stor" is left
        // out of the line, while "store" differs at the fifth letter and "storage2" is too long,
        // so both are written.
        const bool defaultType =
            type.size() <= 7 && CompareNoCaseN(type.c_str(), "storage", static_cast<int>(type.size())) == 0;
        if (!defaultType) SymPrintf(manager, " <storageNodeType> \"%s\"", Unquoted(current->storageNodeType).c_str());
        // Ends the plan line here because the optional type may or may not have been added to it.
        SymPutc('\n', manager);
    }
    SymPrintf(manager, "addroot <demandSeries> \"%s\" <safetyStockSeries> \"%s\" <solvedScenario> \"%s\"\n",
              Unquoted(root->demandSeries).c_str(), Unquoted(root->safetyStockSeries).c_str(),
              Unquoted(root->solvedScenario).c_str());
    // Saved in the "$QORBHOME" form when the folder lies under the installation, which SymAddRoot
    // expands again on loading, so the model can move to an installation elsewhere.
    if (const char* dir = GetModelDir(); dir != nullptr && *dir != 0)
        SymPrintf(manager, "addroot <defaultReportsPath> \"%s\"\n", Unquoted(MakePathVariable(dir).c_str()).c_str());
    SymWriteRootSettings(manager, root);
    if (!skipPlan) SymWriteTextLines(manager, "usrmessage", root->text);
    // Closes the group after the last of the root's lines.
    manager->endGroup();
}

bool SymUsrMessage(Root* root, char** args) {
    // The returned text has to be stored back in the root. A null argument is appended as an empty
    // line.
    root->text = AppendTextLine(root->text, args[0] != nullptr ? args[0] : "");
    return true;
}

namespace {

// The set's name trimmed, as the set member lines take it and a save writes it: " U" beside "U"
// would be saved as a second "U" and merged into the first on reload.
Set* FindOrCreateInfoSet(Root* root, const char* name) {
    const std::string kept = symrec::Trimmed(name);
    // Searched among sets of any kind, so a set that exists as another kind is reused instead of
    // being doubled by a structural one.
    Set* set = FindSetByName(root, kept.c_str(), AnySetKind);
    return set != nullptr ? set : CreateSet(root, kept.c_str(), StructuralSet, 0);
}

}  // namespace

// Replaces the title, so the last of several lines for a set wins, while SymSetInfoText adds to
// what is there. If no set is found or created the line is passed over, and reading still goes on.
bool SymSetInfoTitle(Root* root, char** args) {
    if (Set* set = FindOrCreateInfoSet(root, args[0])) LSSetString(&set->text1, args[1] != nullptr ? args[1] : "");
    return true;
}

bool SymSetInfoText(Root* root, char** args) {
    if (Set* set = FindOrCreateInfoSet(root, args[0]))
        set->text2 = AppendTextLine(set->text2, args[1] != nullptr ? args[1] : "");
    return true;
}

bool SymUpdateOnly(Root* /*root*/, char** args) {
    // A missing word is treated like an empty one, and both turn the mode on.
    const char c = args[0] != nullptr ? args[0][0] : 0;
    SetUpdateOnlyMode(c == 0 || c == 'Y' || c == 'y' || c == 'T' || c == 't');
    return true;
}

void RegisterRootScriptCommands() {
    SetScriptCommandBody(script::kAddRoot, [](int argc, char** argv) {
        // Created before the handler runs and asked for the result after it, so its lifetime spans
        // the whole reading of the line.
        const SymCommandMessages messages(argv[0]);
        const bool read = ExecAddRoot(nullptr, argc, argv);
        // The model's settings the line sets are saved with it (the reader's lines leave the mark
        // to the load); a line told about may have set its other tags.
        if (read) SetModelModified(true);
        // Fixed before the conversion and the totals below, which therefore run whatever the
        // result is.
        const int result = messages.result(read ? 1 : 0);
        // The costs follow the currency model the line may have switched, and the totals follow the costs.
        if (Root* root = CurrentModelRoot()) ConvertModelCurrency(root->currencyModel != 0 ? 1 : 2);
        RecomputeModelCosts();
        return result;
    });
}

// Model helpers ------------------------------------------------------------------------------------

void ScaleModelToFit(int width, int height) {
    Root* root = CurrentModelRoot();
    if (root == nullptr || root->topGraph == nullptr) return;
    // The coordinates are gathered in 64 bits so that the span computed below, with the node size
    // and 1 added, cannot overflow 32 bits.
    int64_t minX = 2147483647, minY = 2147483647, maxX = 0, maxY = 0;
    // The drawn width and height of each node come from the display's lookup; without a display every
    // node counts as 0 by 0, so the defaults below apply.
    int largestWidth = 0, largestHeight = 0;
    bool any = false;
    for (Node* n = root->topGraph->firstNode; n != nullptr; n = reinterpret_cast<Node*>(n->base.base.next)) {
        any = true;
        int32_t drawnWidth = 0, drawnHeight = 0;
        // The sizes start at 0 for each node, so a node without a known size adds nothing to the
        // maxima.
        DrawnNodeBox(n, &drawnWidth, &drawnHeight);
        largestWidth = std::max(largestWidth, drawnWidth);
        largestHeight = std::max(largestHeight, drawnHeight);
        minX = std::min<int64_t>(minX, std::max(n->x, 0));
        minY = std::min<int64_t>(minY, std::max(n->y, 0));
        maxX = std::max<int64_t>(maxX, n->x);
        maxY = std::max<int64_t>(maxY, n->y);
    }
    if (!any) minX = minY = 0;  // an empty graph keeps the corner at the origin
    if (largestWidth == 0) largestWidth = 120;
    if (largestHeight == 0) largestHeight = 50;
    // The scale that makes the span fill the window. For a width of 800 and nodes from x 100 to
    // 1579 with a widest node of 120, the span is 1479 + 120 + 1 = 1600 and sx is 0.5. Width and
    // height must be above zero, as the corners divide by sx and sy.
    const double sx = width / static_cast<double>(maxX - minX + largestWidth + 1);
    const double sy = height / static_cast<double>(maxY - minY + largestHeight + 1);
    // A small model would be drawn larger than life; the scale a command file takes is at most 1.
    const double scale = std::min({sx, sy, 1.0});
    // Leaves a margin of 10 window units, turned into model units by the division: with sx 0.5 and
    // minX 100 the corner is 100 - 20 = 80. The margin uses sx before the limit of 1.0 is applied.
    root->xCorner = static_cast<int32_t>(std::trunc(minX - 10 / sx));
    root->yCorner = static_cast<int32_t>(std::trunc(minY - 10 / sy));
    root->scale = scale;
    for (View* v = root->viewFirst; v != nullptr; v = reinterpret_cast<View*>(v->base.base.base.next))
        if (v->base.name != nullptr && std::strcmp(v->base.name, "_viewLast_") == 0) {
            // Twice the root's margin: the same numbers give 100 - 40 = 60.
            v->xCorner = static_cast<int32_t>(std::trunc(minX - 20 / sx));
            v->yCorner = static_cast<int32_t>(std::trunc(minY - 20 / sy));
            v->scale = scale;
            // The first view with the name is the one changed; later ones are not looked at.
            break;
        }
}

bool FindAndSelectNode(Graph* graph, const char* name, const char* integrationId) {
    // Also ends the recursion for a block that has no graph.
    if (graph == nullptr) return false;
    // A given id decides alone: the name is then not tried, not even when no node has that id.
    const bool byId = integrationId != nullptr && *integrationId != 0;
    for (Node* n = graph->firstNode; n != nullptr; n = reinterpret_cast<Node*>(n->base.base.next)) {
        const bool match = byId ? n->integrationId != nullptr && std::strcmp(n->integrationId, integrationId) == 0
                                : name != nullptr && n->name != nullptr && std::strcmp(n->name, name) == 0;
        if (match) {
            // Replaces the marked flag with the selected one and keeps the other flags. Nodes
            // selected earlier are not touched here.
            n->base.flags = (n->base.flags & ~ObjFlagMarked) | ObjFlagSelected;
            // The node's current bucket gets the same flags as the node, when it has one.
            if (n->currentBucket != nullptr)
                n->currentBucket->base.flags = (n->currentBucket->base.flags & ~(ObjFlagMarked | ObjFlagSelected)) |
                                               ObjFlagSelected;
            return true;
        }
        // The block itself was tested first, so it wins over a node inside it with the same name,
        // and its contents are searched before the nodes that follow it. The class id is what
        // makes the cast to Block valid.
        if (n->base.base.base.classId == ClassBlock &&
            FindAndSelectNode(reinterpret_cast<Block*>(n)->graph, name, integrationId))
            return true;
    }
    return false;
}

int ClearSelectedMark(void* /*context*/, void* object) {
    // The pointer arrives untyped, so the walk must hand over objects that begin with an Element.
    auto* element = static_cast<Element*>(object);
    element->flags &= ~ObjFlagSelected;
    if (ObjDerivesFrom(object, ClassBucket)) {
        // Clearing the owner as well undoes both halves of what FindAndSelectNode sets on a node
        // and its current bucket, even if the walk reaches only the bucket.
        LoadSave* owner = static_cast<Bucket*>(object)->owner;
        if (owner != nullptr) reinterpret_cast<Element*>(owner)->flags &= ~ObjFlagSelected;
    }
    return 0;
}
