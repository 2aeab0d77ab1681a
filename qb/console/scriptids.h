// Ids of the script command table's rows: one list for the table and for the libraries that
// register the rows' bodies, so a row and its body can never disagree on an id.
#pragma once

namespace script {

enum ScriptId : int {
    kTitle = 1,                 // section title rows
    kAddRoot = 2,
    kAddCommodity = 4,
    kAddCurrency = 7,
    kUi = 23,
    kSymSave = 25,
    kSymLoadFile = 28,
    kCplexDump = 44,
    kDiscardBasis = 45,
    kCvReport = 46,
    kSolve = 47,
    kGenerate = 49,
    kSolverLog = 50,
    kUpdateModelData = 51,
    kCopyright = 54,
    kImport = 63,
    kRemoveMenuButton = 75,
    kAddMenuButton = 76,
    kReturnFromUi = 77,
    kFormatGraph = 78,
    kShowLonelyNodes = 79,
    kLayout = 80,
    kMemTest = 81,
    kModelProfile = 82,
    kSetStringLength = 83,
    kUnfix = 97,
    kFix = 98,
    kSetBaseline = 99,
    kRestoreBaseline = 100,
    kSolveReport = 122,
    kDetailedReport = 123,
    kSetSolverAlgorithm = 124,
    kAddRiskStrategy = 126,
    kDeleteRiskStrategy = 127,
    kDeleteCurrency = 128,
    kSolutionQuality = 129,
    kProblemStats = 130,
    kAddUom = 135,
    kDeleteUom = 136,
    kRenameUom = 137,
    kAddUomToCommodity = 138,
    kDeleteUomFromCommodity = 139,
    kSetLanguage = 140,
    kUnblockSets = 143,
    kReblockSets = 144,
};

}  // namespace script
