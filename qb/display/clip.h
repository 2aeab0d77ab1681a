// Cohen-Sutherland line clipping against an axis-parallel rectangle: the arcs of the network display
// and the map view are clipped with it before they are drawn or hit-tested.
#pragma once

// Out-code of a point against a rectangle: 1 above (y > yMax), 2 below, 4 right, 8 left.
int ClipOutCode(int x, int y, int xMin, int yMin, int xMax, int yMax);
// True with the visible part in the outputs (end points in the order given); false, outputs
// untouched, when nothing is visible.
bool ClipLineToRect(double* outX0, double* outY0, double* outX1, double* outY1, double x0, double y0, double x1,
                    double y1, double xMin, double yMin, double xMax, double yMax);
bool ClipLineToRectInt(int x0, int y0, int x1, int y1, int xMin, int yMin, int xMax, int yMax);
