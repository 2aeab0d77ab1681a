// The sensitivity report ("cvreport"): its field tables, the word parser with its usage text, and
// the walk that writes one line per LP entry of every bucket of the model.
#include "solver/sensitivity.h"

#include <strings.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "console/shell.h"
#include "kernel/classids.h"
#include "kernel/lpindex.h"
#include "kernel/nodeclasses.h"
#include "kernel/records.h"
#include "kernel/walkers.h"
#include "solver/lpnames.h"
#include "solver/lpsolver.h"
#include "solver/solve.h"
#include "solver/solveobjects.h"

int LPSolverObjRanging(double* lower, double* upper, int begin, int end) {
    tav::lp::LpProblem* p = GetLPProblem();
    return p ? p->objRanging(lower, upper, begin, end) : tav::lp::err::NoProblem;
}

int LPSolverRhsRanging(double* lower, double* upper, int begin, int end) {
    tav::lp::LpProblem* p = GetLPProblem();
    return p ? p->rhsRanging(lower, upper, begin, end) : tav::lp::err::NoProblem;
}

namespace {

// The values of the solved problem the report reads, fetched once per report for the selected
// fields only (ranging is the costly part). A query that fails leaves its array empty, and its
// values print as "n/a" (after a MIP there are no reduced costs, duals or ranges).
struct ReportValues {
    std::vector<double> x, obj, dj, lb, ub, objLower, objUpper;
    std::vector<double> slack, pi, rhs, rhsLower, rhsUpper;
    std::vector<int> columnStatus, rowStatus;
};
ReportValues g_values;

using Getter = int (*)(tav::lp::LpProblem&, double*, int, int);

void Fetch(std::vector<double>& into, int count, Getter get) {
    into.clear();
    tav::lp::LpProblem* p = GetLPProblem();
    if (!p || count <= 0) return;
    std::vector<double> values(static_cast<size_t>(count));
    if (get(*p, values.data(), 0, count - 1) == 0) into = std::move(values);
}

void FetchRanges(std::vector<double>& lower, std::vector<double>& upper, int count,
                 int (*range)(double*, double*, int, int)) {
    lower.clear();
    upper.clear();
    if (count <= 0) return;
    std::vector<double> lo(static_cast<size_t>(count)), up(static_cast<size_t>(count));
    if (range(lo.data(), up.data(), 0, count - 1) == 0) {
        lower = std::move(lo);
        upper = std::move(up);
    }
}

// A value as "%f" would print it, in the C locale.
const char* Fixed(char (&buffer)[64], const std::vector<double>& values, int n) {
    if (n < 0 || static_cast<size_t>(n) >= values.size()) return "n/a";
    const auto r = std::to_chars(buffer, buffer + sizeof buffer - 1, values[static_cast<size_t>(n)],
                                 std::chars_format::fixed, 6);
    *r.ptr = '\0';
    return buffer;
}

const char* Digit(char (&buffer)[64], const std::vector<int>& status, int n) {
    if (n < 0 || static_cast<size_t>(n) >= status.size()) return "n/a";
    buffer[0] = static_cast<char>('0' + status[static_cast<size_t>(n)]);
    buffer[1] = '\0';
    return buffer;
}

// One value function per field: each keeps its text in a buffer of its own.
template <std::vector<double> ReportValues::*member>
const char* ReportValueOf(int n) {
    static char buffer[64];
    return Fixed(buffer, g_values.*member, n);
}
template <std::vector<int> ReportValues::*member>
const char* StatusOf(int n) {
    static char buffer[64];
    return Digit(buffer, g_values.*member, n);
}

// What a field needs fetched before the walk.
enum class Need { X, Obj, Dj, Lb, Ub, ObjRange, ColumnBasis, Slack, Pi, Rhs, RhsRange, RowBasis };

struct ReportField {
    const char* name;
    const char* description;
    const char* (*value)(int n);
    Need need;
};

const ReportField kColumnFields[] = {
    {"x", "value of variable", ReportValueOf<&ReportValues::x>, Need::X},
    {"cost", "cost of variable", ReportValueOf<&ReportValues::obj>, Need::Obj},
    {"redcost", "reduced cost of variable", ReportValueOf<&ReportValues::dj>, Need::Dj},
    {"lb", "lower bound", ReportValueOf<&ReportValues::lb>, Need::Lb},
    {"ub", "upper bound", ReportValueOf<&ReportValues::ub>, Need::Ub},
    {"lowersa", "lower cost sensitivity bound", ReportValueOf<&ReportValues::objLower>, Need::ObjRange},
    {"uppersa", "upper cost sensitivity bound", ReportValueOf<&ReportValues::objUpper>, Need::ObjRange},
    {"basis", "basis code", StatusOf<&ReportValues::columnStatus>, Need::ColumnBasis},
};
const ReportField kRowFields[] = {
    {"slack", "amount of slack from rhs", ReportValueOf<&ReportValues::slack>, Need::Slack},
    {"dual", "dual cost", ReportValueOf<&ReportValues::pi>, Need::Pi},
    {"rhs", "value of right hand side", ReportValueOf<&ReportValues::rhs>, Need::Rhs},
    {"rhssalower", "lower rhs sensitivity bound", ReportValueOf<&ReportValues::rhsLower>, Need::RhsRange},
    {"rhssaupper", "upper rhs sensitivity bound", ReportValueOf<&ReportValues::rhsUpper>, Need::RhsRange},
    {"basis", "basis code", StatusOf<&ReportValues::rowStatus>, Need::RowBasis},
};

void PrintUsage(bool full) {
    FILE* out = ConsoleOut();
    if (full)
        std::fputs("CVReport: usage:\ncvreport outFileName -varInfo [varFields...] -consInfo [consFields...]\n",
                   out);
    std::fputs("\nwhere the varFields are any of:\n\n", out);
    for (const ReportField& f : kColumnFields) std::fprintf(out, "\t%s\t:\t%s\n", f.name, f.description);
    std::fputs("\nand the consFields are any of:\n\n", out);
    for (const ReportField& f : kRowFields) std::fprintf(out, "\t%s\t:\t%s\n", f.name, f.description);
    std::fputs("\n\tExample:\n", out);
    std::fputs("\t\tcvreport var.rpt -varInfo redcost lowersa uppersa\n", out);
    std::fputs("\n\tThis creates a report for all variables for the reduced cost and\n", out);
    std::fputs("\tthe lower and upper cost sensitivity ranges.\n", out);
    std::fputs("\tThe output is written to the file var.rpt.\n", out);
}

// The chosen fields, in the order given (repeats allowed).
struct Selection {
    std::vector<const ReportField*> columns;
    std::vector<const ReportField*> rows;
};

const ReportField* FindField(const ReportField* begin, const ReportField* end, const char* word) {
    for (const ReportField* f = begin; f != end; ++f)
        if (strcasecmp(f->name, word) == 0) return f;
    return nullptr;
}

// False (after the full usage) on a word that is no mode word and no field of the current table.
bool ParseWords(int count, char** words, Selection& selection) {
    enum { None, Columns, Rows } mode = None;
    for (int i = 0; i < count; ++i) {
        const char* w = words[i];
        if (strcasecmp(w, "-varInfo") == 0) {
            mode = Columns;
            continue;
        }
        if (strcasecmp(w, "-consInfo") == 0) {
            mode = Rows;
            continue;
        }
        const ReportField* f = nullptr;
        if (mode == Columns) f = FindField(std::begin(kColumnFields), std::end(kColumnFields), w);
        else if (mode == Rows) f = FindField(std::begin(kRowFields), std::end(kRowFields), w);
        if (!f) {
            PrintUsage(true);
            return false;
        }
        (mode == Columns ? selection.columns : selection.rows).push_back(f);
    }
    return true;
}

bool Needs(const std::vector<const ReportField*>& fields, Need need) {
    for (const ReportField* f : fields)
        if (f->need == need) return true;
    return false;
}

void FetchValues(const Selection& s, int columns, int rows) {
    g_values = ReportValues{};
    using P = tav::lp::LpProblem;
    if (Needs(s.columns, Need::X)) Fetch(g_values.x, columns, [](P& p, double* v, int b, int e) { return p.getX(v, b, e); });
    if (Needs(s.columns, Need::Obj))
        Fetch(g_values.obj, columns, [](P& p, double* v, int b, int e) { return p.getObj(v, b, e); });
    if (Needs(s.columns, Need::Dj))
        Fetch(g_values.dj, columns, [](P& p, double* v, int b, int e) { return p.getDj(v, b, e); });
    if (Needs(s.columns, Need::Lb))
        Fetch(g_values.lb, columns, [](P& p, double* v, int b, int e) { return p.getLb(v, b, e); });
    if (Needs(s.columns, Need::Ub))
        Fetch(g_values.ub, columns, [](P& p, double* v, int b, int e) { return p.getUb(v, b, e); });
    if (Needs(s.columns, Need::ObjRange)) FetchRanges(g_values.objLower, g_values.objUpper, columns, LPSolverObjRanging);
    if (Needs(s.rows, Need::Slack))
        Fetch(g_values.slack, rows, [](P& p, double* v, int b, int e) { return p.getSlack(v, b, e); });
    if (Needs(s.rows, Need::Pi)) Fetch(g_values.pi, rows, [](P& p, double* v, int b, int e) { return p.getPi(v, b, e); });
    if (Needs(s.rows, Need::Rhs))
        Fetch(g_values.rhs, rows, [](P& p, double* v, int b, int e) { return p.getRhs(v, b, e); });
    if (Needs(s.rows, Need::RhsRange)) FetchRanges(g_values.rhsLower, g_values.rhsUpper, rows, LPSolverRhsRanging);
    // The basis the solve ended with, captured once (zeroed arrays when none can be read).
    g_values.columnStatus.assign(static_cast<size_t>(columns > 0 ? columns : 0), 0);
    g_values.rowStatus.assign(static_cast<size_t>(rows > 0 ? rows : 0), 0);
    LPSolverGetBase(GetLPSolver(), g_values.columnStatus.data(), g_values.rowStatus.data());
}

struct Walk {
    FILE* stream;
    const Selection* selection;
};

void Line(FILE* stream, const char* name, const std::vector<const ReportField*>& fields, int n) {
    // One tab-separated line per entry: a tab or line break in a node, commodity or period name
    // would split it, so it shows as a space.
    std::string text = name;
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    for (const ReportField* f : fields) {
        text += '\t';
        text += f->value(n);
    }
    text += '\n';
    std::fputs(text.c_str(), stream);
}

void BucketLines(const Walk& walk, Bucket* bucket) {
    const LPIndexTable& table = GetLPIndexTable(bucket->base.base.base.classId);
    for (uint32_t k = 0; k < table.count; ++k) {
        const LPIndexDesc& e = table.entries[k];
        const int32_t n = LPIndexAt(bucket, e);
        if (n < 0) continue;
        const std::vector<const ReportField*>& fields =
            e.kind == LPIndexColumn ? walk.selection->columns : walk.selection->rows;
        if ((e.kind != LPIndexColumn && e.kind != LPIndexRow) || fields.empty()) continue;
        const char* name = MakeLpEntryName(bucket, &e);
        if (!name) continue;   // a stale number: no line
        Line(walk.stream, name, fields, n);
    }
}

int ObjectLines(void* context, void* object) {
    const Walk& walk = *static_cast<const Walk*>(context);
    auto* o = static_cast<LoadSave*>(object);
    ForEachBucketOf(o, [&](Bucket* b) { BucketLines(walk, b); });
    if (o->classId != ClassArc && IsNodeClass(o->classId))
        ForEachAttachLinkOf(reinterpret_cast<Node*>(o), [&](AttachLink* l) {
            ForEachBucketOf(&l->base.base, [&](Bucket* b) { BucketLines(walk, b); });
        });
    return 0;
}

}  // namespace

