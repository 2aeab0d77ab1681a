// Fuzz target of the command-file writer against its reader: each input is loaded as "symloadfile"
// loads a model, saved, loaded from that save and saved again; the two saves must be the same file.
// A save that its own reader reads back otherwise has lost or changed something on the way (a
// name the reader takes as another object, a value it refuses, a record it drops).
//
// Left out, because the reader's own rules make the first reload differ without loss:
// - models with two nodes or two commodities of one name, or two nodes of one id: a line without
//   an id continues the last object of its name, so such objects meet on a reload;
// - models saved with an arc whose end has no node to name (a line that names a node by an id
//   another node has reaches that node, a block among them, and the arc ends at its attach point);
// - models with a node or an arc whose category, currency, risk strategy or unit is blank: the writer
//   leaves blank texts out, so such a text reloads as the default every new node and arc has;
// - models whose message text or a set's info text begins or ends with an empty line: the reader
//   joins the lines of such a text without its empty ends;
// - the views' hide and show lines (views without them get the default lists on their first
//   reload), the CAM data lines (those of a set without members are not read back) and the risk
//   costs (-1 under a strategy the model lacks once a cost is read, 0 before).
#include "fuzz/fuzz_model_commands.h"
#include "fuzz/fuzz_support.h"

#include "console/scriptids.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "kernel/walkers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

bool Compared(const std::string& line)
{
    for (const char* skipped : {"##CreationDate:", "##Title:", "addhideshow", "addCAMdata"})
        if (line.rfind(skipped, 0) == 0)
            return false;
    return true;
}

// The line with the value of every "<riskCost>" taken out.
std::string WithoutRiskCosts(std::string line)
{
    static const std::string tag = "<riskCost> ";
    for (size_t at = line.find(tag); at != std::string::npos; at = line.find(tag, at)) {
        const size_t end = line.find(' ', at + tag.size());
        line.erase(at + tag.size(), end == std::string::npos ? std::string::npos : end - at - tag.size());
        at += tag.size();
    }
    return line;
}

bool ArcWithoutAnEnd(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("addarc ", 0) == 0 &&
            (line.find(" <from> ") == std::string::npos || line.find(" <to> ") == std::string::npos))
            return true;
    return false;
}

std::vector<std::string> ComparedLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (Compared(line))
            lines.push_back(WithoutRiskCosts(line));
    return lines;
}

bool Blank(const char* text)
{
    for (; text != nullptr && *text != 0; ++text)
        if (*text != ' ' && (*text < '\t' || *text > '\r'))
            return false;
    return true;
}

// What the reader's rules reload otherwise (see the top of the file).
struct Excluded {
    std::set<std::string> names, ids;
    bool found = false;

    static int node(void* context, void* object)
    {
        auto* e = static_cast<Excluded*>(context);
        const Node* n = static_cast<Node*>(object);
        if (!e->names.insert(n->name != nullptr ? n->name : "").second)
            e->found = true;
        if (n->integrationId != nullptr && *n->integrationId != 0 && !e->ids.insert(n->integrationId).second)
            e->found = true;
        if (Blank(n->category) || Blank(n->currency) || Blank(n->riskStrategy) || Blank(n->uom))
            e->found = true;
        return 0;
    }
    static int arc(void* context, void* object)
    {
        Arc* a = static_cast<Arc*>(object);
        if (Blank(a->category) || Blank(a->currency) || Blank(a->riskStrategy) || Blank(a->uom))
            static_cast<Excluded*>(context)->found = true;
        return 0;
    }
};

bool EmptyLineAtAnEnd(const char* text)
{
    if (text == nullptr || *text == 0)
        return false;
    return text[0] == '\n' || text[std::strlen(text) - 1] == '\n';
}

bool IsExcluded(Root* root)
{
    if (EmptyLineAtAnEnd(root->text))
        return true;
    for (Set* set = root->setFirst; set != nullptr; set = reinterpret_cast<Set*>(set->base.base.next))
        if (EmptyLineAtAnEnd(set->text2))
            return true;
    std::set<std::string> commodities;
    for (Commodity* c = root->commodityFirst; c != nullptr; c = reinterpret_cast<Commodity*>(c->base.base.next))
        if (!commodities.insert(c->name != nullptr ? c->name : "").second)
            return true;
    Excluded excluded;
    ForEachNode(root->topGraph, Excluded::node, &excluded);
    ForEachArc(root->topGraph, Excluded::arc, &excluded);
    return excluded.found;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::StartModelEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = fuzzsupport::WriteScratchFile("input.sym", data, size);
    const std::string first = fuzzsupport::ScratchDir() + "/first.sym";
    const std::string second = fuzzsupport::ScratchDir() + "/second.sym";
    std::remove(first.c_str());
    std::remove(second.c_str());
    if (fuzzsupport::FileCommand(script::kSymLoadFile, "symloadfile", input) != 1 || CurrentModelRoot() == nullptr ||
        IsExcluded(CurrentModelRoot()) || fuzzsupport::FileCommand(script::kSymSave, "symsave", first) != 1)
        return 0;
    if (ArcWithoutAnEnd(first))
        return 0;
    if (fuzzsupport::FileCommand(script::kSymLoadFile, "symloadfile", first) != 1) {
        std::fprintf(stderr, "fixpoint: the save does not load\n");
        std::abort();
    }
    if (fuzzsupport::FileCommand(script::kSymSave, "symsave", second) != 1) {
        std::fprintf(stderr, "fixpoint: the reloaded model does not save\n");
        std::abort();
    }
    const std::vector<std::string> a = ComparedLines(first), b = ComparedLines(second);
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        if (i < a.size() && i < b.size() && a[i] == b[i])
            continue;
        std::fprintf(stderr, "fixpoint: the saves differ at compared line %zu:\n< %s\n> %s\n", i + 1,
                     i < a.size() ? a[i].c_str() : "(end)", i < b.size() ? b[i].c_str() : "(end)");
        std::abort();
    }
    return 0;
}
