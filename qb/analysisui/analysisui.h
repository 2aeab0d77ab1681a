// Start-up of the analysis windows (charts, KPI views, alerts, scenario and event dialogs): gives the main window's entries their bodies and joins the hooks of the
// layers below. Called once by the program before the GUI starts.
#pragma once

void RegisterAnalysisUi();