bool cvreport(Root* root, FILE* stream, int wordCount, char** words) {
    Selection selection;
    if (!ParseWords(wordCount, words, selection)) return false;
    if (selection.columns.empty() && selection.rows.empty()) {
        PrintUsage(false);
        return false;
    }
    if (!root) {
        std::fputs("cvreport: no model is loaded; nothing is reported.\n", ConsoleOut());
        return false;
    }
    if (!stream) return false;
    // The report reads the solved problem, so it must stay loaded after the solve.
    SetResetSolverAfterSolve(false);
    PerformAppropriateSolve();
    // The values of a failed solve (infeasible, unbounded, stopped) are no solution: a report of
    // them would look like one.
    if (!GetSolveState().solveSucceeded) {
        std::fputs("cvreport: the solve failed; no report is written.\n", ConsoleOut());
        SetResetSolverAfterSolve(true);
        ResetLPSolver(GetLPSolver(), 16, 16, 16);
        return false;
    }
    const int columns = LPGetColumnCount();
    const int rows = LPGetRowCount();
    SetLpNameCounts(columns, rows);
    FetchValues(selection, columns, rows);
    Walk walk{stream, &selection};
    ForEachNodeAndArc(root->topGraph, ObjectLines, &walk);
    g_values = ReportValues{};
    SetResetSolverAfterSolve(true);
    ResetLPSolver(GetLPSolver(), 16, 16, 16);
    return true;
}
