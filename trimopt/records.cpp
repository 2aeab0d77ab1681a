// Input records: comparators, name formats and the freight-rate print form.
#include "trimopt/records.h"

#include "trimopt/numtext.h"

namespace trimopt {

// Builds the quoted names written for machines, orders and freight rates, and orders those
// records. Each comparison goes through its keys from the leading one down and returns the first
// difference, so records that agree on the leading keys are neighbours in a sorted list.
StrComp strComp;
DoubleComp doubleComp;
OrderComp orderComp;
CutterComp cutterComp;
CutterCompByName cutterCompByName;
FreightRateComp freightRateComp;
FreightRateCustMillComp freightRateCustMillComp;

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString num(double value, int decimals)
{
    return QString::fromStdString(fixedText(value, decimals));
}

}  // namespace

QString Cutter::processName() const
{
    // Grade G, name M1 and width 200 give "G_M1_200", quotes included.
    return quoted(grade + "_" + name + "_" + num(width, 0));
}

QString Cutter::storageDemandName(double w) const
{
    return quoted(grade + "_" + name + "_" + num(w, 3));
}

QString Cutter::blockName() const
{
    return quoted(grade + "_" + name);
}

QString Cutter::machineNodeName() const
{
    return quoted("M_" + name);
}

void Order::setWidth(std::string_view text)
{
    width = leadingDouble(text);
}

void Order::setQuantity(std::string_view text)
{
    quantity = leadingInt(text);
}

QString Order::demandNodeName() const
{
    return quoted(grade + "_" + customer + "_" + num(width, 3));
}

QString Order::customerSetName() const
{
    return quoted(grade + "_" + customer);
}

QString FreightRate::modeNodeName(const Order &order) const
{
    // Grade, customer and width come from the order and only the mode from this rate, so the
    // caller has to pair a rate with an order it applies to.
    return quoted(mode + "_" + order.grade + "_" + order.customer + "_" + num(order.width, 3));
}

void printFreightRate(std::ostream &out, const FreightRate &r)
{
    out << "Customer: " << r.customer.toStdString() << " Mill: " << r.mill.toStdString()
        << " Mode: " << r.mode.toStdString() << " Rate: " << numText(r.rate)
        << " Delay: " << numText(r.delay);
}

bool nameFits(const QString &quotedName)
{
    // Takes off one character at each end, so the name must already carry its quotes. The limit
    // counts bytes, not letters: 200 two-byte letters make 400 bytes and are refused.
    QString inner = quotedName.mid(1, quotedName.size() - 2);
    return !inner.contains(QLatin1Char('"')) && inner.toUtf8().size() <= 255;
}

int OrderComp::compare(const Order &a, const Order &b) const
{
    if (int c = compareText(a.grade, b.grade))
        return c;
    if (int c = compareText(a.period, b.period))
        return c;
    if (int c = compareText(a.customer, b.customer))
        return c;
    // Width comes last, so the orders of one grade, period and customer stand together.
    return compareDouble(a.width, b.width);
}

int CutterComp::compare(const Cutter &a, const Cutter &b) const
{
    if (int c = compareText(a.location, b.location))
        return c;
    if (int c = compareText(a.name, b.name))
        return c;
    return compareText(a.grade, b.grade);
}

// These are the first two keys of CutterComp, so machines sorted by that comparator are in order
// for this one too, and the grades of one machine compare equal.
int CutterCompByName::compare(const Cutter &a, const Cutter &b) const
{
    if (int c = compareText(a.location, b.location))
        return c;
    return compareText(a.name, b.name);
}

int FreightRateComp::compare(const FreightRate &a, const FreightRate &b) const
{
    if (int c = compareText(a.customer, b.customer))
        return c;
    if (int c = compareText(a.mill, b.mill))
        return c;
    return compareText(a.mode, b.mode);
}

// Leaves out the mode, so all modes between one mill and one customer compare equal, as a run
// inside the FreightRateComp order.
int FreightRateCustMillComp::compare(const FreightRate &a, const FreightRate &b) const
{
    if (int c = compareText(a.customer, b.customer))
        return c;
    return compareText(a.mill, b.mill);
}

}  // namespace trimopt
