// The rows of the three keyword tables. A row is added by the change that builds its handler, so
// every keyword here works; a keyword without a row is reported as an unknown command.
#include "symfile/symkeywords.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "symfile/symarcs.h"
#include "symfile/symassoc.h"
#include "symfile/symattach.h"
#include "symfile/symblocks.h"
#include "symfile/symcam.h"
#include "symfile/symcurrency.h"
#include "symfile/symfindqueries.h"
#include "symfile/symmatchrecords.h"
#include "symfile/modelroots.h"
#include "symfile/symlayout.h"
#include "symfile/symnodes.h"
#include "symfile/symroot.h"
#include "symfile/symsets.h"
#include "symfile/symperiods.h"
#include "symfile/symtable.h"
#include "symfile/symunits.h"
#include "symfile/symviews.h"

namespace {

// Lookups compare with strcmp against a key that is already lower-cased, so a row spelled with a
// capital letter would never be found. The order of rows decides nothing as long as each keyword
// stands once in the table.
const SymCommand kSymCommands[] = {
    {"addarc", SymAddArc},
    {"addattach", SymAddAttach},
    {"addcommodity", SymAddCommodity},
    {"addnode", SymAddNode},
    {"addperiod", SymAddPeriod},
    {"addroot", SymAddRoot},
    {"deleteattach", SymDeleteAttach},
    {"echo", SymEcho},
    {"nodeposition", SymNodePosition},
    {"addcurrency", SymAddCurrency},
    {"addriskstrategy", SymAddRiskStrategy},
    {"adduomtocommodity", SymAddUomToCommodity},
    {"deleteuomfromcommodity", SymDeleteUomFromCommodity},
    {"addbatchsequencescript", SymAddBatchSequenceScript},
    {"addview", SymAddView},
    {"addhideshownodetoview", SymAddHideShowNodeToView},
    {"addhideshowperiodtoview", SymAddHideShowPeriodToView},
    {"addhideshowarctoview", SymAddHideShowArcToView},
    {"addmaplegendkey", SymAddMapLegendKey},
    {"unblocksets", SymUnblockSets},
    {"reblocksets", SymReblockSets},
    {"addfindquery", SymAddFindQuery},
    {"addarcwithassoc", SymAddArcWithAssoc},
    {"addattachwithassoc", SymAddAttachWithAssoc},
    {"addnodewithassoc", SymAddNodeWithAssoc},
    {"addnodefielddef", SymAddNodeFieldDef},
    {"createnodeassociation", SymCreateNodeAssociation},
    {"deletenodeassociation", SymDeleteNodeAssociation},
    {"addmatchtonode", SymAddMatchToNode},
    {"addlabeltonode", SymAddLabelToNode},
    {"addmatchtoarc", SymAddMatchToArc},
    {"addlabeltoarc", SymAddLabelToArc},
    {"addnodeextension", SymAddNodeExtension},
    {"addarcextension", SymAddArcExtension},
};

// The two numbers are n and longForm. With 3, 3 a deletearc line holds 3 or 6 argument words; with
// 5, 3 addarctouserset takes 5 or 8. A longForm of 0, as for renameperiod, leaves the count
// untested, so that handler must cope with empty words.
const SymArgCommand kSymArgCommands[] = {
    {"deletecommodity", SymDeleteCommodity, 1, 1},
    {"renamecommodity", SymRenameCommodity, 2, 1},
    {"renameperiod", SymRenamePeriod, 2, 0},
    {"deleteperiod", SymDeletePeriod, 1, 0},
    {"deletenode", SymDeleteNode, 1, 1},
    {"deletearc", SymDeleteArc, 3, 3},
    {"renamenode", SymRenameNode, 2, 1},
    {"setinfotext", SymSetInfoText, 2, 0},
    {"setinfotitle", SymSetInfoTitle, 2, 0},
    {"new", SymNewModel, 0, 0},
    {"updateonly", SymUpdateOnly, 1, 0},
    {"usrmessage", SymUsrMessage, 1, 0},
    {"deleteriskstrategy", SymDeleteRiskStrategy, 1, 0},
    {"deletecurrency", SymDeleteCurrency, 1, 0},
    {"adduom", SymAddUom, 1, 0},
    {"deleteuom", SymDeleteUom, 1, 0},
    {"renameuom", SymRenameUom, 2, 0},
    {"formatblock", SymFormatBlock, 1, 0},
    {"layout", SymLayout, 0, 0},
    {"addnodetouserset", SymAddNodeToUserSet, 3, 1},
    {"addarctouserset", SymAddArcToUserSet, 5, 3},
    {"addnodetoset", SymAddNodeToSet, 2, 1},
    {"addarctoset", SymAddArcToSet, 4, 3},
    {"addtoview", SymAddToView, 2, 0},
    {"blockset", SymBlockSet, 1, 0},
    {"unblockset", SymUnblockSet, 1, 0},
    {"connectnodes", SymConnectNodes, 2, 2},
    {"addcamdata", SymAddCamData, 6, 0},
};

// Lead and trail: the plain words before and after the field pairs (symassoc.h).
const SymAssocCommand kSymAssocCommands[] = {
    {"addnodetousersetwithassoc", SymAddNodeToUserSetWithAssoc, 1, 1},
    {"addarctousersetwithassoc", SymAddArcToUserSetWithAssoc, 2, 1},
    {"addnodetosetwithassoc", SymAddNodeToSetWithAssoc, 1, 0},
    {"addarctosetwithassoc", SymAddArcToSetWithAssoc, 1, 1},
    {"connectnodeswithassoc", SymConnectNodesWithAssoc, 0, 0},
    {"deletenodewithassoc", SymDeleteNodeWithAssoc, 0, 0},
    {"deletearcwithassoc", SymDeleteArcWithAssoc, 0, 1},
};

// The counts come from the arrays, so a new row needs no change here. All of it is
// constant-initialized, which lets start-up code in other files register rows against complete
// tables.
const SymKeywordTables kStandard = {
    {kSymCommands, std::size(kSymCommands)},
    {kSymArgCommands, std::size(kSymArgCommands)},
    {kSymAssocCommands, std::size(kSymAssocCommands)},
};

// Never null: lookups dereference it without a test.
const SymKeywordTables* g_current = &kStandard;
// Starts at 1, so a reader whose remembered version begins at 0 looks its first keyword up afresh.
uint64_t g_tablesVersion = 1;

// Linear scan in which the first matching row wins; key must not be null. The result points into
// the table itself.
template <class Row>
const Row* Find(const SymTableView<Row>& table, const char* key) {
    for (size_t i = 0; i < table.count; ++i)
        if (std::strcmp(table.rows[i].keyword, key) == 0) return &table.rows[i];
    return nullptr;
}

}  // namespace

