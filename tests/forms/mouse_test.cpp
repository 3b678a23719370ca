// Mouse input means the same on a window's own surface and on a control:
// the same Qt events raise the same events with the same values on both.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/forms/controls.h"
#include "app/forms/window.h"
#include "tests/support/program_fixture.h"

namespace {

using Log = std::vector<std::string>;

// Feeds the same list of mouse events to a window and to a picture box inside it, and expects the
// same log from both. Each Input becomes a QMouseEvent in send, the handlers set by record turn
// what is raised into text lines, and the test compares those lines with the table. Handlers must
// be in place before the first event is sent, and each target writes to its own log.
struct Input {
    QEvent::Type type;
    int x, y;
    Qt::MouseButton button;
    Qt::MouseButtons held;  // after the event
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// A template because it serves both forms::Window and forms::PictureBox; it needs only the four
// handler members by name. The handlers keep a reference to log, so the log must still exist
// whenever source raises an event.
template <class T>
void record(T& source, Log& log) {
    auto note = [&log](const char* what) {
        // Writes button, shift state and position, so "down 2 3 1,2" is the right button with
        // Shift (1) plus Ctrl (2) at 1,2. The coordinates are cut to whole numbers to keep the
        // lines easy to compare.
        return [&log, what](forms::Int16 b, forms::Int16 s, float x, float y) {
            log.push_back(std::string(what) + " " + std::to_string(b) + " " + std::to_string(s) + " " +
                          std::to_string(int(x)) + "," + std::to_string(int(y)));
        };
    };
    source.MouseDown = note("down");
    source.MouseUp = note("up");
    source.MouseMove = note("move");
    source.Click = [&log] { log.push_back("click"); };
}

// The position is in the widget's own coordinates. Sending straight to the widget skips Qt's
// search for the widget under the pointer, so a release at x 300 still arrives although it lies
// outside. sendEvent returns after the handlers have run, so the log can be read at once.
void send(QWidget* widget, const Input& in) {
    const QPointF at(in.x, in.y);
    QMouseEvent e(in.type, at, at, widget->mapToGlobal(at), in.button, in.held, in.modifiers);
    QCoreApplication::sendEvent(widget, &e);
}

class MouseTest : public testsupport::ProgramTest {};

TEST_F(MouseTest, WindowsAndControlsTranslateTheSameInputAlike) {
    constexpr auto Press = QEvent::MouseButtonPress;
    constexpr auto Release = QEvent::MouseButtonRelease;
    constexpr auto Move = QEvent::MouseMove;
    constexpr auto Double = QEvent::MouseButtonDblClick;
    const Qt::MouseButtons none = Qt::NoButton;
    const struct {
        const char* what;
        std::vector<Input> input;
        Log expected;
    } cases[] = {
        {"a left click",
         {{Press, 5, 6, Qt::LeftButton, Qt::LeftButton}, {Release, 5, 6, Qt::LeftButton, none}},
         {"down 1 0 5,6", "up 1 0 5,6", "click"}},
        {"right and middle buttons make no click",
         {{Press, 5, 6, Qt::RightButton, Qt::RightButton},
          {Release, 5, 6, Qt::RightButton, none},
          {Press, 7, 8, Qt::MiddleButton, Qt::MiddleButton},
          {Release, 7, 8, Qt::MiddleButton, none}},
         {"down 2 0 5,6", "up 2 0 5,6", "down 4 0 7,8", "up 4 0 7,8"}},
        {"a left release away from the press's widget is no click",
         {{Press, 5, 6, Qt::LeftButton, Qt::LeftButton}, {Release, 300, 6, Qt::LeftButton, none}},
         {"down 1 0 5,6", "up 1 0 300,6"}},
        {"a left release with no left press before it is no click",
         {{Release, 5, 6, Qt::LeftButton, none}},
         {"up 1 0 5,6"}},
        {"shift state: 1 Shift, 2 Ctrl, 4 Alt",
         {{Press, 1, 2, Qt::RightButton, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier},
          {Release, 1, 2, Qt::RightButton, none, Qt::AltModifier}},
         {"down 2 3 1,2", "up 2 4 1,2"}},
        {"a move carries the sum of the buttons held",
         {{Move, 3, 4, Qt::NoButton, none},
          {Move, 4, 4, Qt::NoButton, Qt::LeftButton | Qt::RightButton},
          {Move, 5, 4, Qt::NoButton, Qt::LeftButton | Qt::MiddleButton, Qt::ShiftModifier}},
         {"move 0 0 3,4", "move 3 0 4,4", "move 5 1 5,4"}},
        {"a double click is a second press, and a second click",
         {{Press, 5, 6, Qt::LeftButton, Qt::LeftButton},
          {Release, 5, 6, Qt::LeftButton, none},
          {Double, 5, 6, Qt::LeftButton, Qt::LeftButton},
          {Release, 5, 6, Qt::LeftButton, none}},
         {"down 1 0 5,6", "up 1 0 5,6", "click", "down 1 0 5,6", "up 1 0 5,6", "click"}},
        {"buttons the program has no number for are not heard",
         {{Press, 5, 6, Qt::BackButton, Qt::BackButton}, {Release, 5, 6, Qt::BackButton, none}},
         {}},
    };
    // New window, box and logs for each case, so a press left over from one case cannot turn a
    // later lone release into a click.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        forms::Window window;
        window.setDesignSize(200, 100);
        forms::PictureBox box(window);
        // Placed away from the window's left edge on purpose: an event at x 5 on the box must be
        // logged as 5, where window coordinates would give 105.
        box.setLeft(100);
        box.setWidth(50);
        box.setHeight(40);
        Log onWindow, onControl;
        record(window, onWindow);
        record(box, onControl);
        window.Show();
        for (const Input& in : c.input) send(window.widget(), in);
        for (const Input& in : c.input) send(box.widget(), in);
        // Compared only after both rounds, so an event on the box that also reached the window
        // would show up here as extra lines.
        EXPECT_EQ(onWindow, c.expected) << "on the window";
        EXPECT_EQ(onControl, c.expected) << "on the control";
    }
}

}  // namespace
