// A window hidden by its own press (the splash hides on MouseDown) may never
// get that press's release: the X server ends the press's grab when the
// window goes. The program's other windows must hear the pointer all the
// same. Input goes in through the windows, as the platform delivers it, not
// straight to the widgets.
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "app/forms/controls.h"
#include "app/forms/window.h"
#include "tests/support/program_fixture.h"

namespace {

struct BoxWindow : forms::Window {
    BoxWindow() {
        setDesignSize(120, 80);
        box.setLeft(10);
        box.setTop(10);
        box.setWidth(40);
        box.setHeight(30);
        box.MouseDown = [this](forms::Int16 b, forms::Int16, float, float) { downs.push_back(b); };
        box.MouseUp = [this](forms::Int16 b, forms::Int16, float, float) { ups.push_back(b); };
        box.MouseMove = [this](forms::Int16 b, forms::Int16, float, float) { moves.push_back(b); };
        box.Click = [this] { ++clicks; };
    }
    QWindow* handle() { return widget()->windowHandle(); }
    forms::PictureBox box{*this};
    std::vector<int> downs, ups, moves;
    int clicks = 0;
};

// One mouse event as the platform hands it over; far enough apart in time
// that no two presses make a double click.
void send(QWindow* window, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    static int timestamp = 0;
    timestamp += 1000;
    qt_handleMouseEvent(window, at, window->mapToGlobal(at), held, button, type, Qt::NoModifier, timestamp);
    QCoreApplication::processEvents();
}

class PressTest : public testsupport::ProgramTest {};

TEST_F(PressTest, AWindowHiddenUnderItsPressLeavesThePointerToTheOthers) {
    for (auto button : {Qt::LeftButton, Qt::RightButton}) {
        SCOPED_TRACE(int(button));
        BoxWindow splash, main;
        splash.box.MouseDown = [&](forms::Int16, forms::Int16, float, float) { splash.setVisible(false); };
        splash.Show();
        main.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(splash.handle()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.handle()));

        // The press hides its window; its release never reaches the program.
        send(splash.handle(), QEvent::MouseButtonPress, {20, 20}, button, button);
        ASSERT_FALSE(splash.Visible());

        // Hovering the other window is heard there (the key boxes select
        // their text on a hover), and a click is a click.
        send(main.handle(), QEvent::MouseMove, {21, 21}, Qt::NoButton, Qt::NoButton);
        send(main.handle(), QEvent::MouseMove, {22, 22}, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(main.moves, (std::vector<int>{0, 0}));
        send(main.handle(), QEvent::MouseButtonPress, {22, 22}, Qt::LeftButton, Qt::LeftButton);
        send(main.handle(), QEvent::MouseButtonRelease, {22, 22}, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(main.downs, std::vector<int>{1});
        EXPECT_EQ(main.ups, std::vector<int>{1});
        EXPECT_EQ(main.clicks, 1);
        EXPECT_TRUE(splash.ups.empty()) << "the hidden window hears no release";
        EXPECT_EQ(splash.clicks, 0);
    }
}

TEST_F(PressTest, AReleaseThatComesAfterTheHidingIsNobodys) {
    BoxWindow splash, main;
    splash.box.MouseDown = [&](forms::Int16, forms::Int16, float, float) { splash.setVisible(false); };
    splash.Show();
    main.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.handle()));
    send(splash.handle(), QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::LeftButton);
    // Queued before the window went, the release reaches it after all.
    send(splash.handle(), QEvent::MouseButtonRelease, {20, 20}, Qt::LeftButton, Qt::NoButton);
    send(main.handle(), QEvent::MouseMove, {21, 21}, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(splash.ups.empty());
    EXPECT_EQ(splash.clicks, 0);
    EXPECT_EQ(main.moves, std::vector<int>{0});
}

}  // namespace
