// The one measure shared by every window: the program speaks of a window's
// place and size in twips, the screen of pixels. Nothing of the toolkit
// here, so that the geometry model and its plain tests can use it.
#pragma once

namespace forms {

// Twips per pixel at every resolution: the program's coordinates are the
// design's, not the screen's.
inline constexpr int TwipsPerPixel = 15;

namespace detail {
// A coordinate in pixels, to the nearest one (halves to even); a value that
// is not finite is 0 and one beyond any screen is clamped.
int toPixel(double value);
}  // namespace detail

}  // namespace forms
