// Which pixels a plain line sets, apart from any image: the surfaces draw
// with it, and the drawing works out ahead with it which pixels its ticks
// would set, so both must agree pixel for pixel.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/forms/types.h"

namespace forms {

// The pixel a line's end point lands on: the nearest, halves to even, held
// within reach of any image so a stray line costs at most its bounded length.
inline int LinePixel(double value) {
    if (!std::isfinite(value)) return 0;
    return std::clamp(int(std::nearbyint(std::clamp(value, -1.0e7, 1.0e7))), -65536, 65536);
}

// Bresenham from (x1, y1) towards (x2, y2), leaving out the end point; a
// line of length zero still sets its one pixel. Calls plot(x, y) for each
// pixel in order, also for those outside any image.
template <typename Plot>
void TraceLine(int x1, int y1, int x2, int y2, Plot&& plot) {
    if (x1 == x2 && y1 == y2) {
        plot(x1, y1);
        return;
    }
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    while (!(x == x2 && y == y2)) {
        plot(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

}  // namespace forms
