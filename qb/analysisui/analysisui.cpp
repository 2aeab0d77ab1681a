#include "analysisui/analysisui.h"

void RegisterAnalysisUi()
{
}
