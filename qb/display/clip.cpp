// Cohen-Sutherland clipping of lines to rectangles.
#include "display/clip.h"

#include <utility>

namespace {

// Strict comparisons leave points on the border with code 0, inside. Opposite sides exclude each
// other: against 0..10 on both axes, (12, -3) gives 4 | 2 = 6.
int OutCode(double x, double y, double xMin, double yMin, double xMax, double yMax)
{
    int code = 0;
    if (y > yMax)
        code |= 1;
    else if (y < yMin)
        code |= 2;
    if (x > xMax)
        code |= 4;
    else if (x < xMin)
        code |= 8;
    return code;
}

} // namespace

int ClipOutCode(int x, int y, int xMin, int yMin, int xMax, int yMax)
{
    // Compared as doubles, so the differences of extreme integers cannot overflow.
    return OutCode(static_cast<double>(x), static_cast<double>(y), static_cast<double>(xMin),
                   static_cast<double>(yMin), static_cast<double>(xMax), static_cast<double>(yMax));
}

bool ClipLineToRect(double* outX0, double* outY0, double* outX1, double* outY1, double x0, double y0, double x1,
                    double y1, double xMin, double yMin, double xMax, double yMax)
{
    bool swapped = false;
    for (;;) {
        int c0 = OutCode(x0, y0, xMin, yMin, xMax, yMax);
        int c1 = OutCode(x1, y1, xMin, yMin, xMax, yMax);
        // A shared bit puts both ends beyond the same side, so nothing between them can be
        // visible.
        if (c0 & c1)
            return false;
        if (c0 == 0) {
            if (c1 == 0)
                break;
            // The steps below move only the first end, so the outside end is swapped there and the
            // parity is remembered.
            std::swap(x0, x1);
            std::swap(y0, y1);
            std::swap(c0, c1);
            swapped = !swapped;
        }
        if (c0 & 1) {
            // Only the first end is above yMax, so y1 - y0 is not zero. From (0, 20) to (10, 0)
            // with yMax 10, x0 becomes 5.
            x0 += (x1 - x0) * (yMax - y0) / (y1 - y0);
            // Set after x0, whose formula needs the old y0.
            y0 = yMax;
        } else if (c0 & 2) {
            x0 += (x1 - x0) * (yMin - y0) / (y1 - y0);
            y0 = yMin;
        } else if (c0 & 4) {
            y0 += (y1 - y0) * (xMax - x0) / (x1 - x0);
            x0 = xMax;
        } else {
            y0 += (y1 - y0) * (xMin - x0) / (x1 - x0);
            x0 = xMin;
        }
    }
    // An odd number of swaps left the ends reversed.
    if (swapped) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    *outX0 = x0;
    *outY0 = y0;
    *outX1 = x1;
    *outY1 = y1;
    return true;
}

bool ClipLineToRectInt(int x0, int y0, int x1, int y1, int xMin, int yMin, int xMax, int yMax)
{
    double a, b, c, d;
    return ClipLineToRect(&a, &b, &c, &d, x0, y0, x1, y1, xMin, yMin, xMax, yMax);
}

