#include "editors/editors.h"

#include "editors/commodityeditors.h"

void RegisterEditors()
{
    RegisterReferenceDataEditors();
}
