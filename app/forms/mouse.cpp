/*
 * Turns Qt mouse events into a control's or window's own events, and ends a press whose window is
 * hidden. A press records its window in a state shared by all translators; the last release clears
 * it. If the window is hidden first, EndPressOnHide sends Qt a made-up release, which comes back
 * through translate with a flag set that keeps handlers from hearing it.
 */
#include "app/forms/mouse.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace forms {
namespace detail {

namespace {

int buttonValue(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton:
            return 1;
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 4;
        // Other buttons give 0, on which translate takes the event but raises nothing.
        default:
            return 0;
    }
}

int buttonsValue(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

int shiftValue(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

// The window the last press went to, while a button is held.
QPointer<QWidget>& pressedWindow() {
    // A QPointer turns null when its widget is destroyed, so no dangling window is compared later.
    static QPointer<QWidget> window;
    return window;
}
// True while EndPressOnHide delivers its release: the program's events keep
// quiet.
bool endingPress = false;

}  // namespace

bool MouseTranslator::translate(QWidget* widget, const QEvent* event, const MouseEvents& to) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* e = static_cast<const QMouseEvent*>(event);
            const int b = buttonValue(e->button());
            if (b == 0) return true;
            // Noted before the handler runs, since the handler itself may hide the window.
            pressedWindow() = widget->window();
            if (b == 1) leftPressed_ = true;
            to.down.raise(b, shiftValue(e->modifiers()), Single(e->position().x()), Single(e->position().y()));
            return true;
        }
        case QEvent::MouseButtonRelease: {
            const auto* e = static_cast<const QMouseEvent*>(event);
            const int b = buttonValue(e->button());
            if (b == 0) return true;
            // On a release, buttons() no longer includes the button let go, so the window is
            // forgotten only when the last one is up.
            if (e->buttons() == Qt::NoButton) pressedWindow() = nullptr;
            if (endingPress) {
                leftPressed_ = false;
                return true;
            }
            to.up.raise(b, shiftValue(e->modifiers()), Single(e->position().x()), Single(e->position().y()));
            if (b == 1 && leftPressed_) {
                // Cleared before the click is raised, so one press makes at most one click, and
                // after MouseUp.
                leftPressed_ = false;
                if (widget->rect().contains(e->position().toPoint())) to.click.raise();
            }
            return true;
        }
        case QEvent::MouseMove: {
            const auto* e = static_cast<const QMouseEvent*>(event);
            to.move.raise(buttonsValue(e->buttons()), shiftValue(e->modifiers()), Single(e->position().x()),
                          Single(e->position().y()));
            return true;
        }
        default:
            return false;
    }
}

void EndPressOnHide(QWidget* window) {
    if (!window || pressedWindow() != window) return;
    pressedWindow() = nullptr;
    QWindow* handle = window->windowHandle();
    const Qt::MouseButtons held = QGuiApplication::mouseButtons();
    if (!handle || held == Qt::NoButton) return;
    // Outside the window, so that no widget takes it for a click.
    const QPointF outside(-1, -1);
    // Picks the lowest button held: left and middle are 1 + 4 = 5, and 5 & -5 is 1, the left.
    const auto button = Qt::MouseButton(held.toInt() & -held.toInt());
    QMouseEvent release(QEvent::MouseButtonRelease, outside, outside, handle->mapToGlobal(outside), button,
                        Qt::NoButton, QGuiApplication::keyboardModifiers());
    endingPress = true;
    // sendEvent delivers before it returns, so the flag covers just this release.
    QCoreApplication::sendEvent(handle, &release);
    endingPress = false;
}

}  // namespace detail
}  // namespace forms
