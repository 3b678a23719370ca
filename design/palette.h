// The colour editor's palette grid, painted on the surface it is given.
#pragma once

#include "app/forms/types.h"

namespace forms {
class PictureBox;
}

// The 9 by 9 grid of red (across) and green (down) at one blue level, its
// cells 9 pixels apart from (3, 3). Returns the blue level it shows: blue
// clamped to 0..255.
forms::Int16 DrawColorPalette(forms::PictureBox& palette, forms::Int16 blue);
