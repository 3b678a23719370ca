// The one-pixel two-colour bevel of every framed surface, and the etched
// separators of the popup.
#pragma once

#include <QString>

#include "app/forms/types.h"

namespace forms {
class PictureBox;
}

// Clears the surface, prints an optional caption centred (moved by offset
// pixels right and down), then frames it: bottomRight paints the bottom and
// right edges, topLeft the top and left ones.
void DrawBevel(forms::PictureBox& surface, forms::Long bottomRight, forms::Long topLeft, const QString& caption,
               forms::Int16 offset);

// Two rows on the popup's own surface, dark above light, 5 pixels in from
// both ends of the title's width.
void DrawPopupSeparator(forms::Int16 y);
