// trimopt_lpbound: the LP bound of the cutting patterns in a trimopt import file. Per period it
// solves, on the solver layer, min sum(deckle x) over the file's pattern nodes subject to covering
// the demand amounts of the order demand nodes width by width, and prints the optimum in inches and,
// when every pattern has the same deckle, in rolls. Widths of several grades are pooled, so the
// figure is the bound of the grade only for a single-grade file.
//
// Usage: trimopt_lpbound <import file>
#include "solver/lp/lplayer.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The value after a tag ("<name> "X"" gives X without quotes), or empty.
std::string tagValue(const std::string &line, const std::string &tag)
{
    const size_t at = line.find(tag + " ");
    if (at == std::string::npos)
        return {};
    size_t start = at + tag.size() + 1;
    if (start < line.size() && line[start] == '"') {
        const size_t end = line.find('"', start + 1);
        return line.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    }
    const size_t end = line.find(' ', start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

struct PatternColumn {
    double deckle = 0;
    std::map<std::string, double> yields;   // demand-width commodity -> pieces per cut
};

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "trimopt_lpbound: usage: trimopt_lpbound <import file>" << std::endl;
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "trimopt_lpbound: cannot read " << argv[1] << std::endl;
        return 1;
    }
    std::map<std::string, PatternColumn> patterns;
    std::map<std::string, std::string> demandCommodity;                      // demand node -> width commodity
    std::vector<std::pair<std::string, std::pair<std::string, double>>> amounts;   // node, (period, amount)
    std::vector<std::string> periods;
    for (std::string line; std::getline(in, line);) {
        const std::string node = tagValue(line, "<node>");
        if (line.rfind("addperiod ", 0) == 0) {
            periods.push_back(tagValue(line, "<name>"));
        } else if (line.rfind("addattach ", 0) == 0 && node.find("_Pattern_") != std::string::npos) {
            const std::string commodity = tagValue(line, "<commodity>");
            if (commodity.rfind("Deckle", 0) == 0)
                patterns[node].deckle = std::stod(commodity.substr(6));
            else if (commodity.rfind("DemandWidth", 0) == 0)
                patterns[node].yields[commodity] = std::stod(tagValue(line, "<quantity>"));
        } else if (line.rfind("addnode ", 0) == 0 && line.find("<demandamount>") != std::string::npos) {
            amounts.push_back({tagValue(line, "<name>"),
                               {tagValue(line, "<period>"), std::stod(tagValue(line, "<demandamount>"))}});
        } else if (line.rfind("addattach ", 0) == 0 && line.find("<in> True") != std::string::npos &&
                   tagValue(line, "<commodity>").rfind("DemandWidth", 0) == 0) {
            demandCommodity.emplace(node, tagValue(line, "<commodity>"));
        }
    }

    std::set<double> deckles;
    std::vector<const PatternColumn *> columns;
    std::map<std::string, int> rowOf;
    for (const auto &[name, p] : patterns) {
        columns.push_back(&p);
        deckles.insert(p.deckle);
        for (const auto &[commodity, yield] : p.yields)
            rowOf.emplace(commodity, 0);
    }
    int r = 0;
    for (auto &[commodity, row] : rowOf)
        row = r++;
    const int rows = r, cols = static_cast<int>(columns.size());

    std::vector<double> obj, val, lb(cols, 0.0), ub(cols, tav::lp::kInfinity);
    std::vector<int> beg, cnt, ind;
    for (const PatternColumn *p : columns) {
        obj.push_back(p->deckle);
        beg.push_back(static_cast<int>(ind.size()));
        cnt.push_back(static_cast<int>(p->yields.size()));
        for (const auto &[commodity, yield] : p->yields) {
            ind.push_back(rowOf[commodity]);
            val.push_back(yield);
        }
    }
    std::vector<char> sense(rows, 'G');

    tav::lp::LpEnv env;
    env.setIntParam(tav::lp::param::SimplexDisplay, 0);
    int status = 0;
    for (const std::string &period : periods) {
        std::vector<double> rhs(rows, 0.0);
        bool uncovered = false;
        for (const auto &[node, pa] : amounts) {
            if (pa.first != period)
                continue;
            auto c = demandCommodity.find(node);
            auto row = c == demandCommodity.end() ? rowOf.end() : rowOf.find(c->second);
            if (row == rowOf.end()) {
                uncovered = pa.second > 0 || uncovered;
                continue;
            }
            rhs[row->second] += pa.second;
        }
        tav::lp::LpProblem lp(env, "lpbound");
        lp.load(cols, rows, 1, obj.data(), rhs.data(), sense.data(), beg.data(), cnt.data(), ind.data(), val.data(),
                lb.data(), ub.data(), nullptr);
        double bound = 0;
        if (uncovered || lp.optimize(tav::lp::Method::Primal) != 0 || lp.status() != tav::lp::status::Optimal ||
            lp.getObjVal(&bound) != 0) {
            std::printf("Period %s: no bound (demand not covered by the patterns)\n", period.c_str());
            status = 1;
            continue;
        }
        std::printf("Period %s: LP bound %.4f inches", period.c_str(), bound);
        if (deckles.size() == 1)
            std::printf(" = %.4f rolls of %g", bound / *deckles.begin(), *deckles.begin());
        std::printf(" (%d patterns)\n", cols);
    }
    return status;
}
