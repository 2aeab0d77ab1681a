// The solver report commands run through the script executor on small models built through the
// kernel: problem statistics, problem dumps read back by glpsol, the sensitivity report, the cost
// summaries, solution quality, the algorithm choice and the solver log.
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "console/scriptcommands.h"
#include "console/shell.h"
#include "gen_fixture.h"
#include "kernel/nodeclasses.h"
#include "solver/costbreakdown.h"
#include "solver/lpprogress.h"
#include "solver/sensitivity.h"
#include "solver/solve.h"
#include "solver/solvercmds.h"
#include "kernel/checks.h"
#include "solver/solverlog.h"
#include "console/tests/filesizelimit.h"

namespace {

// The numbers Run hands to FExecute to pick a command. The command word goes along as the first
// argument, so a test names its command twice and the two have to agree.
enum Id {
    kCplexDump = 44,
    kCvReport = 46,
    kGenerate = 49,
    kSolverLog = 50,
    kSolve = 47,
    kSolveReport = 122,
    kDetailedReport = 123,
    kSetSolverAlgorithm = 124,
    kSolutionQuality = 129,
    kProblemStats = 130,
};

// A file that cannot be opened gives an empty string, not an error, so a check on the contents
// fails with a plain mismatch.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The line break that ends the text adds no empty last line, so the size equals the number of
// finished lines. Empty lines in between are kept: "a\n\nb\n" gives three.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Empty parts between separators are kept, but one after a last separator is not: "a\t\tb" gives
// three parts and "a\t" gives one. A report line whose last value were empty would therefore fail
// the count checks.
std::vector<std::string> Split(const std::string& line, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// Runs commands against a small model and catches what they print. Console text goes to a
// temporary file that Output reads and replaces, while a report sent to standard output is caught
// apart by CvReportToStdout. A test can so tell a usage text from a report. Files the commands
// write go under dir, which is made fresh for each test and removed after it.
class SolverCommands : public GenFixture {
protected:
    void SetUp() override {
        GenFixture::SetUp();
        // With this on, a solve leaves the solver emptied. Tests that need the matrix after a
        // solve have to generate it again, and the size of the solved problem is read from the
        // root.
        SetResetSolverAfterSolve(true);
        // Per process: runs of the suite from other build trees share the temporary directory.
        dir = std::filesystem::temp_directory_path() /
              ("tav_solvercmds_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "_" + std::to_string(getpid()));
        // Process numbers come round again, so a run that was cut off may have left a directory of
        // this name. Tests that list the directory or expect a file to be absent need it empty.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        out = std::tmpfile();
        SetConsoleOut(out);
    }
    void TearDown() override {
        SetConsoleOut(stdout);   // closes the capture file
        // The profit tests set this to 2. Undoing it here also covers a test that a failed ASSERT
        // ended early.
        root->solve.reportBy = 0;
        GenFixture::TearDown();
        std::filesystem::remove_all(dir);
    }

    // Console output since the last call.
    std::string Output() {
        // The text has to be read before the console is moved, because SetConsoleOut closes the
        // file it had and out is then no longer valid until the new file is assigned.
        const std::string text = ReadCapture(out);
        std::fflush(out);
        SetConsoleOut(stdout);
        out = std::tmpfile();
        SetConsoleOut(out);
        return text;
    }

    // The words are taken by value because argv points into their own writable buffers, which have
    // to live until FExecute returns. The first word is the command's name, as in a main function,
    // and the result is the command's own.
    int Run(int id, std::vector<std::string> words) {
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        return FExecute(id, static_cast<int>(argv.size()), argv.data());
    }

    // S1 (Max 100, Cost 2) and, with two supplies, S2 (Max 100, Cost 5) -> arcs (Cost 1) -> D1
    // (Min = Max = 40). The optimum takes all 40 from S1: 40 * (2 + 1) = 120.
    void Build(bool twoSupplies = false) {
        // The commodity comes first, since the demand is created with it and AddSupply reads it
        // from the member.
        steel = AddCommodityNamed("Steel");
        d1 = AddNode<Demand>(ClassDemand, "D1", steel, false, true);
        auto* db = BucketOf<DemandBkt>(d1);
        // Equal bounds fix the demanded amount at 40, so the expected costs below are plain
        // products of 40.
        db->min = db->max = 40;
        // At 1e20 a unit, falling short or going over can never pay against the 3 or 6 a unit that
        // serving the demand costs.
        db->underCost = db->overCost = 1e20;
        s1 = AddSupply("S1", 2);
        a1 = Connect(&s1->base, &d1->base);
        BucketOf<ArcBkt>(a1)->cost = BucketOf<ArcBkt>(a1)->riskCost = 1;
        if (twoSupplies) {
            s2 = AddSupply("S2", 5);
            a2 = Connect(&s2->base, &d1->base);
            BucketOf<ArcBkt>(a2)->cost = BucketOf<ArcBkt>(a2)->riskCost = 1;
        }
    }
    // Needs steel to be set. The maximum of 100 lets one supply cover the demand of 40 alone and
    // leaves 60 spare, which is where the upper range of 60 in the sensitivity test comes from.
    Supply* AddSupply(const char* name, double cost) {
        auto* s = AddNode<Supply>(ClassSupply, name, steel);
        auto* sb = BucketOf<SupplyBkt>(s);
        sb->max = 100;
        sb->cost = sb->riskCost = cost;
        sb->underCost = sb->overCost = 1e20;
        return s;
    }

    // Column and row names hold the name of the period, so expected names are put together with
    // this instead of a fixed text.
    std::string Period() const { return root->firstPeriod->name; }

    // The report written to standard output.
    std::string CvReportToStdout(std::vector<std::string> words, int* result = nullptr) {
        // The "-" in place of a file name sends the report to standard output. Callers pass just
        // the words that follow it.
        words.insert(words.begin(), {"cvreport", "-"});
        testing::internal::CaptureStdout();
        // Usage and error texts do not end up in the returned string: they go to the console file
        // and are read with Output.
        const int r = Run(kCvReport, words);
        if (result) *result = r;
        return testing::internal::GetCapturedStdout();
    }

    std::filesystem::path dir;
    // Belongs to the console once passed to SetConsoleOut, which closes it when the console is
    // moved elsewhere. The tests never close it themselves.
    FILE* out = nullptr;
    Commodity* steel = nullptr;
    Supply* s1 = nullptr;
    // Stays null, like a2, unless Build was called with two supplies.
    Supply* s2 = nullptr;
    Demand* d1 = nullptr;
    Arc* a1 = nullptr;
    Arc* a2 = nullptr;
};

// ---- cplexdump -------------------------------------------------------------------------------------

struct DumpCase {
    const char* name;
    // Null stands for a command given without a format word.
    const char* word;
    const char* path;
    DumpFormat format;
};

// The table fixes the order of the choice: a known ending of the name decides first, then the
// word, and LP is what remains. For "p.tar.gz" with "mps" the ending "gz" is no format, so it is
// cut and the word gives "p.tar.mps".
TEST(ChooseDumpTarget, NamesAndFormats) {
    const DumpCase cases[] = {
        {"/tmp/p", "mps", "/tmp/p.mps", DumpFormat::Mps},
        {"/tmp/p", "MPS", "/tmp/p.lp", DumpFormat::Lp},   // only a small 'm' picks MPS
        {"a.txt", nullptr, "a.lp", DumpFormat::Lp},
        {"a.txt", "lp", "a.lp", DumpFormat::Lp},
        {"a.mps", "lp", "a.mps", DumpFormat::Mps},         // the name's ending wins over the word
        {"a.lp", "mps", "a.lp", DumpFormat::Lp},
        {"a.sav", nullptr, "a.sav", DumpFormat::Sav},
        {"p", "sav", "p.sav", DumpFormat::Sav},
        {"p.tar.gz", "mps", "p.tar.mps", DumpFormat::Mps},  // only the last extension goes
        {"dir.d/p", "mps", "dir.d/p.mps", DumpFormat::Mps},  // a dot before the last '/' stays
        {".hidden", nullptr, ".hidden.lp", DumpFormat::Lp},  // a leading dot is not cut
        {"lp", nullptr, "lp.lp", DumpFormat::Lp},
    };
    for (const DumpCase& c : cases) {
        const DumpTarget t = ChooseDumpTarget(c.name, c.word);
        EXPECT_EQ(t.path, c.path) << c.name << " " << (c.word ? c.word : "-");
        EXPECT_EQ(t.format, c.format) << c.name;
    }
}

// Checks the dump by content and not just by its presence: an independent solver reads the MPS
// file and has to reach the same optimum of 120 as the solve command did.
TEST_F(SolverCommands, SolveGenerateDumpAndGlpsolFindsTheSameObjective) {
    Build(true);
    Run(kSolve, {"solve"});
    ASSERT_TRUE(Has(Output(), "Total cost   = 120.000000\n"));
    // The solve emptied the solver, so the matrix is built again; without this the dump would not
    // hold the model.
    Run(kGenerate, {"generate"});
    const std::string base = (dir / "p").string();
    Run(kCplexDump, {"cplexdump", base, "mps"});
    const std::string text = Output();
    const std::string mps = base + ".mps";
    ASSERT_TRUE(std::filesystem::exists(mps)) << text;
    // The whole text since the last Output call is compared, so generate has to be silent as well.
    // The counts come from the matrix still loaded in the solver.
    EXPECT_EQ(text, "Wrote file \"" + mps + "\" (rows=" + std::to_string(LPGetRowCount()) +
                        " columns=" + std::to_string(LPGetColumnCount()) + ")\n");
    const std::string solution = (dir / "glpsol.txt").string();
    // The status is 0 only if the shell found glpsol and it ended well, so this test needs glpsol
    // on the path. The quotes keep a temporary directory with spaces in one argument.
    ASSERT_EQ(std::system(("glpsol --freemps '" + mps + "' -o '" + solution + "' > /dev/null 2>&1").c_str()), 0);
    std::smatch m;
    // Kept in a variable because the match m refers into this string, which has to outlive it.
    const std::string report = ReadFile(solution);
    // The first group takes the objective value. Asking for "MINimum" as well makes sure that the
    // dump kept the direction of the optimisation.
    ASSERT_TRUE(std::regex_search(report, m, std::regex(R"(Objective:\s+\S+ = (\S+) \(MINimum\))"))) << report;
    EXPECT_NEAR(std::stod(m[1]), 120.0, 1e-6);

    // The LP form is written too, named after the word.
    Run(kCplexDump, {"cplexdump", (dir / "q.txt").string()});
    EXPECT_TRUE(Has(Output(), "Wrote file \"" + (dir / "q.lp").string() + "\""));
    EXPECT_TRUE(Has(ReadFile((dir / "q.lp").string()), "Subject To"));
}

TEST_F(SolverCommands, DumpFailuresAreReportedAndNothingClaimsAWrite) {
    Build();
    // A matrix is loaded first, so that the failures below come from the file name or format and
    // not from having nothing to dump.
    Run(kGenerate, {"generate"});
    struct Case {
        std::vector<std::string> words;
        const char* message;
    };
    // Longer than the 511 characters the command accepts for a name.
    const std::string longName(600, 'x');
    // The messages for a missing directory are given from "/missing" on, since the part before it
    // changes with each run. The check looks for the text anywhere in the output.
    const Case cases[] = {
        {{"cplexdump", (dir / "p.sav").string()}, "cplexdump: the \".sav\" format is not available; use lp or mps.\n"},
        {{"cplexdump", (dir / "p").string(), "sav"}, "cplexdump: the \".sav\" format is not available; use lp or mps.\n"},
        {{"cplexdump", (dir / "missing" / "p.mps").string()}, "/missing/p.mps\": No such file or directory\n"},
        {{"cplexdump", (dir / "missing" / "p.lp").string()}, "/missing/p.lp\": No such file or directory\n"},
        {{"cplexdump", longName, "mps"}, "is too long (at most 511 characters)"},
    };
    for (const Case& c : cases) {
        Run(kCplexDump, c.words);
        const std::string text = Output();
        EXPECT_TRUE(Has(text, c.message)) << c.words[1] << ": " << text;
        EXPECT_FALSE(Has(text, "Wrote file")) << c.words[1];
    }
    // A refused format must not leave an empty file behind either.
    EXPECT_FALSE(std::filesystem::exists(dir / "p.sav"));
}

// ---- problemstats ----------------------------------------------------------------------------------

TEST_F(SolverCommands, ProblemStatsGeneratesPrintsAndFillsTheRoot) {
    Build(true);
    // Makes sure that nothing is generated yet, so the figures below show that problemstats builds
    // the matrix by itself.
    ASSERT_FALSE(GetLPSolver()->matrixLoaded);
    Run(kProblemStats, {"problemstats"});
    const std::string text = Output();
    const int columns = LPGetColumnCount(), rows = LPGetRowCount();
    // An emptied solver still reports one column, so a count above one is needed to show that a
    // real matrix is loaded.
    ASSERT_GT(columns, 1);
    EXPECT_TRUE(Has(text, "Variables : " + std::to_string(columns) + "\n")) << text;
    EXPECT_TRUE(Has(text, "Linear constraints : " + std::to_string(rows) + "\n")) << text;
    EXPECT_EQ(root->variables, columns);
    EXPECT_EQ(root->constraints, rows);
    EXPECT_GT(root->nonZeroCoefs, 0);
    EXPECT_EQ(root->minNonZeroObjective, 1);   // the arc costs
    // The cost of S2. The costs in the model are 1, 1, 2 and 5, and the 1e20 for missing or
    // exceeding an amount does not enter the range.
    EXPECT_EQ(root->maxNonZeroObjective, 5);
}

TEST_F(SolverCommands, ProblemStatsOfAZeroObjectiveZeroesItsRangeAndKeepsTheRhsCount) {
    Build();
    // With the supply and the arc both at zero no cost is left in the objective, which gives the
    // case of a range without a smallest or largest value.
    BucketOf<SupplyBkt>(s1)->cost = BucketOf<SupplyBkt>(s1)->riskCost = 0;
    BucketOf<ArcBkt>(a1)->cost = BucketOf<ArcBkt>(a1)->riskCost = 0;
    // Values that the model cannot give, so a field the command failed to write would show up.
    root->minNonZeroObjective = 7;
    root->maxNonZeroObjective = 8;
    root->minVariablesLB = 9;
    root->maxVariablesUB = 9;
    Run(kProblemStats, {"problemstats"});
    const std::string tags = ProblemStatsTagText();
    // The next tag follows directly after the count of 0, so no smallest and largest value stand
    // between them. The later fields therefore have to be found by their tags.
    ASSERT_TRUE(Has(tags, "<nonzerosobjective> 0 <rhsidenticalzeros>")) << tags;
    EXPECT_EQ(root->nonZeroObjective, 0);
    EXPECT_EQ(root->minNonZeroObjective, 0);
    EXPECT_EQ(root->maxNonZeroObjective, 0);
    EXPECT_EQ(root->variables, LPGetColumnCount());
    // The fields after the objective's marker stay in place: read by position they would shift.
    EXPECT_EQ(root->minVariablesLB, 0);
    EXPECT_EQ(root->maxVariablesUB, 100);   // the supply maximum
}

// ---- cvreport --------------------------------------------------------------------------------------

TEST_F(SolverCommands, CvReportPrintsOneLinePerColumnWithValueAndReducedCost) {
    // There is no solve command before the report, because cvreport solves the model itself.
    Build(true);
    const std::string text = CvReportToStdout({"-varInfo", "x", "redcost"});
    const std::vector<std::string> lines = Lines(text);
    // The report solved the model and reset the solver afterwards.
    EXPECT_EQ(LPGetColumnCount(), 1);
    EXPECT_TRUE(IsResetSolverAfterSolve());
    // The solver is empty by now, so the number of columns is taken from the root, which keeps the
    // figures of the solved problem.
    ASSERT_EQ(static_cast<int>(lines.size()), root->variables) << text;
    std::map<std::string, std::vector<std::string>> byName;
    // A column's name ends in ":v" and a number, a row's in ":c" and a number; the tests tell the
    // two kinds of line apart by this.
    std::regex name(R"((Node|Arc|Attach):.*:v\d+)");
    for (const std::string& line : lines) {
        const auto parts = Split(line, '\t');
        ASSERT_EQ(parts.size(), 3u) << line;
        EXPECT_TRUE(std::regex_match(parts[0], name)) << parts[0];
        // The key is the name without its ":v" and number, so that the lookups below do not depend
        // on the order in which columns are generated. The parts are the name, the value and the
        // reduced cost, in the order the fields were asked for.
        byName[parts[0].substr(0, parts[0].rfind(':'))] = parts;
    }
    const std::string arc1 = "Arc:S1:D1:Steel:" + Period() + ":Flow";
    const std::string arc2 = "Arc:S2:D1:Steel:" + Period() + ":Flow";
    ASSERT_TRUE(byName.count(arc1)) << text;
    ASSERT_TRUE(byName.count(arc2)) << text;
    EXPECT_EQ(byName[arc1][1], "40.000000");
    EXPECT_EQ(byName[arc2][1], "0.000000");
    // Moving a unit from S1 to S2 costs 3 more; the basis is degenerate, so the reduced cost
    // lies somewhere on S2's path: its amount, its flow or its arc (their sum is 3 for any optimal
    // basis).
    const std::string s2 = "Node:S2:" + Period() + ":Flow";
    const std::string s2Amount = "Node:S2:" + Period() + ":Amount";
    ASSERT_TRUE(byName.count(s2)) << text;
    ASSERT_TRUE(byName.count(s2Amount)) << text;
    EXPECT_NEAR(std::stod(byName[s2][2]) + std::stod(byName[s2Amount][2]) + std::stod(byName[arc2][2]), 3.0,
                1e-6)
        << text;
    // The value at the supply node has to agree with that of its arc, as D1 takes its whole 40
    // from S1.
    EXPECT_EQ(byName["Node:S1:" + Period() + ":Flow"][1], "40.000000");
}

TEST_F(SolverCommands, CvReportRowsRangesBasisAndRepeats) {
    // The mode words and one field are written in other letter cases here than in the test above,
    // and all of them have to be understood.
    Build(true);
    const std::string text =
        CvReportToStdout({"-VARINFO", "Cost", "cost", "lowersa", "uppersa", "basis", "-consinfo", "rhs", "slack", "dual",
                          "rhssalower", "rhssaupper", "basis"});
    int columnLines = 0, rowLines = 0;
    bool demandDual = false;
    for (const std::string& line : Lines(text)) {
        const auto parts = Split(line, '\t');
        const bool column = std::regex_search(parts[0], std::regex(R"(:v\d+$)"));
        // The name plus five column fields makes 6 parts, and the name plus six row fields makes
        // 7. The indexes used below follow the order of the words in the command.
        ASSERT_EQ(parts.size(), column ? 6u : 7u) << line;
        if (column) {
            ++columnLines;
            EXPECT_EQ(parts[1], parts[2]) << "a repeated field prints twice: " << line;
            ASSERT_EQ(parts[5].size(), 1u);
            EXPECT_TRUE(parts[5][0] >= '0' && parts[5][0] <= '3') << line;
            // The cheaper arc stays in the basis while its cost stays at or below 4 (S2's 5 + 1,
            // less S1's 2), exactly; it has no lower limit.
            if (parts[0].rfind("Arc:S1:D1:Steel:" + Period() + ":Flow:", 0) == 0) {
                // The digit for a column in the basis, as the S1 arc is with its flow of 40.
                EXPECT_EQ(parts[5], "1");
                // A missing limit is printed as minus 1e20, written out in full.
                EXPECT_EQ(parts[3], "-100000000000000000000.000000");
                EXPECT_EQ(parts[4], "4.000000") << line;
            }
        } else {
            ++rowLines;
            ASSERT_EQ(parts[6].size(), 1u);
            // D1's balance: a unit more demand costs 3; 40 less or 60 more keeps the basis.
            if (parts[0].rfind("Node:D1:" + Period() + ":Conserve:c", 0) == 0) {
                // Without this flag the test would pass unnoticed if the row were named
                // differently and the checks in here never ran.
                demandDual = true;
                EXPECT_NEAR(std::stod(parts[3]), 3.0, 1e-6) << line;
                // The range is counted from the row's right-hand side of zero: 40 less brings S1's
                // flow down to 0, and 60 more brings it up to its maximum of 100.
                EXPECT_NEAR(std::stod(parts[4]), -40.0, 1e-4) << line;
                EXPECT_NEAR(std::stod(parts[5]), 60.0, 1e-4) << line;
            }
        }
    }
    EXPECT_GT(columnLines, 0);
    EXPECT_GT(rowLines, 0);
    EXPECT_TRUE(demandDual) << text;
}

// Names may hold tabs and line breaks; each entry still makes one line of a name and its values.
TEST_F(SolverCommands, CvReportLinesStayWholeWithTabsAndLineBreaksInNames) {
    // The model is set up by hand because Build gives plain names; the amounts and costs are those
    // of Build. Tab, line feed and carriage return each occur in a name.
    steel = AddCommodityNamed("Hot\trolled");
    d1 = AddNode<Demand>(ClassDemand, "D\t1", steel, false, true);
    auto* db = BucketOf<DemandBkt>(d1);
    db->min = db->max = 40;
    db->underCost = db->overCost = 1e20;
    s1 = AddSupply("S\n1\r", 2);
    a1 = Connect(&s1->base, &d1->base);
    BucketOf<ArcBkt>(a1)->cost = BucketOf<ArcBkt>(a1)->riskCost = 1;
    const std::string text = CvReportToStdout({"-varInfo", "x", "redcost", "-consInfo", "dual"});
    const std::vector<std::string> lines = Lines(text);
    // One line for each column and each row. A line break let through from a name would raise the
    // number of lines above this sum.
    ASSERT_EQ(static_cast<int>(lines.size()), root->variables + root->constraints) << text;
    for (const std::string& line : lines) {
        const bool column = std::regex_search(line, std::regex(R"(:v\d+\t)"));
        // A column line holds the name, x and redcost, a row line the name and dual. A tab left in
        // a name would add a part.
        EXPECT_EQ(Split(line, '\t').size(), column ? 3u : 2u) << line;
    }
    // Each such character turns into one blank and none is dropped, so "S\n1\r" becomes "S 1 "
    // with a blank at its end.
    EXPECT_TRUE(Has(text, "Arc:S 1 :D 1:Hot rolled:" + Period() + ":Flow:v")) << text;
    EXPECT_TRUE(Has(text, "Node:D 1:" + Period() + ":Conserve:c")) << text;
    // The model keeps its names.
    EXPECT_STREQ(d1->base.name, "D\t1");
}

TEST_F(SolverCommands, CvReportAfterAMipShowsWhatTheSolverCannotGiveAsNotAvailable) {
    Build(true);
    // Solves the same model as a mixed integer problem, after which there are values but no
    // reduced costs, duals or cost ranges.
    root->solve.initialSolverAlgorithm = AlgMip;
    const std::string text = CvReportToStdout({"-varInfo", "x", "redcost", "uppersa", "basis", "-consInfo", "dual"});
    bool arcSeen = false;
    for (const std::string& line : Lines(text)) {
        const auto parts = Split(line, '\t');
        if (std::regex_search(parts[0], std::regex(R"(:v\d+$)"))) {
            // The name and the four column fields. The fields that cannot be given still take
            // their place, so a reader going by position is not misled.
            ASSERT_EQ(parts.size(), 5u) << line;
            EXPECT_NE(parts[1], "n/a") << line;   // values are there after a MIP
            EXPECT_EQ(parts[2], "n/a") << line;
            EXPECT_EQ(parts[3], "n/a") << line;
            EXPECT_EQ(parts[4], "0") << line;     // no basis: zeros
            if (parts[0].rfind("Arc:S1:D1:Steel:" + Period() + ":Flow:", 0) == 0) {
                arcSeen = true;
                EXPECT_EQ(parts[1], "40.000000");
            }
        } else {
            ASSERT_EQ(parts.size(), 2u) << line;
            EXPECT_EQ(parts[1], "n/a") << line;
        }
    }
    EXPECT_TRUE(arcSeen) << text;
    root->solve.initialSolverAlgorithm = AlgDual;
}

TEST_F(SolverCommands, CvReportWordsThatArePrintedAsUsage) {
    Build();
    struct Case {
        std::vector<std::string> words;
        // True where the usage starts with its heading and the command line, false where just the
        // lists of fields are printed.
        bool full;
    };
    const Case cases[] = {
        {{"bogus"}, true},
        {{"?"}, true},
        {{"x", "-varInfo"}, true},                // a field before any mode word
        {{"-varInfo", "slack"}, true},            // a row field in the column table
        {{"-consInfo", "dual", "x"}, true},
        {{"-varInfo"}, false},                    // a mode word without fields: the lists only
        {{"-varInfo", "-consInfo"}, false},
    };
    for (const Case& c : cases) {
        int result = 0;
        const std::string report = CvReportToStdout(c.words, &result);
        const std::string usage = Output();
        EXPECT_EQ(report, "") << c.words[0];
        // Outside batch mode a command that printed its usage still returns 1; the next test
        // covers the batch result.
        EXPECT_EQ(result, 1) << c.words[0];
        EXPECT_EQ(usage.rfind("CVReport: usage:\ncvreport outFileName -varInfo", 0) == 0, c.full) << usage;
        // For a full usage the prefix is the empty string, which matches at 0, so this line tests
        // something only in the short case.
        EXPECT_EQ(usage.rfind(c.full ? "" : "\nwhere the varFields are any of:\n\n\tx\t:\tvalue of variable\n", 0), 0u)
            << usage;
        EXPECT_TRUE(Has(usage, "\nand the consFields are any of:\n\n\tslack\t:\tamount of slack from rhs\n"));
        EXPECT_TRUE(Has(usage, "\tThe output is written to the file var.rpt.\n"));
    }
    // Nothing was solved.
    EXPECT_DOUBLE_EQ(BucketOf<ArcBkt>(a1)->flow, 0.0);
}

// Words that make no report fail the command (ending a "-xrnflow" batch) and leave a former report
// file as it was, to standard output and to a file alike.
TEST_F(SolverCommands, CvReportWithWrongWordsFailsAndKeepsTheFormerReport) {
    Build();
    const std::string former = (dir / "var.rpt").string();
    // One example each of an unknown word, a field of the wrong table and a mode word without
    // fields.
    const std::vector<std::vector<std::string>> wrong = {{"bogus"}, {"-varInfo", "slack"}, {"-consInfo"}};
    for (const bool batch : {false, true}) {
        for (const std::vector<std::string>& words : wrong) {
            for (const std::string& output : {std::string("-"), former}) {
                { std::ofstream(former) << "the former report\n"; }
                std::vector<std::string> command = {"cvreport", output};
                command.insert(command.end(), words.begin(), words.end());
                // A global switch, so it is on just for the call and put back before the checks.
                // Under it a failed command returns -1 instead of 1.
                XrnFlowMode = batch;
                testing::internal::CaptureStdout();
                const int result = Run(kCvReport, command);
                const std::string printed = testing::internal::GetCapturedStdout();
                XrnFlowMode = false;
                EXPECT_EQ(result, batch ? -1 : 1) << output << " " << words[0];
                EXPECT_EQ(printed, "") << output << " " << words[0];
                EXPECT_TRUE(Has(Output(), "where the varFields are any of:")) << words[0];
                EXPECT_EQ(ReadFile(former), "the former report\n") << output << " " << words[0];
            }
        }
    }
    // Lists the directory to show that none of the twelve failed runs left another file beside the
    // former report.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, (std::vector<std::string>{"var.rpt"}));
    EXPECT_DOUBLE_EQ(BucketOf<ArcBkt>(a1)->flow, 0.0);
    // Right words still report, with a success.
    XrnFlowMode = true;
    // Success is 1 in batch mode too, so there the result tells a written report from a refused
    // one.
    EXPECT_EQ(Run(kCvReport, {"cvreport", former, "-varInfo", "x"}), 1);
    XrnFlowMode = false;
    EXPECT_TRUE(Has(ReadFile(former), "\t40.000000\n"));
}

TEST_F(SolverCommands, CvReportToAFileAndAnUnwritableFile) {
    Build();
    const std::string path = (dir / "var.rpt").string();
    Run(kCvReport, {"cvreport", path, "-varInfo", "x"});
    const std::string report = ReadFile(path);
    EXPECT_TRUE(Has(report, "Arc:S1:D1:Steel:" + Period() + ":Flow:v")) << report;
    EXPECT_TRUE(Has(report, "\t40.000000\n"));
    // A file that cannot be opened: nothing is solved.
    BucketOf<ArcBkt>(a1)->flow = 0;
    Run(kCvReport, {"cvreport", (dir / "missing" / "var.rpt").string(), "-varInfo", "x"});
    // A solve would have put 40 back into the flow that was just cleared.
    EXPECT_DOUBLE_EQ(BucketOf<ArcBkt>(a1)->flow, 0.0);
}

// A full disk (every write to /dev/full fails) and a file size limit (the writes stop part way, as on
// a disk that fills up): the reason is named on the console and in the log, the command fails (ending
// a "-xrnflow" batch), and neither a cut report nor a temporary file is left beside a former report.
TEST_F(SolverCommands, CvReportThatCannotBeWrittenSaysWhyAndFails) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    Build();
    const std::filesystem::path full = dir / "full.rpt";
    // The link gives the device a name inside dir. Opening it works and the failure comes with the
    // writing, which is a different path from a file that cannot be opened.
    std::filesystem::create_symlink("/dev/full", full);
    const std::string said = "cvreport: could not write \"" + full.string() + "\": No space left on device";
    for (const bool batch : {false, true}) {
        XrnFlowMode = batch;
        EXPECT_EQ(Run(kCvReport, {"cvreport", full.string(), "-varInfo", "x"}), batch ? -1 : 1);
        XrnFlowMode = false;
        const std::string told = Output();
        EXPECT_TRUE(Has(told, said + "\n")) << told;
        EXPECT_FALSE(Has(told, "Cannot open file")) << told;
    }
    // The same reason has to stand in the log, where a batch run can be looked up afterwards.
    EXPECT_TRUE(LogHas(said)) << ReadLog();
    // The link is still there, so the failed command neither removed it nor put a file in its
    // place.
    EXPECT_TRUE(std::filesystem::is_symlink(full));

    const std::string former = (dir / "var.rpt").string();
    { std::ofstream(former) << "the former report\n"; }
    // The limit holds the console's message (its capture file is limited too) but not the report.
    const std::string tooLarge = "cvreport: could not write \"" + former + "\": File too large\n";
    // Output has just started a new capture file, so the message is the only text that has to fit,
    // with 8 bytes to spare. The optional lets the limit end by reset right after the command,
    // before the test goes on.
    std::optional<FileSizeLimit> limit(std::in_place, tooLarge.size() + 8);
    // So many fields are asked for to make the report outgrow the limit; the size check at the end
    // of the test confirms that it does.
    const int result = Run(kCvReport, {"cvreport", former, "-varInfo", "x", "cost", "redcost", "lb", "ub", "basis",
                                       "-consInfo", "slack", "dual", "rhs", "basis"});
    limit.reset();
    EXPECT_EQ(result, 1);
    const std::string told = Output();
    EXPECT_TRUE(Has(told, tooLarge)) << told;
    // The write stopped part way, yet the former report is whole, so the new text cannot have been
    // written straight over it.
    EXPECT_EQ(ReadFile(former), "the former report\n");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"full.rpt", "var.rpt"}));
    // Without the limit the same report replaces the former one; it is larger than the limit was.
    EXPECT_EQ(Run(kCvReport, {"cvreport", former, "-varInfo", "x", "cost", "redcost", "lb", "ub", "basis",
                              "-consInfo", "slack", "dual", "rhs", "basis"}),
              1);
    const std::string report = ReadFile(former);
    EXPECT_TRUE(Has(report, "\t40.000000\t")) << report;
    EXPECT_GT(report.size(), tooLarge.size() + 8);
}

