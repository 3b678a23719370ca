/*
 * Works out, in twips, whether a window's title bar can be grabbed and where the window goes if
 * not. Each screen is measured by itself, so parts showing on two screens are not added together.
 */
#include "storage/window_place.h"

#include <algorithm>

namespace {
// Twips: the strip along the top edge where a title bar is grabbed, and how
// much of it must show on one screen for the user to grab it.
constexpr forms::Single kStripHeight = 20 * forms::TwipsPerPixel;
constexpr forms::Single kGrabWidth = 100 * forms::TwipsPerPixel;
constexpr forms::Single kGrabHeight = 10 * forms::TwipsPerPixel;

// Negative when the spans lie apart, by the size of the gap: 0 to 10 and 15 to 20 give 10 - 15 =
// -5.
forms::Single overlap(forms::Single a, forms::Single aLength, forms::Single b, forms::Single bLength) {
    return std::min(a + aLength, b + bLength) - std::max(a, b);
}
}  // namespace

bool TitleBarOnScreen(const ScreenArea& window, const std::vector<ScreenArea>& screens) {
    const forms::Single strip = std::min(kStripHeight, window.height);
    const forms::Single width = std::min(kGrabWidth, window.width);
    const forms::Single height = std::min(kGrabHeight, strip);
    return std::any_of(screens.begin(), screens.end(), [&](const ScreenArea& s) {
        return overlap(window.left, window.width, s.left, s.width) >= width &&
               overlap(window.top, strip, s.top, s.height) >= height;
    });
}

ScreenArea ReachablePlace(const ScreenArea& window, const std::vector<ScreenArea>& screens) {
    if (screens.empty() || TitleBarOnScreen(window, screens)) return window;
    const ScreenArea& primary = screens.front();
    ScreenArea out = window;
    // Centring alone would push a larger window off the near edge: width 1400 on a screen from 0
    // to 1000 gives 500 - 700 = -200, raised here to 0.
    out.left = std::max(primary.left, primary.left + primary.width / 2 - window.width / 2);
    out.top = std::max(primary.top, primary.top + primary.height / 2 - window.height / 2);
    return out;
}

forms::Single TopBelowScreenEdge(const ScreenArea& window, const std::vector<ScreenArea>& screens) {
    const ScreenArea* across = nullptr;
    forms::Single most = 0;
    for (const ScreenArea& s : screens) {
        const forms::Single o = overlap(window.left, window.width, s.left, s.width);
        // Strictly greater, so a screen the window merely touches does not count and a tie goes to
        // the earlier screen.
        if (o > most) {
            most = o;
            across = &s;
        }
    }
    if (!across && !screens.empty()) across = &screens.front();
    return across ? std::max(window.top, across->top) : window.top;
}
