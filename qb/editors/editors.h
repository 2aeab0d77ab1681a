// Start-up of the model data editors (currencies, risk strategies, commodities, units, attach points, nodes, periods, associations) and the publish windows: gives the main window's entries their bodies and joins the hooks of the
// layers below. Called once by the program before the GUI starts.
#pragma once

void RegisterEditors();
