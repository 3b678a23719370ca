/*
 * Gives each test a fresh program and puts recorders in place of what would need a person or end
 * the process. The hooks append to the fixture's members, which a test reads after driving the
 * windows. Mouse input is built as Qt events and sent straight to a control's widget, so handlers
 * have run by the time a call returns. Only startProgram runs Main; SetUp leaves that to the test.
 */
#include "tests/support/program_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWidget>

#include "app/forms/controls.h"
#include "app/forms/textfile.h"
#include "app/module1.h"
#include "app/windows.h"

namespace testsupport {

void ProgramTest::SetUp() {
    forms::testing::resetSeams();
    forms::testing::resetFileFaults();
    DestroyWindows();
    ResetModule1();
    auto& seams = forms::testing::seams();
    seams.messageBox = [this](const forms::testing::MessageRecord& m) { messages.push_back(m); };
    seams.end = [this] { ++endCalls; };
    seams.escapedError = [this](const forms::testing::EscapedError& e) { escapedErrors.push_back(e); };
    seams.appPath = dir.path();
    // Never the user's own configuration folder, whatever a test does.
    seams.configPath = dir.filePath(QStringLiteral("config"));
    // Returns the entry's index, or -1 for a dismissed menu; a caption that is not in the menu
    // also gives -1.
    seams.popupMenu = [this](const QStringList& captions) {
        menusShown.push_back(captions);
        int index = chooseFromMenu.isEmpty() ? -1 : int(captions.indexOf(chooseFromMenu));
        // A choice serves one menu only, so the next one is dismissed unless the test chooses
        // again.
        chooseFromMenu.clear();
        return index;
    };
}

void ProgramTest::TearDown() {
    for (const auto& e : escapedErrors)
        ADD_FAILURE() << "an error escaped an event handler: " << e.number << " " << e.description.toStdString();
    DestroyWindows();
    ResetModule1();
    // The hooks capture this fixture, so they must be gone before it is destroyed.
    forms::testing::resetSeams();
    forms::testing::resetFileFaults();
    processEvents();
}

void ProgramTest::startProgram() { Main(); }

void ProgramTest::processEvents(int milliseconds) {
    QElapsedTimer t;
    t.start();
    // The body runs before the time is checked, so 0 milliseconds still gives one pass.
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (t.elapsed() < milliseconds);
}

namespace {
Qt::MouseButton qtButton(int b) { return b == 2 ? Qt::RightButton : b == 4 ? Qt::MiddleButton : Qt::LeftButton; }
// Each bit is one button, so 3 means left and right held together.
Qt::MouseButtons qtButtons(int sum) {
    Qt::MouseButtons out;
    if (sum & 1) out |= Qt::LeftButton;
    if (sum & 2) out |= Qt::RightButton;
    if (sum & 4) out |= Qt::MiddleButton;
    return out;
}
void send(QWidget* w, QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QPointF local(x, y);
    QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
}  // namespace

void ProgramTest::press(forms::Control& c, int x, int y, int button) {
    send(c.widget(), QEvent::MouseButtonPress, x, y, qtButton(button), qtButton(button));
}
void ProgramTest::release(forms::Control& c, int x, int y, int button) {
    // Qt reports the buttons still held after the event, so a release passes none where a press
    // includes its own.
    send(c.widget(), QEvent::MouseButtonRelease, x, y, qtButton(button), Qt::NoButton);
}
void ProgramTest::click(forms::Control& c, int x, int y, int button) {
    press(c, x, y, button);
    release(c, x, y, button);
}
void ProgramTest::move(forms::Control& c, int x, int y, int buttons) {
    send(c.widget(), QEvent::MouseMove, x, y, Qt::NoButton, qtButtons(buttons));
}

}  // namespace testsupport