// ---- solvereport, detailedreport ---------------------------------------------------------------------

TEST_F(SolverCommands, SolveReportInCostAndProfitMode) {
    Build();
    LSSetString(&root->baseCurrency, "EUR");
    // Chosen before the solve so that the report has a known algorithm to name.
    Run(kSetSolverAlgorithm, {"setsolveralgorithm", "primalSolve"});
    Run(kSolve, {"solve"});
    Output();
    Run(kSolveReport, {"solvereport"});
    std::string text = Output();
    // Compared from the start up to the solve time, whose value differs from run to run; the lines
    // after it are looked up one by one.
    EXPECT_EQ(text.rfind("Cost:\nTotal    = 120.00\nReal     = 120.00\nPenalty  = 0.00\nCurrency = EUR\n"
                         "Solver Statistics\nSolve time(sec)   = ",
                         0),
              0u)
        << text;
    EXPECT_TRUE(Has(text, "Solver Algorithm  = primalSolve\n"));
    EXPECT_TRUE(Has(text, "Variables         = " + std::to_string(root->variables) + "\n"));
    EXPECT_TRUE(Has(text, "Last Solved       = "));
    // Switches the report to profit without a new solve: the same 120 then appears with its sign
    // turned.
    root->solve.reportBy = 2;
    Run(kSolveReport, {"solvereport"});
    text = Output();
    EXPECT_EQ(text.rfind("Profit:\nTotal    = -120.00\nReal     = -120.00\nPenalty  = 0.00\n", 0), 0u) << text;
}

