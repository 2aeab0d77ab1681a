// Period date helpers over the current model root's period list.
#include "solver/perioddates.h"

#include "kernel/modelroot.h"
#include "kernel/records.h"

#include <QDate>

#include <cstring>

namespace {

// The cast relies on a Period beginning with its Link, so the list pointer is read from the start
// of the record. p must not be null.
const Period* NextPeriod(const Period* p)
{
    return reinterpret_cast<const Period*>(reinterpret_cast<const Link*>(p)->next);
}

QString NameOf(const Period* p)
{
    return p && p->name ? QString::fromUtf8(p->name) : QString();
}

// A null period and a period without a name both compare as the empty text, so they match each
// other. The comparison is case-sensitive.
bool SameName(const Period* a, const Period* b)
{
    const char* x = a && a->name ? a->name : "";
    const char* y = b && b->name ? b->name : "";
    return std::strcmp(x, y) == 0;
}

QString PeriodEndText(const Root* root)
{
    return root->horizonEndDate ? QString::fromUtf8(root->horizonEndDate) : QString();
}

// The period at the position (from 0) of the root's list; null past its end or without a root.
const Period* DatesPeriodAt(const Root* root, uint32_t index)
{
    if (!root || index > root->periodCount)
        return nullptr;
    const Period* p = root->firstPeriod;
    // Index 0 takes no step and index 2 takes two; a list that runs out earlier ends the walk with
    // null.
    for (uint32_t k = 0; p && k < index; ++k)
        p = NextPeriod(p);
    return p;
}

} // namespace

QString GetPeriodNameAt(uint32_t index)
{
    return NameOf(DatesPeriodAt(CurrentModelRoot(), index));
}

QString GetPeriodStart(const Period* period)
{
    const Root* root = CurrentModelRoot();
    if (!root || !period)
        return {};
    // Membership goes by name, not by address, so a period record from outside the list is
    // accepted if a listed one has its name. That name doubles as the start date text.
    for (const Period* p = root->firstPeriod; p; p = NextPeriod(p))
        if (SameName(p, period))
            return NameOf(period);
    return {};
}

QString GetPeriodEndAt(uint32_t index)
{
    const Root* root = CurrentModelRoot();
    const Period* p = DatesPeriodAt(root, index);
    if (!p)
        return {};
    if (SameName(p, root->lastPeriod))
        return PeriodEndText(root);
    return GetPeriodNameAt(index + 1);
}

QString GetPeriodEnd(const Period* period)
{
    const Root* root = CurrentModelRoot();
    if (!root || !period)
        return {};
    // Checked before the list is searched, because the last period has no successor to take an end
    // from.
    if (SameName(period, root->lastPeriod))
        return PeriodEndText(root);
    uint32_t position = 0;
    // With periods named 2024-01-01 and 2024-02-01, the first is found at position 0 and its end
    // is the name at position 1, 2024-02-01.
    for (const Period* p = root->firstPeriod; p; p = NextPeriod(p), ++position)
        if (SameName(p, period))
            return GetPeriodNameAt(position + 1);
    return {};
}

uint32_t GetPeriodLengthInDays(const Period* period, uint32_t periodType)
{
    switch (periodType) {
    case 1:
        return 1;
    case 2:
        return 7;
    case 3:
    {
        // Names 2024-02-01 and 2024-03-01 give 29 days. A null or unlisted period yields an empty
        // start, which does not parse, so the length is 0. Types 1 and 2 never look at the period.
        const QDate start = QDate::fromString(GetPeriodStart(period), Qt::ISODate);
        const QDate end = QDate::fromString(GetPeriodEnd(period), Qt::ISODate);
        if (!start.isValid() || !end.isValid())
            return 0;
        return static_cast<uint32_t>(start.daysTo(end));
    }
    default:
        return 0;
    }
}

QString FormatPeriodDayNumber(const Period* period, bool start)
{
    if (!period)
        return {};
    return QString::number(start ? period->julianStartDate : period->julianEndDate);
}
