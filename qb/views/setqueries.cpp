/*
 * Routes each request to open query windows through one shared table of callbacks, reporting false
 * where no callback is registered.
 */
#include "views/setqueries.h"

SetQueryOpenerHooks& SetQueryOpeners()
{
    // Built on first use, so libraries can register openers in whatever order they start.
    static SetQueryOpenerHooks hooks;
    return hooks;
}

void OpenSetQueriesSingle(const QueryObjectList& list, uint32_t periodIndex)
{
    if (SetQueryOpeners().openTableAtPeriod)
        SetQueryOpeners().openTableAtPeriod(list, periodIndex);
    else
        OpenSinglePeriodQueries(list);
}

bool OpenSetQueriesMulti(const QueryObjectList& list)
{
    if (!SetQueryOpeners().openMultiPeriod)
        return false;
    SetQueryOpeners().openMultiPeriod(list);
    return true;
}

bool OpenSetQueriesBarChart(const QueryObjectList& list)
{
    if (!SetQueryOpeners().openBarChart)
        return false;
    SetQueryOpeners().openBarChart(list);
    return true;
}
