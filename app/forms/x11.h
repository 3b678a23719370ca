// What the X11 desktop needs to be told beyond what Qt tells it.
#pragma once

#include <cstdint>
#include <optional>

#include "app/forms/window_geometry.h"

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

// Asks the window manager what frame it will put around a top-level window
// that is not mapped yet (_NET_REQUEST_FRAME_EXTENTS) and waits a moment for
// the answer. Nothing when the window manager does not offer it, does not
// answer in time (a window manager that did not answer once is not waited
// for again), or the platform is not X11.
std::optional<Frame> RequestFrameExtents(QWidget* window);
// The window manager's answer, if it has come meanwhile; no waiting.
std::optional<Frame> AnsweredFrameExtents(QWidget* window);

// Asks the window manager to give a top-level window the focus: sent right
// after the map, before anything the program does next (hiding the window
// that had the focus, say), so that the focus does not fall back to another
// window of the program first; and when a control of a window in the
// background takes the focus. The request answers the user's input at
// inputTime (0: none yet, the time the window was shown with is named).
// Nothing happens on other platforms.
void RequestActivation(QWidget* window, std::uint32_t inputTime);

// Asks the window manager to minimise a top-level window just mapped
// (WM_CHANGE_STATE to IconicState): a window mapped with Qt's minimised
// state carries no iconic hint on X11, and a window manager that reads the
// hint alone (openbox, IceWM) shows it normal. Nothing happens on other
// platforms.
void RequestIconic(QWidget* window);
// Whether the window manager has a top-level window minimised (its WM_STATE
// is IconicState). Nothing on other platforms.
std::optional<bool> IconicByWindowManager(QWidget* window);

// From the first call on, tells the windows' order the server time of every
// input event the program receives: the time a focus request names as its
// cause.
void WatchUserInput();

}  // namespace forms::detail