const SymKeywordTables& CurrentSymKeywordTables() { return *g_current; }
const SymKeywordTables& StandardSymKeywordTables() { return kStandard; }
// Keeps the pointer, not a copy: the tables must outlive their use. The version rises even when
// the same tables are installed again.
void SetSymKeywordTablesForTests(const SymKeywordTables* tables) {
    g_current = tables != nullptr ? tables : &kStandard;
    ++g_tablesVersion;
}
uint64_t SymKeywordTablesVersion() { return g_tablesVersion; }

namespace {

// A local static is built on first use, so a registration that runs during static initialization
// finds a live vector whatever the order of the source files.
std::vector<SymCommand>& RegisteredCommands() {
    static std::vector<SymCommand> rows;
    return rows;
}
std::vector<SymArgCommand>& RegisteredArgCommands() {
    static std::vector<SymArgCommand> rows;
    return rows;
}

template <class Row>
const Row* FindRegistered(const std::vector<Row>& rows, const char* key) {
    // Compared by address, not content: even an exact copy of the standard tables hides the
    // registered rows.
    if (g_current != &kStandard) return nullptr;
    for (const Row& row : rows)
        if (std::strcmp(row.keyword, key) == 0) return &row;
    return nullptr;
}

}  // namespace

// Only table a is checked for a clash. A row named "deletenode" would be accepted here and, as the
// reader asks table a first, would hide the positional command. A refused row is dropped silently
// and leaves the version alone. The keyword text is not copied, so it must stay valid as long as
// the row.
void SymRegisterCommand(const SymCommand& row) {
    if (row.keyword == nullptr || row.handler == nullptr || Find(kStandard.a, row.keyword) != nullptr ||
        FindRegistered(RegisteredCommands(), row.keyword) != nullptr)
        return;
    RegisteredCommands().push_back(row);
    // Growing the vector may move its rows, so row pointers obtained earlier can dangle; the new
    // version tells their holders to look up again.
    ++g_tablesVersion;
}

// Checks table b only: a row named "addarc" would be stored, yet the reader would find the
// tag/value command first.
void SymRegisterArgCommand(const SymArgCommand& row) {
    if (row.keyword == nullptr || row.handler == nullptr || Find(kStandard.b, row.keyword) != nullptr ||
        FindRegistered(RegisteredArgCommands(), row.keyword) != nullptr)
        return;
    RegisteredArgCommands().push_back(row);
    ++g_tablesVersion;
}

// Table a's registered rows come first, then table b's, each in order of registration, whichever
// tables are in force. The built-in keywords are not included, and the pointers still belong to
// the registrants.
std::vector<const char*> RegisteredSymKeywords() {
    std::vector<const char*> keywords;
    for (const SymCommand& row : RegisteredCommands()) keywords.push_back(row.keyword);
    for (const SymArgCommand& row : RegisteredArgCommands()) keywords.push_back(row.keyword);
    return keywords;
}

// The table in force answers first, so a registered row can add a keyword but not replace a
// built-in one.
const SymCommand* FindSymCommand(const char* key) {
    const SymCommand* row = Find(g_current->a, key);
    return row != nullptr ? row : FindRegistered(RegisteredCommands(), key);
}
const SymArgCommand* FindSymArgCommand(const char* key) {
    const SymArgCommand* row = Find(g_current->b, key);
    return row != nullptr ? row : FindRegistered(RegisteredArgCommands(), key);
}
// Association commands have no registered rows, so a miss in the table is final.
const SymAssocCommand* FindSymAssocCommand(const char* key) { return Find(g_current->c, key); }
