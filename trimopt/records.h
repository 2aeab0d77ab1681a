// The input records of a trim run (machines, orders, freight rates), the demand derived from the
// orders, the comparators that order them, and the import-file names built from them.
#pragma once

#include "trimopt/comparison.h"

#include <QString>

#include <ostream>
#include <string_view>
#include <vector>

namespace trimopt {

// One paper machine: a deckle of `width` inches at mill `location` making one grade.
struct Cutter {
    QString location;
    QString name;
    QString grade;
    double width = 0.0;
    double capacity = 0.0;
    double lbsPerInch = 0.0;
    double wasteCost = 0.0;
    bool hasWidth = false;   // the line gave a width (a machine without one adds no deckle width)

    QString processName() const;                  // "grade_name_%.0f(width)"
    QString storageDemandName(double w) const;    // "grade_name_%.3f(w)"
    QString blockName() const;                    // "grade_name"
    QString machineNodeName() const;              // "M_name"
};

// One customer order: a quantity of one width of one grade in one period.
struct Order {
    int valid = 1;
    QString grade;
    QString customer;
    double width = 0.0;
    int quantity = 0;
    QString period;

    void setWidth(std::string_view text);
    void setQuantity(std::string_view text);

    QString demandNodeName() const;    // "grade_customer_%.3f(width)"
    QString customerSetName() const;   // "grade_customer"
};

// The price of transport from a mill to a customer by one mode.
struct FreightRate {
    QString customer;
    QString mill;
    QString mode;
    double rate = 0.0;
    double delay = 0.0;

    QString modeNodeName(const Order &order) const;   // "mode_grade_customer_%.3f(width)"
};

// "Customer: … Mill: … Mode: … Rate: … Delay: …" without ending the line.
void printFreightRate(std::ostream &out, const FreightRate &rate);

// Demand of one width; equal when the widths are equal, whatever the quantities.
struct DemandWidth {
    double width = 0.0;
    long long quantity = 0;   // the orders of all customers of the width: may pass the int range
    bool operator==(const DemandWidth &other) const { return width == other.width; }
};

struct PeriodDemand {
    QString period;
    std::vector<DemandWidth> widths;   // one entry per distinct width, in order of first appearance
};

struct GradeDemand {
    QString grade;
    std::vector<PeriodDemand> periods;   // in order of first appearance
};

// Names are written between double quotes after a tag; tav_ui refuses node names of more than
// 255 characters. True when the quoted name holds no further quote and at most 255 bytes of UTF-8.
bool nameFits(const QString &quotedName);

class OrderComp : public Comparison<Order> {
public:
    int compare(const Order &a, const Order &b) const override;
};
class CutterComp : public Comparison<Cutter> {
public:
    int compare(const Cutter &a, const Cutter &b) const override;
};
class CutterCompByName : public Comparison<Cutter> {
public:
    int compare(const Cutter &a, const Cutter &b) const override;
};
class FreightRateComp : public Comparison<FreightRate> {
public:
    int compare(const FreightRate &a, const FreightRate &b) const override;
};
class FreightRateCustMillComp : public Comparison<FreightRate> {
public:
    int compare(const FreightRate &a, const FreightRate &b) const override;
};

extern OrderComp orderComp;
extern CutterComp cutterComp;
extern CutterCompByName cutterCompByName;
extern FreightRateComp freightRateComp;
extern FreightRateCustMillComp freightRateCustMillComp;

}  // namespace trimopt