TEST_F(SolverCommands, DetailedReportCostMode) {
    // Without costs: the heading and the zero totals only.
    Run(kDetailedReport, {"detailedreport"});
    EXPECT_EQ(Output(),
              "Detailed Cost List:\nTotal Real Cost       = 0.00\nTotal Penalty Cost    = 0.00\n"
              "Total Cost            = 0.00\nCurrency              = Default\n");
    Build();
    Run(kSolve, {"solve"});
    Output();
    // Facility costs and penalties are not recomputed from the buckets: set by hand they show.
    root->facilityCostFixed = 4;
    root->storageDemandPenalty = 6;
    Run(kDetailedReport, {"detailedreport"});
    // The arc costs 40 * 1 = 40 and the supply 40 * 2 = 80; with the fixed 4 the real cost is 124,
    // and the penalty of 6 makes 130. Kinds of cost that are zero get no line, as the empty model
    // above shows.
    EXPECT_EQ(Output(),
              "Detailed Cost List:\n"
              "Arc Real Cost                 = 40.00\n"
              "Supply Real Cost              = 80.00\n"
              "Fixed Facility Cost           = 4.00\n"
              "StorageDemand Penalty         = 6.00\n"
              "Total Real Cost       = 124.00\n"
              "Total Penalty Cost    = 6.00\n"
              "Total Cost            = 130.00\n"
              "Currency              = Default\n");
}

