#include "analysisui/analysisui.h"
#include "analysisui/scenarioui.h"

void RegisterAnalysisUi()
{
    RegisterScenarioUi();
}
