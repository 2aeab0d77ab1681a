// Start-up of the view and set windows (views, set dialog, set browser, set tool, set calculator, find and replace, view options): gives the main window's entries their bodies and joins the hooks of the
// layers below. Called once by the program before the GUI starts.
#pragma once

void RegisterViews();
