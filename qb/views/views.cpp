#include "views/views.h"

void RegisterViews()
{
}
