// Inside the runtime only: Qt's mouse input as the mouse events of a window
// or a control. One translator serves both, so that a button value, the
// shift state, a click and a press lost to a hidden window mean the same on
// a window's own surface and on a control.
#pragma once

#include "app/forms/controls.h"
#include "app/forms/event.h"

class QEvent;
class QWidget;

namespace forms {
namespace detail {

// The mouse events of one window or control.
struct MouseEvents {
    const MouseEvent& down;
    const MouseEvent& up;
    const MouseEvent& move;
    const Event<>& click;
};
template <class T>
MouseEvents mouseEventsOf(const T& source) {
    return {source.MouseDown, source.MouseUp, source.MouseMove, source.Click};
}

// One per window surface or control: it remembers whether the left button
// went down there, for the click its release makes.
class MouseTranslator {
public:
    // A press (a double click is a second press), a release or a move that
    // reached widget raises the matching event of `to`, with the agreed
    // values: button 1 left, 2 right, 4 middle (a move gets the sum of the
    // buttons held), shift 1 Shift, 2 Ctrl, 4 Alt, and the position in
    // widget's pixels. A left release over widget after a left press on it
    // is also a click. Returns false for every other event, true otherwise.
    bool translate(QWidget* widget, const QEvent* event, const MouseEvents& to);

private:
    bool leftPressed_ = false;
};

// Qt gives the release of a press, and every mouse event until then, to
// the widget that took the press. A window hidden while a button is held in
// it never gets that release: the X server ends the press's grab when the
// window goes, and a window given up takes its queued events with it; the
// release of a quick click can be lost that way too. Qt would then give the
// next click anywhere in the program to the hidden widget. So the
// translator notes which window each press went to and, when that window
// is hidden, this ends the press for Qt itself; the program's handlers hear
// nothing of it.
void EndPressOnHide(QWidget* window);

}  // namespace detail
}  // namespace forms
