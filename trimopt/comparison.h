// Comparator objects that order the optimizer's skip lists, the two generic ones (texts and
// doubles), and the position search in a plain list.
#pragma once

#include <QString>

#include <cstddef>

namespace trimopt {

// compare(a, b): -1 when a sorts before b, 0 when equal, 1 after. A list passes its own element
// as a and the searched key as b.
template <class T>
class Comparison {
public:
    virtual ~Comparison() = default;
    virtual int compare(const T &a, const T &b) const = 0;
};

// Texts by QString's less-than (character codes in order).
inline int compareText(const QString &a, const QString &b)
{
    if (a < b)
        return -1;
    if (b < a)
        return 1;
    return 0;
}

// Doubles without tolerance.
inline int compareDouble(double a, double b)
{
    if (b > a)
        return -1;
    if (a > b)
        return 1;
    return 0;
}

// Doubles equal within 1e-8.
inline int compareTolerant(double a, double b)
{
    double d = a - b;
    if (d < -1e-8)
        return -1;
    if (d > 1e-8)
        return 1;
    return 0;
}

class StrComp : public Comparison<QString> {
public:
    int compare(const QString &a, const QString &b) const override { return compareText(a, b); }
};

class DoubleComp : public Comparison<double> {
public:
    int compare(const double &a, const double &b) const override { return compareDouble(a, b); }
};

// The run's static comparator objects of the generic kinds.
extern StrComp strComp;
extern DoubleComp doubleComp;

// 0-based position of the first element equal to value (the element type's ==), -1 when none.
template <class List, class V>
int listIndexOf(const List &list, const V &value)
{
    int i = 0;
    for (const auto &element : list) {
        if (element == value)
            return i;
        ++i;
    }
    return -1;
}

}  // namespace trimopt