TEST_F(SolverCommands, DetailedReportProfitMode) {
    Build();
    Run(kSolve, {"solve"});
    Output();
    root->solve.reportBy = 2;
    Run(kDetailedReport, {"detailedreport"});
    const std::string text = Output();
    // What each class shows decides where its real cost goes.
    const bool arcRevenue = ClassShowsRevenue(ClassArc);
    const bool supplyRevenue = ClassShowsRevenue(ClassSupply);
    // The expected text is built here because the flags of the classes decide which block a cost
    // appears in. It is compared as a whole, so the order of the lines counts.
    std::string expected = "Revenue Breakdown:\n";
    // The entries stand in the order of the report, and each label keeps its own spacing, which is
    // uneven between classes.
    const std::pair<int32_t, const char*> classes[] = {
        {ClassArc, "Arc               = %.2f\n"},          {ClassDemand, "Demand            = %.2f\n"},
        {ClassSupply, "Supply            = %.2f\n"},       {ClassMachine, "Machine           = %.2f\n"},
        {ClassCrew, "Crew           = %.2f\n"},            {ClassTool, "Tool           = %.2f\n"},
        {ClassMachineDelta, "MachineDelta      = %.2f\n"}, {ClassStock, "Stock             = %.2f\n"},
        {ClassController, "Controller        = %.2f\n"},   {ClassControllerSingle, "Controller Single        = %.2f\n"},
        {ClassMonitor, "Monitor           = %.2f\n"},
    };
    double revenue = 0;
    for (const auto& [id, label] : classes) {
        if (!ClassShowsRevenue(id)) continue;
        // From the solved flow of 40: 40 * 1 for the arc and 40 * 2 for the supply. The other
        // classes carry no cost in this model.
        const double amount = id == ClassArc ? 40 : id == ClassSupply ? 80 : 0;
        char line[128];
        // Costs show as negative revenue. Zero is handled apart because a negated 0.0 would print
        // as "-0.00".
        std::snprintf(line, sizeof line, label, amount == 0 ? 0.0 : -amount);
        expected += line;
        revenue += amount;
    }
    char line[512];
    std::snprintf(line, sizeof line, "Total Revenue:    = %.2f\nCost Breakdown:\n", revenue == 0 ? 0.0 : -revenue);
    expected += line;
    double real = 0;
    // A cost counts either as revenue above or as real cost here, never as both. The profit is
    // therefore -120 for every setting of the flags: with just the arc as revenue it is -40 - 80.
    if (!arcRevenue) expected += "Arc Real Cost                 = 40.00\n", real += 40;
    if (!supplyRevenue) expected += "Supply Real Cost              = 80.00\n", real += 80;
    std::snprintf(line, sizeof line,
                  "Total Real Cost       = %.2f\nTotal Penalty Cost    = 0.00\nTotal Cost            = %.2f\n"
                  "Total Profit          = -120.00\nCurrency              = Default\n",
                  real, real);
    expected += line;
    EXPECT_EQ(text, expected);
}

