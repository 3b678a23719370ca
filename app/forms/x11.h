// What the X11 desktop needs to be told beyond what Qt tells it.
#pragma once

class QWidget;

namespace forms::detail {

// Marks a top-level window that is not yet shown as one that task bars and
// pagers leave out (_NET_WM_STATE_SKIP_TASKBAR, _SKIP_PAGER). Qt keeps these
// marks when it shows the window. Nothing happens on other platforms.
void KeepOutOfTaskbar(QWidget* window);

// Gives up the X window of a top-level window just hidden; Qt makes a new
// one, where the window then is, when it is shown again. Some window
// managers (the X11 layer of Wayland desktops) place a window only where it
// is when it is mapped and map a window that was hidden before they handled
// its showing: a fresh window at each showing is placed where the program
// put it, and a hidden one is never shown by mistake.
void ReleaseHiddenWindow(QWidget* window);

}  // namespace forms::detail
