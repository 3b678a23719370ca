// A fixture that runs the program's real windows on the offscreen
// platform: fresh shared state and windows for every test, the program's
// directory in a temporary folder, message boxes and End recorded instead of
// shown or obeyed.
#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <vector>

#include "app/forms/runtime.h"
#include "app/forms/types.h"
#include "tests/support/temp_dir.h"

namespace forms {
class Control;
class Window;
}  // namespace forms

namespace testsupport {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs Main, as the program's start does.
    void startProgram();
    // Lets the event loop run for a while (0: just what is pending).
    static void processEvents(int milliseconds = 0);

    // Real Qt input on a control's widget, in its pixel coordinates.
    // button: 1 left, 2 right, 4 middle.
    static void press(forms::Control& c, int x, int y, int button = 1);
    static void release(forms::Control& c, int x, int y, int button = 1);
    static void click(forms::Control& c, int x, int y, int button = 1);
    // buttons: the sum of the buttons held.
    static void move(forms::Control& c, int x, int y, int buttons = 0);

    std::vector<forms::testing::MessageRecord> messages;
    // Errors that escaped an event handler: a test that expects one takes
    // it out; any left at the end fail the test.
    std::vector<forms::testing::EscapedError> escapedErrors;
    int endCalls = 0;
    // Captions of the popup menus shown, and which entry a test wants
    // chosen next (by caption; empty: the menu is dismissed).
    std::vector<QStringList> menusShown;
    QString chooseFromMenu;
    TempDir dir;
};

}  // namespace testsupport