// ---- solutionquality, setsolveralgorithm, solverlog --------------------------------------------------

TEST_F(SolverCommands, SolutionQualityBeforeASolveAndByAlgorithm) {
    // The model is empty and nothing has been solved, so the command gives this one line and no
    // figures.
    Run(kSolutionQuality, {"solutionquality"});
    EXPECT_EQ(Output(), "No solution exists. Solve the model before using this command\n");
    // The figures are set by hand so that the printed text is exact; the active algorithm set in
    // the loop is enough for the command to report them.
    root->maxBoundInfeasibility = 1e-9;
    root->maxScaledBoundInfeasibility = 2e-9;
    root->kappa = 12.5;
    root->kappaMax = 99;
    struct Case {
        uint32_t algorithm;
        int32_t kappaStats;
        const char* last;
    };
    // The algorithm decides how the report ends: a plain kappa for the dual simplex, and for a MIP
    // either the statistics or a hint to turn them on.
    const Case cases[] = {
        {AlgDual, 1, "Kappa                                             = 12.5\n"},
        {AlgMip, 0, "MIP Kappa statistics is not available. Change value of <mipKappaStats> and retry\n"},
        {AlgMip, 1, "Attention level:                              = 0\n"},
    };
    for (const Case& c : cases) {
        SetActiveAlgorithm(c.algorithm);
        root->mipKappaStats = c.kappaStats;
        Run(kSolutionQuality, {"solutionquality"});
        const std::string text = Output();
        EXPECT_EQ(text.rfind("Max unscaled (scaled) bound infeas.               = 1e-09(2e-09)\n", 0), 0u) << text;
        EXPECT_TRUE(Has(text, "Max unscaled (scaled) reduced-cost                = 0(0)\n"));
        // Tests that the text ends with the expected line. The length is compared first, as the
        // subtraction would wrap around for a shorter text.
        EXPECT_TRUE(text.size() >= std::strlen(c.last) && text.compare(text.size() - std::strlen(c.last), std::string::npos, c.last) == 0)
            << text;
        // The 99 comes from kappaMax and is shown just for a MIP with the kappa statistics turned
        // on.
        EXPECT_EQ(Has(text, "Max Condition number:                         = 99\n"), c.algorithm == AlgMip && c.kappaStats > 0);
    }
}

