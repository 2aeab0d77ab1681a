#include "editors/editors.h"

void RegisterEditors()
{
}
