// The model import file for tav_ui: root settings, commodities, periods, machine and pattern
// nodes, storage-demand blocks, waste demand, order demand with customer blocks, and the arcs with
// freight costs and (in delay mode) a delay node per transport mode.
#include "trimopt/trimmodel.h"

#include "trimopt/numtext.h"
#include "trimopt/runlog.h"

#include <string>
#include <utility>
#include <vector>

namespace trimopt {

namespace {

std::string u8(const QString &text)
{
    return text.toStdString();
}

// Adds the surrounding quotes to a plain name such as a period. Names from batchName and
// patternName already carry theirs and go through u8 instead; sending them through here would
// quote them twice.
std::string importQuoted(const QString &text)
{
    // Built by appends: GCC 12 warns falsely (-Wrestrict) on the operator+ chain here.
    std::string out(1, '"');
    out += text.toStdString();
    out += '"';
    return out;
}

// The same text serves as a quantity and as the tail of the "Deckle" and "DemandWidth" commodity
// names. A width has to be formatted here wherever its commodity is named, or the declaration and
// the nodes and arcs using it no longer match.
std::string num(double value)
{
    return numText(value);
}

std::string integer(int value)
{
    return std::to_string(value);
}

// A pattern's waste is what remains after subtracting its widths one by one, so a perfect fit can
// leave a residue such as 3e-15 or -3e-15. Everything below 1e-8, negative values included, is
// written as a plain 0.
std::string wasteText(double waste)
{
    return waste < 1e-8 ? std::string("0") : numText(waste);
}

}  // namespace

bool TrimModel::hasGrade(const QString &grade) const
{
    return listIndexOf(grades, grade) >= 0;
}

// Takes the first entry with the machine's grade and exactly its width. The doubles are compared
// without tolerance, so the machine's width must be the same value the entry was made with. Null
// means no match, and the pattern writers then skip the machine.
PatternCompPattern *TrimModel::entryOf(const Cutter &machine) const
{
    for (PatternCompPattern *e : entries) {
        if (e->gradeDemand && e->gradeDemand->grade == machine.grade && e->deckleWidth == machine.width)
            return e;
    }
    return nullptr;
}

// The result includes its quotes: grade A, n 3 and machine M1 give a name starting "A_Batch_3_M1_,
// followed by the deckle width. n is the pattern's position in the entry's list, counted from 0
// for each machine.
QString TrimModel::batchName(const PatternCompPattern &entry, const Cutter &machine, int n)
{
    const QString grade = entry.gradeDemand ? entry.gradeDemand->grade : QString();
    return "\"" + grade + "_Batch_" + QString::number(n) + "_" + machine.name + "_" +
           QString::fromStdString(fixedText(entry.deckleWidth, 0)) + "\"";
}

// Built like batchName. writeCutterPatterns declares nodes by this name and writePatternArcs
// refers to them later, so both must pass the same n for the same pattern.
QString TrimModel::patternName(const PatternCompPattern &entry, const Cutter &machine, int n)
{
    const QString grade = entry.gradeDemand ? entry.gradeDemand->grade : QString();
    return "\"" + grade + "_Pattern_" + QString::number(n) + "_" + machine.name + "_" +
           QString::fromStdString(fixedText(entry.deckleWidth, 0)) + "\"";
}

// Looks up the rate by customer, mill and mode together, then scales it by the roll's weight. With
// a rate of 40, 50 lbs per inch and an order width of 30: 40 / 2000 * 50 * 30 = 30.
double TrimModel::freightCost(const Cutter &machine, const Order &order, const QString &mode) const
{
    FreightRate key;
    key.customer = order.customer;
    key.mill = machine.location;
    key.mode = mode;
    FreightRate *rate = nullptr;
    if (freightRates.find(key, &rate) != 0 || !rate)
        return 0.0;   // the writers only ask for rates that exist
    return rate->rate / 2000.0 * machine.lbsPerInch * order.width;
}

// patternsOnly overrides batch: the tuning settings are written only when writeCutterPatterns will
// also write Batch nodes, which it decides by the same condition.
void TrimModel::writeRootLine(std::ostream &out) const
{
    if (batch && !patternsOnly)
        out << "addroot <CompressBlockNodes> True <batchSizeSolve> False <batchSizeTune> True "
               "<initialSolverAlgorithm> networkDualSolve <BatLP> dualSolve <batchSizePeriods> 1 "
               "<batchTuneStopThreshold> 0 <batchTuneTries> 99999 <batchSizeMode> 1 <batchSizePeriods> 9999 "
               "<batchSizeResolveFrequency> 5\n";
    else
        out << "addroot <CompressBlockNodes> True <batchSizeSolve> False <batchSizeTune> False "
               "<initialSolverAlgorithm> networkDualSolve <BatLP> dualSolve <batchSizePeriods> 1 "
               "<batchTuneStopThreshold> 100 <batchTuneTries> 99999 <batchSizeMode> 0 <batchSizePeriods> 9999 "
               "<batchSizeResolveFrequency> 5\n";
}

void TrimModel::writeCommodities(std::ostream &out) const
{
    // A machine line without a width adds no deckle width, yet its process node still names
    // the commodity of its width (0): it is declared too.
    std::vector<double> deckles = deckleWidths;
    skipListIterator<Cutter> machineIt(machines);
    machineIt.first(nullptr);
    while (Cutter *c = machineIt.next()) {
        // Exact comparison, so two machines of equal width add one commodity. Working on a copy
        // leaves deckleWidths itself unchanged.
        if (listIndexOf(deckles, c->width) < 0)
            deckles.push_back(c->width);
    }
    // Narrowest first; widths appended from machines would otherwise stand at the end.
    for (size_t i = 0; i < deckles.size(); ++i) {
        for (size_t j = i + 1; j < deckles.size(); ++j) {
            if (deckles[j] < deckles[i])
                std::swap(deckles[i], deckles[j]);
        }
    }
    for (double w : deckles)
        out << "addcommodity <name> \"Deckle" << num(w) << "\"\n";
    // Collects the widths of all grades and periods, sorted and without repeats. The list holds
    // pointers to doubles allocated here.
    skipList<double> demandWidths(&doubleComp, 0, 3);
    for (const GradeDemand &g : gradeDemands) {
        for (const PeriodDemand &pd : g.periods) {
            for (const DemandWidth &w : pd.widths) {
                auto *value = new double(w.width);
                // A return of 2 means the width is already listed and the list did not take the
                // pointer, so it is freed here. Width 30 in three periods allocates three doubles
                // and keeps one.
                if (demandWidths.insert(value, nullptr) == 2)
                    delete value;
            }
        }
    }
    skipListIterator<double> it(demandWidths);
    it.first(nullptr);
    while (double *w = it.next())
        out << "addcommodity <name> \"DemandWidth" << num(*w) << "\"\n";
    // Frees the doubles the list did take. This must follow the output loop, which still reads
    // through those pointers.
    demandWidths.clearAndDelete();
    out << "addcommodity <name> \"Waste\"\n";
    out << "addcommodity <name> \"Machine_Time\"\n";
}

void TrimModel::writePeriods(std::ostream &out) const
{
    for (const QString &p : periods)
        out << "addperiod <name> " << importQuoted(p) << "\n";
}

// Walks the machines in list order and remembers the first machine of the current group. For M1
// with grade A, M1 with grade B and then M2, the machine node is written at the first and third, a
// process node at all three.
void TrimModel::writeMachines(std::ostream &out)
{
    machineRow_ = 0;
    const Cutter *groupMachine = nullptr;
    bool nodeWritten = false;
    skipListIterator<Cutter> it(machines);
    it.first(nullptr);
    while (Cutter *c = it.next()) {
        // Skipped before the grouping is touched, so a machine whose first lines have unlisted
        // grades still gets its node with its first listed grade.
        if (!hasGrade(c->grade))
            continue;
        // Machines of one location and name are consecutive: one machine node serves them all.
        if (!groupMachine || cutterCompByName.compare(*c, *groupMachine) != 0) {
            groupMachine = c;
            nodeWritten = false;
        }
        writeMachine(out, *c, !nodeWritten);
        nodeWritten = true;
    }
}

// Writes one process node with its arc from the machine node, preceded by that machine node when
// asked. The node must already be out when writeMachineNode is false. periods must not be empty,
// because front() is read.
void TrimModel::writeMachine(std::ostream &out, const Cutter &c, bool writeMachineNode)
{
    const std::string machineNode = u8(c.machineNodeName());
    const std::string process = u8(c.processName());
    // Rows count process nodes, not machines: row 0 gives y 210 and row 2 gives 310. A machine
    // node shares the row of its first process.
    const std::string y = integer(210 + 50 * machineRow_);
    const std::string days = integer(daysPerPeriod);
    if (writeMachineNode) {
        for (size_t p = 0; p < periods.size(); ++p) {
            out << "addnode <type> \"Machine\" <name> " << machineNode;
            // The node gets a line per period, but its position is given only on the first.
            if (p == 0)
                out << " <x> 10 <y> " << y;
            out << " <period> " << importQuoted(periods[p]) << " <fixed> False <min> 0 <max> " << days
                << " <cost> 0 <overcost> +infinity\n";
        }
        out << "addattach <node> " << machineNode << " <commodity> \"Machine_Time\" <in> False\n";
    }
    out << "addnode <type> \"Process\" <name> " << process << " <x> 180 <y> " << y << " <period> "
        << importQuoted(periods.front()) << "\n";
    out << "addattach <node> " << process << " <commodity> \"Machine_Time\" <in> True\n";
    out << "addattach <node> " << process << " <commodity> \"Deckle" << num(c.width) << "\" <quantity> "
        << num(c.capacity) << " <in> False\n";
    out << "addarc <commodity> \"Machine_Time\" <from> " << machineNode << " <to> " << process
        << " <flow> 0 <fixed> False <opportunity> 0 <cost> 0 <min> 0 <max> +infinity\n";
    ++machineRow_;
}

// Resets the row once for all machines, so the patterns of successive machines continue down the
// same column instead of overlapping.
void TrimModel::writePatterns(std::ostream &out)
{
    patternRow_ = 0;
    skipListIterator<Cutter> it(machines);
    it.first(nullptr);
    while (Cutter *c = it.next())
        writeCutterPatterns(out, *c);
}

void TrimModel::writeCutterPatterns(std::ostream &out, const Cutter &c)
{
    if (!hasGrade(c.grade))
        return;
    const PatternCompPattern *entry = entryOf(c);
    if (!entry || !entry->patterns)
        return;
    // In batch mode a Batch node sits between the machine's process and the pattern. It takes x
    // 420, which pushes the pattern node to 710.
    const bool batchMode = batch && !patternsOnly;
    const std::string x = batchMode ? "710" : "420";
    const std::string deckle = "\"Deckle" + num(c.width) + "\"";
    const std::string process = u8(c.processName());
    const std::string p0 = importQuoted(periods.front());

    int n = 0;
    skipListIterator<Pattern> it(*entry->patterns);
    it.first(nullptr);
    while (Pattern *pattern = it.next()) {
        const std::string batchNode = u8(batchName(*entry, c, n));
        const std::string patternNode = u8(patternName(*entry, c, n));
        const std::string y = integer(20 * patternRow_);
        if (batchMode) {
            for (const QString &p : periods)
                out << "addnode <type> \"Batch\" <name> " << batchNode << " <singlePeriodSetups> True <x> 420 <y> " << y
                    << " <flow> 0 <fixed> False <minrunlength> 0 <batchsize> 1 <setup> 0 <period> " << importQuoted(p)
                    << "\n";
            // The batch node takes in and gives out the same deckle commodity, so it passes
            // material through without converting it.
            out << "addattach <node> " << batchNode << " <commodity> " << deckle << " <in> True\n";
            out << "addattach <node> " << batchNode << " <commodity> " << deckle << " <in> False\n";
        }
        out << "addnode <type> \"Process\" <name> " << patternNode << " <x> " << x << " <y> " << y << " <period> " << p0
            << "\n";
        out << "addattach <node> " << patternNode << " <commodity> " << deckle << " <in> True <quantity> -1\n";
        // Repeated widths become one output line with a count: a pattern of 40, 30, 30 gives
        // quantity 1 for 40 and 2 for 30.
        for (const auto &[width, count] : patternWidthCounts(*pattern))
            out << "addattach <node> " << patternNode << " <commodity> \"DemandWidth" << num(width)
                << "\" <in> False <quantity> " << integer(count) << "\n";
        out << "addattach <node> " << patternNode << " <commodity> \"Waste\" <in> False <quantity> "
            << wasteText(pattern->waste) << "\n";
        // With patternsOnly, writeMachines is not run, so the process nodes these arcs start from
        // would not exist.
        if (!patternsOnly) {
            if (!batchMode) {
                for (const QString &p : periods)
                    out << "addarc <commodity> " << deckle << " <from> " << process << " <to> " << patternNode
                        << " <flow> 0 <fixed> False <opportunity> 0 <cost> 10 <min> 0 <max> +infinity <period> "
                        << importQuoted(p) << "\n";
            } else {
                for (const QString &p : periods)
                    out << "addarc <commodity> " << deckle << " <from> " << process << " <to> " << batchNode
                        << " <flow> 0 <fixed> False <opportunity> 0 <cost> 10 <min> 0 <max> +infinity <period> "
                        << importQuoted(p) << "\n";
                // The cost of 10 is already on the arc into the batch node. This one costs 0, so
                // the whole route costs the same as the direct arc outside batch mode.
                out << "addarc <commodity> " << deckle << " <from> " << batchNode << " <to> " << patternNode
                    << " <flow> 0 <fixed> False <opportunity> 0 <cost> 0 <min> 0 <max> +infinity <period> " << p0
                    << "\n";
            }
        }
        // patternRow_ runs on across machines to place nodes, while n restarts for each machine
        // because it is part of the names.
        ++patternRow_;
        ++n;
    }
}

// Storage and waste nodes are written before the pattern arcs that end at them. All share
// storageRow_, so the grade waste nodes continue below the machine blocks.
void TrimModel::writeStorageAndArcs(std::ostream &out)
{
    storageRow_ = 2;
    skipListIterator<Cutter> it(machines);
    it.first(nullptr);
    while (Cutter *c = it.next())
        writeMachineStorage(out, *c);
    for (const QString &g : grades)
        writeGradeWaste(out, g);
    // The first pass has run the iterator to its end; without this restart no pattern arcs would
    // be written.
    it.first(nullptr);
    while (Cutter *c = it.next())
        writePatternArcs(out, *c);
}

// Writes a storage node for each demand width of the machine's grade and gathers them in the
// machine's block. If the grade has no widths, the block is still written, without members.
void TrimModel::writeMachineStorage(std::ostream &out, const Cutter &c)
{
    if (!hasGrade(c.grade))
        return;
    std::vector<double> widths;
    for (const GradeDemand &record : gradeDemands) {
        if (record.grade == c.grade) {
            collectGradeWidths(record, widths);
            break;
        }
    }
    // The extra 290 makes room for the Batch column. Testing batch alone is enough, since this
    // runs only when patternsOnly is off.
    const std::string xs = integer(710 + (batch ? 290 : 0));
    const std::string block = u8(c.blockName());
    for (double w : widths) {
        const std::string node = u8(c.storageDemandName(w));
        const std::string commodity = "\"DemandWidth" + num(w) + "\"";
        for (size_t p = 0; p < periods.size(); ++p) {
            out << "addnode <type> \"StorageDemand\" <name> " << node;
            // The row advances once per machine, so all its width nodes get the same position: row
            // 2 puts them at y 40 and the block at 160.
            if (p == 0)
                out << " <x> " << xs << " <y> " << integer(20 * storageRow_);
            out << " <storagemax> 0 <period> " << importQuoted(periods[p]) << "\n";
        }
        out << "addattach <node> " << node << " <commodity> " << commodity << " <in> True\n";
        out << "addattach <node> " << node << " <commodity> " << commodity << " <in> False\n";
        out << "addnodetoset " << block << " " << node << "\n";
    }
    out << "blockset " << block << "\n";
    out << "addnode <type> \"Block\" <name> " << block
        << " <capMan> False <openAtStart> True <shutdownBenefit> 0 <startupCost> 0 <x> " << xs << " <y> "
        << integer(80 * storageRow_)
        << " <fixedCost> 0 <operational> Ignore <capManFixed> False <singlesource> False <sourcingChange> True "
           "<node> \"None\" <period> "
        << importQuoted(periods.front()) << "\n";
    ++storageRow_;
}

void TrimModel::writeGradeWaste(std::ostream &out, const QString &grade)
{
    const std::string node = importQuoted(grade + "_Waste");
    out << "addnode <type> \"Demand\" <name> " << node << " <x> " << (batch ? "1000" : "710") << " <y> "
        << integer(80 * storageRow_) << " <amount> 0 <fixed> False <period> " << importQuoted(periods.front()) << "\n";
    out << "addattach <node> " << node << " <commodity> \"Waste\" <in> True\n";
    ++storageRow_;
}

// Connects each pattern to the machine's storage nodes and to the grade's waste node. The pattern
// list must not change after writePatterns: n is counted again here, and an inserted pattern would
// shift the names of those behind it.
void TrimModel::writePatternArcs(std::ostream &out, const Cutter &c)
{
    if (!hasGrade(c.grade))
        return;
    const PatternCompPattern *entry = entryOf(c);
    if (!entry || !entry->patterns)
        return;
    const std::string waste = importQuoted(c.grade + "_Waste");
    const std::string p0 = importQuoted(periods.front());
    int n = 0;
    skipListIterator<Pattern> it(*entry->patterns);
    it.first(nullptr);
    while (Pattern *pattern = it.next()) {
        const std::string patternNode = u8(patternName(*entry, c, n));
        for (const auto &[width, count] : patternWidthCounts(*pattern))
            out << "addarc <commodity> \"DemandWidth" << num(width) << "\" <from> " << patternNode << " <to> "
                << u8(c.storageDemandName(width))
                << " <flow> 0 <fixed> False <opportunity> 0 <cost> 0 <min> 0 <max> +infinity <period> " << p0
                << "\n";
        // Waste arcs are written for every period and carry the machine's waste cost; the width
        // arcs above name only the first period and cost 0.
        for (const QString &p : periods)
            out << "addarc <commodity> \"Waste\" <from> " << patternNode << " <to> " << waste
                << " <flow> 0 <fixed> False <opportunity> 0 <cost> " << num(c.wasteCost)
                << " <min> 0 <max> +infinity <period> " << importQuoted(p) << "\n";
        ++n;
    }
}

// Writes the orders with their freight arcs first, collecting node and customer set names on the
// way, then the per-period lines and the blocks from those names. Both lists own their strings, so
// they need separately allocated ones.
void TrimModel::writeCustomerDemand(std::ostream &out)
{
    delayRow_ = 0;
    skipList<QString> nodeNames(&strComp, 0, 3);
    skipList<QString> customerSetNames(&strComp, 0, 3);
    int row = 0;
    int firstTime = 0;
    skipListIterator<Order> orderIt(orders);
    orderIt.first(nullptr);
    while (Order *o = orderIt.next()) {
        writeOrderDemand(out, *o, nodeNames, customerSetNames, row, firstTime);
        // writeFreightArcs covers all periods by itself, so it runs only when firstTime is set
        // after the order is written. Calling it again for the same demand node would repeat its
        // arcs.
        if (!firstTime)
            continue;
        skipListIterator<Cutter> machineIt(machines);
        machineIt.first(nullptr);
        while (Cutter *c = machineIt.next())
            writeFreightArcs(out, *c, *o);
    }

    // Every order demand node gets a line in every period, so periods without an order carry it too.
    skipListIterator<QString> nameIt(nodeNames);
    nameIt.first(nullptr);
    while (QString *name = nameIt.next()) {
        for (const QString &p : periods)
            out << "addnode <type> \"StorageDemand\" <name> " << u8(*name) << " <undercost> 50000 <storagemax> 0 <period> "
                << importQuoted(p) << "\n";
    }

    // Blocks stand right of the optional columns: x is 910 plain, 1200 with either batch or delay,
    // and 1490 with both.
    const std::string xc = integer(910 + (batch ? 290 : 0) + (delay ? 290 : 0));
    row = 0;
    skipListIterator<QString> setIt(customerSetNames);
    setIt.first(nullptr);
    while (QString *set = setIt.next()) {
        out << "blockset " << u8(*set) << "\n";
        out << "addnode <type> \"Block\" <name> " << u8(*set)
            << " <capMan> False <openAtStart> True <shutdownBenefit> 0 <startupCost> 0 <x> " << xc << " <y> "
            << integer(20 * row)
            << " <fixedCost> 0 <operational> Ignore <capManFixed> False <singlesource> False <sourcingChange> True "
               "<node> \"None\"\n";
        ++row;
    }
    // Deletes the names as well as the list nodes, so it has to wait until both iterations above
    // are done.
    nodeNames.clearAndDelete();
    customerSetNames.clearAndDelete();
}

// Links a machine's storage node for the order's width to the order's demand node, directly or
// through delay nodes. Only a machine of the order's own grade is linked.
void TrimModel::writeFreightArcs(std::ostream &out, const Cutter &c, const Order &o)
{
    if (!hasGrade(o.grade) || o.grade != c.grade)
        return;
    FreightRate key;
    key.customer = o.customer;
    key.mill = c.location;
    std::vector<const FreightRate *> rates;
    // The mode in the key stays unset because the group comparator selects all rates of one
    // customer and mill. The collected pointers still belong to freightRates.
    skipListGroupIterator<FreightRate> group(freightRates, &freightRateCustMillComp);
    FreightRate *rate = nullptr;
    if (group.findGroup(key, &rate) == 0) {
        while (FreightRate *r = group.nextInGroup())
            rates.push_back(r);
    }
    // Without a rate the pair is logged, if there is a log, and gets no arcs, so this machine
    // cannot supply the order. The export itself goes on.
    if (rates.empty()) {
        if (logStream)
            *logStream << "No freight rates for: " << u8(c.location) << " - " << u8(o.customer) << "." << std::endl;
        return;
    }

    const std::string commodity = "\"DemandWidth" + num(o.width) + "\"";
    const std::string storage = u8(c.storageDemandName(o.width));
    const std::string demandNode = u8(o.demandNodeName());
    // Without delay nodes there is a single arc per period, priced by the first rate in list
    // order; other modes of the pair are not used.
    if (!delay) {
        const std::string cost = num(freightCost(c, o, rates.front()->mode));
        for (const QString &p : periods)
            out << "addarc <commodity> " << commodity << " <from> " << storage << " <to> " << demandNode
                << " <flow> 0 <fixed> False <opportunity> 0 <min> 0 <max> +infinity <period> " << importQuoted(p)
                << " <cost> " << cost << "\n";
        return;
    }
    const std::string xd = integer(910 + (batch ? 290 : 0));
    for (const FreightRate *r : rates) {
        const std::string delayNode = u8(r->modeNodeName(o));
        const std::string cost = num(freightCost(c, o, r->mode));
        for (size_t p = 0; p < periods.size(); ++p) {
            out << "addnode <type> \"Delay\" <name> " << delayNode;
            if (p == 0)
                out << " <x> " << xd << " <y> " << integer(20 * delayRow_);
            out << " <periodstodelay> " << num(r->delay) << " <period> " << importQuoted(periods[p]) << "\n";
            out << "addattach <node> " << delayNode << " <commodity> " << commodity << " <in> True\n";
            out << "addattach <node> " << delayNode << " <commodity> " << commodity << " <in> False\n";
            // The freight cost is charged on the way into the delay node and the arc out of it
            // costs 0, so it counts once per route.
            out << "addarc <commodity> " << commodity << " <from> " << storage << " <to> " << delayNode
                << " <flow> 0 <fixed> False <opportunity> 0 <min> 0 <max> +infinity <period> " << importQuoted(periods[p])
                << " <cost> " << cost << "\n";
            out << "addarc <commodity> " << commodity << " <from> " << delayNode << " <to> " << demandNode
                << " <flow> 0 <fixed> False <opportunity> 0 <min> 0 <max> +infinity <period> " << importQuoted(periods[p])
                << " <cost> 0\n";
        }
    }
    // Advances once per machine and order, after all modes, so the delay nodes of one pair share a
    // y: row 3 gives 60.
    ++delayRow_;
}

// Commodities and periods come first because all later lines refer to them by name. Machines
// precede patterns, whose arcs start at process nodes, and storage precedes customer demand, whose
// freight arcs start at storage nodes. With patternsOnly the file ends after the pattern nodes.
void TrimModel::writeImportFile(std::ostream &out)
{
    writeRootLine(out);
    writeCommodities(out);
    writePeriods(out);
    if (patternsOnly) {
        writePatterns(out);
    } else {
        writeMachines(out);
        writePatterns(out);
        writeStorageAndArcs(out);
        writeCustomerDemand(out);
    }
    out << "# End of Trim Opt. import file.\n";
}

}  // namespace trimopt