TEST_F(SolverCommands, SetSolverAlgorithm) {
    // Starts from a known setting that differs from the barrier method chosen below, so both the
    // refusal and the change can be seen.
    root->solve.initialSolverAlgorithm = AlgDual;
    Run(kSetSolverAlgorithm, {"setsolveralgorithm", "foo"});
    EXPECT_EQ(Output(),
              "Unknown solver algorithm \"foo\" specified.\nValid algorithms are:\nprimalSolve\ndualSolve\n"
              "networkPrimalSolve\nnetworkDualSolve\nbarrierSolve\nmipSolve\n");
    // An unknown name prints the list and leaves the setting as it was.
    EXPECT_EQ(root->solve.initialSolverAlgorithm, static_cast<int32_t>(AlgDual));
    Run(kSetSolverAlgorithm, {"setsolveralgorithm", "barrierSolve"});
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(root->solve.initialSolverAlgorithm, static_cast<int32_t>(AlgBarrier));
}

TEST_F(SolverCommands, SolverLogOpensOnlyOnYes) {
    const auto previous = std::filesystem::current_path();
    // The log is opened by a bare file name in the current directory, so the test moves into its
    // own directory to keep the file there.
    std::filesystem::current_path(dir);
    // Closes a log that may still be open, since the check for null below would otherwise fail for
    // the wrong reason.
    CloseSolverLog();
    Run(kSolverLog, {"solverlog", "n"});
    EXPECT_EQ(GetSolverLogFile(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir / "qbSolve.log"));
    EXPECT_EQ(GetLPCallbackCounter(), 0);
    Run(kSolverLog, {"solverlog", "yes"});
    EXPECT_NE(GetSolverLogFile(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(dir / "qbSolve.log"));
    // Closed before the directory is removed, and so that later solves do not go on writing to it.
    CloseSolverLog();
    // Has to come before TearDown, which removes dir; the process would otherwise be left in a
    // directory that no longer exists.
    std::filesystem::current_path(previous);
}

}  // namespace
