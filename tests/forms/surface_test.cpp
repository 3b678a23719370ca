// Windows and picture surfaces: twips geometry, the persistent image and
// what reads it back, control arrays, and errors that escape a handler.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/forms/controlarray.h"
#include "app/forms/controls.h"
#include "app/forms/menu.h"
#include "app/forms/runtime.h"
#include "app/forms/window.h"
#include "tests/support/program_fixture.h"

namespace {

// Fixture window that counts its own Load and Resize events. The handlers are attached in the
// constructor, so it must not itself load the window: the geometry test expects loads to be 0
// right after construction. The black box makes any drawn pixel tell itself from the background.
struct TestWindow : forms::Window {
    TestWindow() {
        setDesignSize(200, 100);
        box.setLeft(10);
        box.setTop(10);
        box.setWidth(40);
        box.setHeight(30);
        box.setBackColor(0x000000);
        Resize = [this] { ++resizes; };
        Load = [this] { ++loads; };
    }
    forms::PictureBox box{*this};
    forms::ControlArray<forms::Label> labels{*this, 1};
    int resizes = 0;
    int loads = 0;
};

class SurfaceTest : public testsupport::ProgramTest {};

TEST_F(SurfaceTest, GeometryIsTwipsOfWholePixels) {
    TestWindow w;
    EXPECT_EQ(w.loads, 0) << "not loaded before a property is used";
    // The first write of a property loads the window, and Load runs once. 1500 twips at 15 to the
    // pixel are 100 whole pixels, so the value reads back unchanged.
    w.setLeft(1500);
    EXPECT_EQ(w.loads, 1);
    EXPECT_EQ(w.Left(), 1500);
    w.setLeft(1507);  // 100.47 pixels: to the nearest pixel
    EXPECT_EQ(w.Left(), 1500);
    // Positions may be negative: -45 twips are 3 pixels above the origin.
    w.setTop(-45);
    EXPECT_EQ(w.Top(), -45);
    const auto f = w.frame();
    w.setWidth(4500);
    EXPECT_EQ(w.Width(), 4500);
    // The width set is the outer one, 4500 / 15 = 300 pixels; the scale width is in pixels and
    // leaves out the frame on both sides.
    EXPECT_EQ(w.ScaleWidth(), 300 - f.left - f.right);
    w.setHeight(1);
    EXPECT_EQ(w.Height(), float((1 + f.top + f.bottom) * 15)) << "at least one client pixel";
}

TEST_F(SurfaceTest, SizeChangesRaiseResizeAtOnceEvenWhenHidden) {
    TestWindow w;
    // Loading comes first so that events raised by it are already in the count taken next.
    w.ensureLoaded();
    const int before = w.resizes;
    // 150 twips are 10 whole pixels, so rounding cannot swallow the change.
    w.setWidth(w.Width() + 150);
    EXPECT_EQ(w.resizes, before + 1);
    w.setWidth(w.Width());
    EXPECT_EQ(w.resizes, before + 1) << "no change, no event";
    w.setWindowState(2);
    EXPECT_EQ(w.resizes, before + 2);
    EXPECT_THROW(w.setWindowState(3), forms::RuntimeError);
}

TEST_F(SurfaceTest, PersistentImageKeepsDrawingAcrossRepaintAndHide) {
    TestWindow w;
    w.Show();
    forms::PictureBox& b = w.box;
    // Colours hold red in the lowest byte: 0x0000FF is red here, and the screen shot below, which
    // has red on top, shows it as 0xFF0000.
    b.Line(0, 5, 10, 5, 0x0000FF);
    b.PSet(20, 20, 0x00FF00);
    b.setForeColor(0xFFFFFF);
    b.setCurrentX(2);
    b.setCurrentY(10);
    b.Print(QStringLiteral("W"));
    w.Hide();
    w.Show();
    // Forces a real paint before the pixels are read, to show that painting neither clears nor
    // replaces the image.
    b.widget()->repaint();
    processEvents(50);
    EXPECT_EQ(b.Point(0, 5), 0x0000FF);
    EXPECT_EQ(b.Point(9, 5), 0x0000FF);
    EXPECT_EQ(b.Point(10, 5), 0x000000) << "the end point is left out";
    EXPECT_EQ(b.Point(20, 20), 0x00FF00);
    bool printed = false;
    // Looks for any pixel that is not black near the cursor at (2, 10), since the exact shape
    // depends on the font.
    for (int x = 2; x < 14; ++x)
        for (int y = 10; y < 24; ++y) printed |= b.Point(x, y) != 0x000000 && !(x == 20 && y == 20);
    EXPECT_TRUE(printed) << "Print drew below the cursor";
    // A point outside the surface reads as -1. The box is 40 wide, so column 40 is the first one
    // past it.
    EXPECT_EQ(b.Point(-1, 0), -1);
    EXPECT_EQ(b.Point(40, 0), -1);

    // What is on the screen is what the image holds.
    const QImage shot = b.widget()->grab().toImage();
    EXPECT_EQ(shot.pixel(0, 5) & 0xFFFFFF, 0xFF0000u) << "red on screen";

    // Clearing also sends the cursor back to the origin, not only the pixels to the back colour.
    b.Cls();
    EXPECT_EQ(b.Point(0, 5), 0x000000);
    EXPECT_EQ(b.CurrentX(), 0);
    b.setBackColor(0x123456);
    EXPECT_EQ(b.Point(39, 29), 0x123456) << "a new back colour refills the image";
}

TEST_F(SurfaceTest, LinesAndBoxesRasteriseAsDocumented) {
    TestWindow w;
    forms::PictureBox& b = w.box;
    // By the rule that the end point is left out, this line would draw nothing; a single point is
    // the exception.
    b.Line(5, 5, 5, 5, 0xFFFFFF);
    EXPECT_EQ(b.Point(5, 5), 0xFFFFFF) << "a zero-length line sets its pixel";
    // From 10 to 12 makes three pixels each way, unlike a line, so 13 is the first column left
    // alone.
    b.LineBox(10, 10, 12, 12, 0x00FF00, true);
    EXPECT_EQ(b.Point(10, 10), 0x00FF00);
    EXPECT_EQ(b.Point(12, 12), 0x00FF00) << "a box includes its far corner";
    EXPECT_EQ(b.Point(13, 12), 0x000000);
    b.Line(-1000, 3, 1000, 3, 0x0000FF);  // far outside on both ends
    EXPECT_EQ(b.Point(0, 3), 0x0000FF);
    EXPECT_EQ(b.Point(39, 3), 0x0000FF);
}

TEST_F(SurfaceTest, ImageSurvivesShrinkingAndGrowing) {
    // The window is never shown: drawing and reading back need only the image. Shrinking hides the
    // pixel at (35, 25) but must not discard it, or growing again would bring back background.
    TestWindow w;
    w.box.PSet(35, 25, 0x00FF00);
    w.box.setWidth(10);
    w.box.setHeight(10);
    EXPECT_EQ(w.box.Point(35, 25), -1) << "outside the surface now";
    w.box.setWidth(40);
    w.box.setHeight(30);
    EXPECT_EQ(w.box.Point(35, 25), 0x00FF00);
}

TEST_F(SurfaceTest, NegativeSizeIsRefused) {
    TestWindow w;
    EXPECT_THROW(w.box.setHeight(-1), forms::RuntimeError);
    // The refusal comes before anything changes, so the old height still stands.
    EXPECT_EQ(w.box.Height(), 30);
}

TEST_F(SurfaceTest, ControlArrayLoadCopiesTheFirstElementHidden) {
    TestWindow w;
    forms::Label& first = w.labels(1);
    first.setAutoSize(true);
    first.setCaption(QStringLiteral("Key1:"));
    first.setLeft(7);
    first.setForeColor(0x00FF00);
    // Copies the properties as they are at this moment, which is why the first element is set up
    // beforehand. Visibility is the exception.
    w.labels.Load(2);
    forms::Label& second = w.labels(2);
    EXPECT_FALSE(second.Visible());
    EXPECT_EQ(second.Caption(), QStringLiteral("Key1:"));
    EXPECT_EQ(second.Left(), 7);
    // Compared with the first element, not with a number, because an auto-sized width depends on
    // the font.
    EXPECT_EQ(second.Width(), first.Width());
    EXPECT_EQ(second.ForeColor(), 0x00FF00);
    // An index that was not loaded is an error, and so is loading one twice.
    EXPECT_THROW(w.labels(3), forms::RuntimeError);
    EXPECT_THROW(w.labels.Load(2), forms::RuntimeError);

    // One handler for all elements, with the index.
    int clicked = -1;
    // Set after element 2 was loaded, the handler must still reach it.
    w.labels.Click = [&](forms::Int16 i) { clicked = i; };
    second.setVisible(true);
    click(second, 1, 1);
    EXPECT_EQ(clicked, 2);
}

TEST_F(SurfaceTest, MouseEventsCarryOneBitPerButton) {
    TestWindow w;
    std::vector<int> downs, moves;
    int clicks = 0;
    w.box.MouseDown = [&](forms::Int16 b, forms::Int16, float, float) { downs.push_back(b); };
    w.box.MouseMove = [&](forms::Int16 b, forms::Int16, float, float) { moves.push_back(b); };
    w.box.Click = [&] { ++clicks; };
    press(w.box, 1, 1, 1);
    press(w.box, 1, 1, 2);
    press(w.box, 1, 1, 4);
    // A move carries the sum of the buttons held, here 1 + 2 = 3, and 0 when none is down.
    move(w.box, 2, 2, 3);
    move(w.box, 2, 2, 0);
    click(w.box, 1, 1, 2);
    EXPECT_EQ(clicks, 0) << "Click is the left button's";
    click(w.box, 1, 1, 1);
    EXPECT_EQ(clicks, 1);
    // The last two entries come from the two clicks, each of which also presses its button.
    EXPECT_EQ(downs, (std::vector<int>{1, 2, 4, 2, 1}));
    EXPECT_EQ(moves, (std::vector<int>{3, 0}));
}

TEST_F(SurfaceTest, AnErrorEscapingAHandlerLeavesTheProgramRunning) {
    TestWindow w;
    int after = 0;
    w.box.MouseDown = [&](forms::Int16, forms::Int16, float, float) { forms::Raise(forms::ErrOverflow); };
    w.box.MouseUp = [&](forms::Int16, forms::Int16, float, float) { throw std::runtime_error("not ours"); };
    w.box.Click = [&] { ++after; };
    // One click runs all three handlers in turn. The first two throw, and neither may keep the
    // next from running.
    click(w.box, 1, 1);
    EXPECT_EQ(after, 1) << "the next event is handled as usual";
    // A runtime error is recorded with its own code and text; a foreign exception gets code 0 and
    // the text of what().
    EXPECT_EQ(escapedErrors, (std::vector<forms::testing::EscapedError>{
                                 {forms::ErrOverflow, QStringLiteral("Overflow")}, {0, QStringLiteral("not ours")}}));
    escapedErrors.clear();
}

TEST_F(SurfaceTest, PopupMenuRunsTheChosenItem) {
    TestWindow w;
    forms::Menu menu(w, QStringLiteral("M"));
    forms::MenuItemArray items(menu, {QStringLiteral("&A"), QStringLiteral("&B")});
    forms::MenuItem line(menu, QStringLiteral("-"));
    forms::MenuItem cancel(menu, QStringLiteral("&Cancel"));
    int chosen = -1;
    items.Click = [&](forms::Int16 i) { chosen = i; };
    // The choice is made beforehand, by caption with its ampersand. The handler has run by the
    // time PopupMenu returns, with an index counted from 0, so "&B" gives 1.
    chooseFromMenu = QStringLiteral("&B");
    w.PopupMenu(menu);
    EXPECT_EQ(chosen, 1);
    chosen = -1;
    chooseFromMenu = QStringLiteral("&Cancel");
    w.PopupMenu(menu);  // an item without a handler only closes the menu
    EXPECT_EQ(chosen, -1);
    ASSERT_EQ(menusShown.size(), 2u);
    EXPECT_EQ(menusShown[0], (QStringList{"&A", "&B", "-", "&Cancel"}));
}

TEST_F(SurfaceTest, EndUnwindsWithoutEndingTheTestProcess) {
    // End leaves by throwing, so no statement after it runs in any caller that lets the signal
    // through.
    EXPECT_THROW(forms::End(), forms::EndSignal);
    EXPECT_EQ(endCalls, 1);
    TestWindow w;
    int after = 0;
    w.box.Click = [&] {
        forms::End();
        ++after;  // never reached
    };
    // The signal stops the handler but does not come out of the click, so the test itself goes on.
    click(w.box, 1, 1);
    EXPECT_EQ(endCalls, 2);
    EXPECT_EQ(after, 0);
}

}  // namespace
