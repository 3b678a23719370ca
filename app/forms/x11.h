// What the X11 desktop needs to be told beyond what Qt tells it.
#pragma once

class QWidget;

namespace forms::detail {

// Marks a top-level window that is not yet shown as one that task bars and
// pagers leave out (_NET_WM_STATE_SKIP_TASKBAR, _SKIP_PAGER). Qt keeps these
// marks when it shows the window. Nothing happens on other platforms.
void KeepOutOfTaskbar(QWidget* window);

}  // namespace forms::detail
