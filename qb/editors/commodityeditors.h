// Start-up of the reference-data editors (currencies, risk strategies, commodities, units of measure,
// attach points): the main window's entries, the grid's go-to entries, the set browser's way back to
// the risk registry and the commodity list's display hooks.
#pragma once

void RegisterReferenceDataEditors();
