/*
 * Paints the grid row by row in one loop, with position and colour wrapping separately.
 */
#include "design/palette.h"

#include <algorithm>

#include "app/forms/controls.h"

forms::Int16 DrawColorPalette(forms::PictureBox& palette, forms::Int16 blue) {
    forms::Int16 x = 3, y = 3, red = 0, green = 0;
    for (;;) {
        palette.LineBox(x, y, x + 8, y + 8, forms::RGB(red, green, blue), true);
        x += 9;
        if (double(x) / 9 > 9) {
            x = 3;
            y += 9;
        }
        red += 32;
        // The step of 256 is drawn too, making nine; 288 wraps on the same cell where x reaches
        // 84.
        if (red > 256) {
            red = 0;
            green += 32;
            if (green > 256) break;
        }
    }
    return std::clamp(int(blue), 0, 255);
}
