// The one-pixel two-colour bevel of every framed surface, and the etched
// separators of the popup.
#pragma once

#include <QString>

#include "app/forms/types.h"

namespace forms {
class Drawable;
class Label;
class PictureBox;
}  // namespace forms

// The three looks of the program's framed surfaces, in the design's two
// border colours:
//   Sunken   light bottom and right, dark top and left: the canvas, the
//            editor's palette, slider and swatch
//   Raised   dark bottom and right, light top and left: the Start/Stop
//            button at rest
//   Pressed  the sunken colours, the caption one pixel right and down: the
//            button while it is held
enum class BevelLook { Sunken, Raised, Pressed };

// Paints the surface in that look.
void DrawBevel(forms::PictureBox& surface, BevelLook look);
// The same with a caption centred. measure is a hidden label in the
// surface's font: it sizes itself to the caption, so that the caption is
// centred by the same metrics it is printed with.
void DrawBevel(forms::PictureBox& surface, BevelLook look, const QString& caption, forms::Label& measure);

// What each look is made of: clears the surface, prints an optional caption
// centred (moved by offset pixels right and down; a caption needs its
// measure), then frames it: bottomRight paints the bottom and right edges,
// topLeft the top and left ones.
void DrawBevel(forms::PictureBox& surface, forms::Long bottomRight, forms::Long topLeft, const QString& caption,
               forms::Int16 offset, forms::Label* measure = nullptr);

// Two rows on a surface (the popup's own), dark above light, 5 pixels in
// from both ends of width.
void DrawPopupSeparator(forms::Drawable& surface, forms::Single width, forms::Int16 y);
