// The network display's context menu as the main window fills it: the entries in order, the main
// window slots they call and the visibility groups each belongs to; and the window services the
// menu's popup rules ask for.
#pragma once

class GDisplayWidget;
class QORBQtMainWindow;

// Builds the display's menu once, its entries calling the window's slots.
void BuildDisplayContextMenu(QORBQtMainWindow* window, GDisplayWidget* display);
// The report-mode flag, the recent node types and the Unselect command for the popup.
void RegisterContextMenuHooks();
