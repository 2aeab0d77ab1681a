// The connector records' small operations.
#include "connector/parseStates/records.h"

void CommodityData::Clear()
{
    const std::int32_t kind = resourceKind;
    *this = CommodityData();
    resourceKind = kind;
}
