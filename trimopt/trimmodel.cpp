// Readers of the machines, orders and freight-rate files, the demand by grade, period and width,
// and the writer of the order demand lines of the import file.
#include "trimopt/trimmodel.h"

#include "trimopt/numtext.h"
#include "trimopt/runlog.h"

#include <QHash>
#include <QSet>

#include <charconv>
#include <climits>
#include <cmath>
#include <optional>
#include <unordered_map>

#include <iostream>
#include <memory>
#include <string>
#include <utility>

namespace trimopt {

double totalDemand = 0.0;
int patternCount = 0;

namespace {

// One line; the last one counts even without a line break. A carriage return before the line
// break (files written on Windows) is not part of the line.
bool nextLine(std::istream &in, std::string &line)
{
    if (!std::getline(in, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

QString utf8(std::string_view field)
{
    return QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
}

QString latin1(std::string_view field)
{
    return QString::fromLatin1(field.data(), static_cast<qsizetype>(field.size()));
}

// The solver takes 1e20 and more as infinite and aborts on larger magnitudes, and the import file
// has no form for infinity or NaN: a machine or freight-rate number must be a finite value below
// that (so the freight cost, a product of such numbers, stays finite too).
bool inSolverRange(double value)
{
    return std::isfinite(value) && std::fabs(value) < tav::lp::kInfinity;
}

bool textFits(const QString &text)
{
    return nameFits(QLatin1Char('"') + text + QLatin1Char('"'));
}

// Exchange sort: for each position, every later smaller value is swapped in.
template <class T>
void exchangeSortAscending(std::vector<T> &values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        for (size_t j = i + 1; j < values.size(); ++j) {
            if (values[j] < values[i])
                std::swap(values[i], values[j]);
        }
    }
}

// The shortest text that reads back as the same double.
std::string exactText(double value)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

template <class T>
void appendIfNew(std::vector<T> &list, const T &value)
{
    if (listIndexOf(list, value) < 0)
        list.push_back(value);
}

const char *const cutterFieldMessages[7] = {
    "Could not set Location of cutter.", "Could not set Name of cutter.",     "Could not set Grade of cutter.",
    "Could not set Width of cutter.",    "Could not set Capacity of cutter.", "Could not set Lbs/Inch of cutter.",
    "Could not set WasteCost of cutter.",
};

}  // namespace

TrimModel::TrimModel()
    : machines(&cutterComp, 0, 3), orders(&orderComp, 1, 3), freightRates(&freightRateComp, 0, 3)
{
}

TrimModel::~TrimModel()
{
    releaseEntries();
    machines.clearAndDelete();
    orders.clearAndDelete();
    freightRates.clearAndDelete();
}

LineRead TrimModel::readCutterLine(std::istream &in, Cutter &c)
{
    std::string line;
    if (!nextLine(in, line))
        return LineRead::endOfFile;
    if (line.empty())
        return LineRead::emptyLine;
    auto f = splitFields(line);
    for (size_t i = 0; i < 7; ++i) {
        if (i >= f.size()) {
            std::cerr << cutterFieldMessages[i] << std::endl;
            continue;
        }
        switch (i) {
        case 0: c.location = utf8(f[i]); break;
        case 1: c.name = utf8(f[i]); break;
        case 2: c.grade = utf8(f[i]); break;
        case 3:
            c.width = leadingDouble(f[i]);
            c.hasWidth = true;
            break;
        case 4: c.capacity = leadingDouble(f[i]); break;
        case 5: c.lbsPerInch = leadingDouble(f[i]); break;
        case 6: c.wasteCost = leadingDouble(f[i]); break;
        }
    }
    return LineRead::filled;
}

LineRead TrimModel::readOrderLine(std::istream &in, Order &o)
{
    std::string line;
    if (!nextLine(in, line))
        return LineRead::endOfFile;
    if (line.empty())
        return LineRead::emptyLine;
    auto f = splitFields(line);
    if (f.size() > 0)
        o.period = latin1(f[0]);
    if (f.size() > 1)
        o.grade = latin1(f[1]);
    if (f.size() > 2) {
        double w = leadingDouble(f[2]);
        if (w <= 0.0) {
            std::cout << "Width must be > 0.0." << std::endl;
            o.valid = 0;
            return LineRead::filled;
        }
        o.width = w;
    }
    if (f.size() > 3) {
        const long long q = leadingInt64(f[3]);
        if (q < 1) {
            std::cout << "Quantity must be > 0." << std::endl;
            o.valid = 0;
            return LineRead::filled;
        }
        // The import file takes whole quantities of at most the int range; a larger one is not
        // cut down to it.
        if (q > INT_MAX) {
            std::cout << "Quantity must be at most " << INT_MAX << "." << std::endl;
            o.valid = 0;
            return LineRead::filled;
        }
        o.quantity = static_cast<int>(q);
    }
    if (f.size() > 4)
        o.customer = latin1(f[4]);
    else
        o.valid = 0;
    return LineRead::filled;
}

LineRead TrimModel::readFreightRateLine(std::istream &in, FreightRate &r)
{
    std::string line;
    if (!nextLine(in, line))
        return LineRead::endOfFile;
    if (line.empty())
        return LineRead::emptyLine;
    auto f = splitFields(line);
    if (f.size() > 0)
        r.customer = utf8(f[0]);
    if (f.size() > 1)
        r.mill = utf8(f[1]);
    if (f.size() > 2)
        r.mode = utf8(f[2]);
    if (f.size() > 3)
        r.rate = leadingDouble(f[3]);
    if (f.size() > 4)
        r.delay = leadingDouble(f[4]);
    return LineRead::filled;
}

// Every name the import file will build from this machine, the longest pattern name included.
bool TrimModel::machineNamesFit(const Cutter &c) const
{
    if (!textFits(c.location) || !textFits(c.name) || !textFits(c.grade))
        return false;
    const QString longestPattern = c.grade + "_Pattern_2147483647_" + c.name + "_" +
                                   QString::fromStdString(fixedText(c.width, 0));
    return textFits(longestPattern) && nameFits(c.processName()) && nameFits(c.storageDemandName(c.width)) &&
           nameFits(c.blockName()) && nameFits(c.machineNodeName()) && textFits(c.grade + "_Waste");
}

// The order's own names and the storage-demand names of its width at every machine of its grade.
bool TrimModel::orderNamesFit(const Order &o) const
{
    if (!textFits(o.period) || !textFits(o.grade) || !textFits(o.customer) || !nameFits(o.demandNodeName()))
        return false;
    skipListIterator<Cutter> it(machines);
    it.first(nullptr);
    while (Cutter *c = it.next()) {
        if (c->grade == o.grade && !nameFits(c->storageDemandName(o.width)))
            return false;
    }
    return true;
}

void TrimModel::readMachineLines(std::istream &in)
{
    for (int lineNumber = 1;; ++lineNumber) {
        auto cutter = std::make_unique<Cutter>();
        LineRead r = readCutterLine(in, *cutter);
        if (r == LineRead::endOfFile)
            break;
        if (r == LineRead::emptyLine)
            continue;
        if (!inSolverRange(cutter->width) || !inSolverRange(cutter->capacity) ||
            !inSolverRange(cutter->lbsPerInch) || !inSolverRange(cutter->wasteCost)) {
            report("Warning: Machine line " + std::to_string(lineNumber) +
                   " has a number that is infinite, not a number or of 1e20 or more.");
            continue;
        }
        // A negative deckle prices an empty pattern below cost and leaves the pattern program
        // unbounded, which would end the whole run.
        if (cutter->width < 0.0) {
            report("Warning: Machine line " + std::to_string(lineNumber) + " has a width below 0.");
            continue;
        }
        if (!machineNamesFit(*cutter)) {
            report("Warning: Machine line " + std::to_string(lineNumber) +
                   " has a name with a double quote or longer than 255 characters.");
            continue;
        }
        // The import file names a machine's nodes by its name alone (M_name, grade_name_width):
        // a namesake at another mill would take over the first one's nodes, its capacity,
        // machine time and freight costs.
        if (const Cutter *namesake = machineAtOtherMill(*cutter)) {
            report("Warning: Machine line " + std::to_string(lineNumber) + " has the name of a machine at " +
                   namesake->location.toStdString() + ".");
            continue;
        }
        const bool hasWidth = cutter->hasWidth;
        const double width = cutter->width;
        if (machines.insert(cutter.get(), nullptr) == 0)
            cutter.release();   // now owned by the list; a duplicate is dropped silently
        // A duplicate line can still add its width; a line without a width adds none.
        if (hasWidth)
            appendIfNew(deckleWidths, width);
    }
    exchangeSortAscending(deckleWidths);
}

const Cutter *TrimModel::machineAtOtherMill(const Cutter &cutter) const
{
    skipListIterator<Cutter> it(machines);
    it.first(nullptr);
    while (Cutter *c = it.next()) {
        if (c->name == cutter.name && c->location != cutter.location)
            return c;
    }
    return nullptr;
}

QString TrimModel::machineNodeNamedLike(const Order &o) const
{
    const QString demand = o.demandNodeName();
    const QString set = o.customerSetName();
    skipListIterator<Cutter> it(machines);
    it.first(nullptr);
    while (Cutter *c = it.next()) {
        const QString names[] = {c->storageDemandName(o.width), c->processName(), c->blockName(), c->machineNodeName(),
                                 QLatin1Char('"') + c->grade + QLatin1String("_Waste\"")};
        for (const QString &name : names) {
            if (name == demand || name == set)
                return name;
        }
    }
    return QString();
}

bool TrimModel::canCutOrder(const Order &o) const
{
    skipListIterator<Cutter> it(machines);
    it.first(nullptr);
    while (Cutter *c = it.next()) {
        if (c->grade == o.grade && c->width >= o.width)
            return true;
    }
    return false;
}

// One demand entry per distinct width of a grade and period, summing each order's own quantity.
void TrimModel::addDemand(const Order &o)
{
    GradeDemand *gd = nullptr;
    for (GradeDemand &g : gradeDemands) {
        if (g.grade == o.grade) {
            gd = &g;
            break;
        }
    }
    if (!gd) {
        gradeDemands.push_back(GradeDemand{o.grade, {}});
        gd = &gradeDemands.back();
    }
    PeriodDemand *pd = nullptr;
    for (PeriodDemand &p : gd->periods) {
        if (p.period == o.period) {
            pd = &p;
            break;
        }
    }
    if (!pd) {
        gd->periods.push_back(PeriodDemand{o.period, {}});
        pd = &gd->periods.back();
    }
    const DemandWidth item{o.width, o.quantity};
    int at = listIndexOf(pd->widths, item);
    if (at >= 0)
        pd->widths[static_cast<size_t>(at)].quantity += o.quantity;
    else
        pd->widths.push_back(item);
}

void TrimModel::readOrderLines(std::istream &in)
{
    // The demand node names taken, with the grade and customer each stands for: names join their
    // parts with "_", so G1 with customer A_B and G1_A with customer B would share a node.
    QHash<QString, std::pair<QString, QString>> demandNodes;
    {
        skipListIterator<Order> it(orders);
        it.first(nullptr);
        while (Order *o = it.next())
            demandNodes.insert(o->demandNodeName(), {o->grade, o->customer});
    }
    // The widths taken, by the texts the import file writes for them: the DemandWidth commodity
    // (any grade) and the width in the node names of a grade.
    std::unordered_map<std::string, double> commodityWidths;
    std::unordered_map<std::string, double> nodeNameWidths;
    const auto nodeNameKey = [](const QString &grade, double width) {
        return grade.toStdString() + '\n' + fixedText(width, 3);
    };
    const auto takeWidth = [&](const QString &grade, double width) {
        commodityWidths.emplace(numText(width), width);
        nodeNameWidths.emplace(nodeNameKey(grade, width), width);
    };
    for (const GradeDemand &g : gradeDemands) {
        for (const PeriodDemand &pd : g.periods) {
            for (const DemandWidth &w : pd.widths)
                takeWidth(g.grade, w.width);
        }
    }
    const auto widthWrittenAlike = [&](const Order &o) -> std::optional<double> {
        if (auto it = commodityWidths.find(numText(o.width)); it != commodityWidths.end() && it->second != o.width)
            return it->second;
        if (auto it = nodeNameWidths.find(nodeNameKey(o.grade, o.width)); it != nodeNameWidths.end() && it->second != o.width)
            return it->second;
        return std::nullopt;
    };
    // Every line read counts for the numbers in the warnings, empty and bad ones included.
    for (int n = 1;; ++n) {
        auto order = std::make_unique<Order>();
        LineRead r = readOrderLine(in, *order);
        if (r == LineRead::endOfFile)
            break;
        if (r == LineRead::emptyLine)
            continue;
        const std::string number = std::to_string(n);
        if (!order->valid) {
            report("Warning: Order number " + number + " is bad.\n");
            continue;
        }
        if (!orderNamesFit(*order)) {
            report("Warning: Order number " + number +
                   " has a name with a double quote or longer than 255 characters.");
            continue;
        }
        if (!canCutOrder(*order)) {
            report("Warning: No machine can process order number " + number + ". Check grade and demand width.");
            continue;
        }
        // A customer named like a machine (or "Waste") would make the order's nodes the machines'
        // own: its demand would land on the machine's storage node and its block on the machine's.
        if (const QString taken = machineNodeNamedLike(*order); !taken.isEmpty()) {
            report("Warning: Order number " + number + " is refused: its demand node or customer set would be named " +
                   taken.toStdString() + " like a node of the machines.");
            continue;
        }
        // Widths that print alike would share one demand node, storage node or commodity in the
        // import file, where the later order's demand replaces the earlier one's.
        if (const std::optional<double> alike = widthWrittenAlike(*order)) {
            report("Warning: Order number " + number + " is refused: the import file cannot tell its width " +
                   exactText(order->width) + " from the width " + exactText(*alike) + ".");
            continue;
        }
        const QString demandName = order->demandNodeName();
        if (const auto taken = demandNodes.constFind(demandName);
            taken != demandNodes.cend() && (taken->first != order->grade || taken->second != order->customer)) {
            report("Warning: Order number " + number + " is refused: its demand node " + demandName.toStdString() +
                   " is that of grade " + taken->first.toStdString() + " and customer " +
                   taken->second.toStdString() + ".");
            continue;
        }
        Order *present = nullptr;
        if (orders.find(*order, &present) == 0) {
            // Summed in 64 bits: a merged quantity beyond the int range would not load.
            const long long merged = static_cast<long long>(present->quantity) + order->quantity;
            if (merged > INT_MAX) {
                report("Warning: Order number " + number + " is refused: with it the quantity of its order would be " +
                       std::to_string(merged) + ", more than " + std::to_string(INT_MAX) + ".");
                continue;
            }
            present->quantity = static_cast<int>(merged);
            addDemand(*order);
        } else {
            addDemand(*order);
            orders.insert(order.release(), &present);
        }
        demandNodes.insert(demandName, {present->grade, present->customer});
        takeWidth(present->grade, present->width);
        appendIfNew(grades, present->grade);
        appendIfNew(periods, present->period);
    }
    exchangeSortAscending(grades);
}

void TrimModel::readFreightRateLines(std::istream &in)
{
    // Longest "grade_customer_width" per customer, so a mode's delay node names can be checked.
    QHash<QString, qsizetype> longestDemandName;
    skipListIterator<Order> orderIt(orders);
    orderIt.first(nullptr);
    while (Order *o = orderIt.next()) {
        qsizetype bytes = o->demandNodeName().toUtf8().size() - 2;
        qsizetype &longest = longestDemandName[o->customer];
        longest = std::max(longest, bytes);
    }
    // What the delay nodes' check needs: the grades each customer orders, the grades each mill
    // makes, and the rates stored by customer and mode.
    QHash<QString, QSet<QString>> customerGrades;
    for (orderIt.first(nullptr); Order *o = orderIt.next();)
        customerGrades[o->customer].insert(o->grade);
    QSet<std::pair<QString, QString>> millGrades;
    {
        skipListIterator<Cutter> it(machines);
        it.first(nullptr);
        while (Cutter *c = it.next())
            millGrades.insert({c->location, c->grade});
    }
    QHash<std::pair<QString, QString>, std::vector<const FreightRate *>> ratesByCustomerMode;
    const auto sharedDelayNodeRate = [&](const FreightRate &rate) -> const FreightRate * {
        if (!delay)
            return nullptr;   // no delay nodes are written
        const QSet<QString> grades = customerGrades.value(rate.customer);
        for (const FreightRate *r : ratesByCustomerMode.value({rate.customer, rate.mode})) {
            if (r->mill == rate.mill || r->delay == rate.delay)
                continue;
            for (const QString &grade : grades) {
                if (millGrades.contains({r->mill, grade}) && millGrades.contains({rate.mill, grade}))
                    return r;
            }
        }
        return nullptr;
    };
    for (int lineNumber = 1;; ++lineNumber) {
        auto rate = std::make_unique<FreightRate>();
        LineRead r = readFreightRateLine(in, *rate);
        if (r == LineRead::endOfFile)
            break;
        if (r == LineRead::emptyLine)
            continue;
        if (!inSolverRange(rate->rate) || !inSolverRange(rate->delay)) {
            report("Warning: Freight rate line " + std::to_string(lineNumber) +
                   " has a number that is infinite, not a number or of 1e20 or more.");
            continue;
        }
        // A delay node takes no negative number of periods: tav_ui would refuse it line by line.
        if (rate->delay < 0.0) {
            report("Warning: Freight rate line " + std::to_string(lineNumber) + " has a delay below 0.");
            continue;
        }
        if (!textFits(rate->customer) || !textFits(rate->mill) || !textFits(rate->mode) ||
            rate->mode.toUtf8().size() + 1 + longestDemandName.value(rate->customer) > 255) {
            report("Warning: Freight rate line " + std::to_string(lineNumber) +
                   " has a name with a double quote or longer than 255 characters.");
            continue;
        }
        // A delay node is named by mode, grade, customer and width, not by mill: rates of one mode
        // from two mills to a customer share the delay nodes of the grades both mills make, and
        // such a node holds one delay.
        if (const FreightRate *first = sharedDelayNodeRate(*rate)) {
            report("Warning: Freight rate line " + std::to_string(lineNumber) + " is refused: its delay " +
                   numText(rate->delay) + " differs from the delay " + numText(first->delay) + " of mode " +
                   first->mode.toStdString() + " from " + first->mill.toStdString() + " to " +
                   first->customer.toStdString() + ", whose delay nodes it would share.");
            continue;
        }
        if (freightRates.insert(rate.get(), nullptr) == 2) {
            std::cout << "Duplicate Freight Rate: ";
            printFreightRate(std::cout, *rate);
            std::cout << std::endl;
            continue;
        }
        ratesByCustomerMode[{rate->customer, rate->mode}].push_back(rate.get());
        rate.release();
    }
}

void TrimModel::readMachines(std::ifstream &file)
{
    if (!openInputFile(file, machineFile()))
        fatal("Error: Could not open machine data file.");
    readMachineLines(file);
    if (const std::string why = readFailure(file); !why.empty())
        fatal("Error: Could not read machine data file: " + why);
    file.close();
}

void TrimModel::readOrders(std::ifstream &file)
{
    if (!openInputFile(file, orderFile()))
        fatal("Error: Could not open orders file.");
    readOrderLines(file);
    if (const std::string why = readFailure(file); !why.empty())
        fatal("Error: Could not read orders file: " + why);
    file.close();
}

void TrimModel::readFreightRates(std::ifstream &file)
{
    if (!openInputFile(file, freightRateFile()))
        fatal("Error: Could not open freight rate file.");
    readFreightRateLines(file);
    if (const std::string why = readFailure(file); !why.empty())
        fatal("Error: Could not read freight rate file: " + why);
    file.close();
}

void TrimModel::writeOrderDemand(std::ostream &out, const Order &o, skipList<QString> &nodeNames,
                                 skipList<QString> &customerSetNames, int &row, int &firstTime)
{
    const int x = 910 + (batch ? 290 : 0) + (delay ? 290 : 0);
    const int y = row * 20;
    const QString name = o.demandNodeName();
    const std::string nameText = name.toStdString();
    const std::string periodText = o.period.toStdString();
    const std::string quantityText = std::to_string(o.quantity);
    totalDemand += o.quantity * o.width;

    if (nodeNames.find(name, nullptr) == 0) {
        // The node exists from another period: one more period's demand.
        firstTime = 0;
        out << "addnode <type> \"StorageDemand\" <name> " << nameText
            << " <undercost> 50000 <storagemax> 0 <demandamount> " << quantityText << " <period> \""
            << periodText << "\"\n";
        return;
    }
    firstTime = 1;
    nodeNames.insert(new QString(name), nullptr);
    const QString setName = o.customerSetName();
    out << "addnode <type> \"StorageDemand\" <name> " << nameText << " <x> " << std::to_string(x) << " <y> " << std::to_string(y)
        << " <undercost> 50000 <storagemax> 0 <demandamount> " << quantityText << " <period> \"" << periodText
        << "\"\n";
    out << "addattach <node> " << nameText << " <commodity> \"DemandWidth" << numText(o.width)
        << "\" <in> True\n";
    out << "addnodetoset " << setName.toStdString() << " " << nameText << "\n";
    if (customerSetNames.find(setName, nullptr) != 0)
        customerSetNames.insert(new QString(setName), nullptr);
    ++row;
}

}  // namespace trimopt
