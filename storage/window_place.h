// Where the main window may stand so that the user can still reach it: a
// settings file written on a desktop with another screen, or by hand, can
// place it where no screen is.
#pragma once

#include <vector>

#include "app/forms/runtime.h"

using ScreenArea = forms::Screen::Area;

// Whether a usable part of the window's title bar lies on one of the
// screens: of the 20-pixel strip along its top edge, at least 100 by 10
// pixels (or the window's whole width, or the strip's height, where smaller)
// must be seen on a single screen. A window a few pixels above the screen,
// as a window manager may leave it, can still be grabbed.
bool TitleBarOnScreen(const ScreenArea& window, const std::vector<ScreenArea>& screens);

// The window itself when its title bar lies on a screen; otherwise a window
// of its size centred on the first screen (the primary one), its top left
// corner kept on that screen when the window is larger than the screen.
ScreenArea ReachablePlace(const ScreenArea& window, const std::vector<ScreenArea>& screens);

// The top edge to remember for a window that was maximised: a platform may
// give the restored rectangle of a window that was never normal a top edge
// above the screen, where its title bar could not be grabbed. It is moved
// down to the top of the screen the window lies across most.
forms::Single TopBelowScreenEdge(const ScreenArea& window, const std::vector<ScreenArea>& screens);
