// The main window's layout pass: the minimum size, the canvas centre, the
// places of the key rows, and a pass that fails part-way.
#include <gtest/gtest.h>

#include "app/module1.h"
#include "app/windows.h"
#include "drawing/form1.h"
#include "tests/support/program_fixture.h"

namespace {

class LayoutTest : public testsupport::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        Design = DefaultDesign();
        form1().Show();
        form1().Picture1.setBackColor(Design.backcolor);
    }
    // Outer sizes (twips) for a client size: the frame counts.
    static float outerWidth(int client) {
        const auto fr = form1().frame();
        return float((client + fr.left + fr.right) * 15);
    }
    static float outerHeight(int client) {
        const auto fr = form1().frame();
        return float((client + fr.top + fr.bottom) * 15);
    }
    // The outer width that gives the canvas the wanted width.
    static float widthForCanvas(int canvas) {
        Form1& f = form1();
        return outerWidth(int(canvas + f.Label1(1).Width() + f.Text1(1).Width() + 32));
    }
};

TEST_F(LayoutTest, FirstPassShowsTheWindowAtItsMinimumHeight) {
    Form1& f = form1();
    EXPECT_TRUE(f.LaidOut);
    EXPECT_TRUE(f.Visible());
    // Designed 213 pixels high, below the minimum of 220 outer pixels: it
    // springs back; the width was never set and is the design's.
    EXPECT_EQ(f.Height(), 3300);
    EXPECT_EQ(f.Width(), outerWidth(312));
}

TEST_F(LayoutTest, WindowSpringsBackToItsMinimum) {
    Form1& f = form1();
    f.setWidth(3000);
    f.setHeight(3000);
    EXPECT_EQ(f.Width(), 4065);
    EXPECT_EQ(f.Height(), 3300);
    EXPECT_EQ(outerWidth(int(f.ScaleWidth())), 4065);
    EXPECT_EQ(outerHeight(int(f.ScaleHeight())), 3300);
    EXPECT_EQ(f.Picture1.Height(), f.ScaleHeight() - 17 - 16);
}

TEST_F(LayoutTest, CanvasCentreRoundsHalvesToEven) {
    struct {
        int canvas, centre;
    } cases[] = {{301, 150}, {303, 152}, {300, 150}, {302, 151}};
    Form1& f = form1();
    for (const auto& c : cases) {
        f.setWidth(widthForCanvas(c.canvas));
        ASSERT_EQ(f.Picture1.Width(), c.canvas);
        EXPECT_EQ(int(f.CenterX), c.centre) << c.canvas;
    }
    f.setHeight(outerHeight(301 + 17 + 16));
    EXPECT_EQ(f.Picture1.Height(), 301);
    EXPECT_EQ(int(f.CenterY), 150);
}

TEST_F(LayoutTest, KeyRowsStackAboveTheButton) {
    Form1& f = form1();
    f.setWidth(6000);
    f.setHeight(5000);
    const float sw = f.ScaleWidth(), sh = f.ScaleHeight();
    const float row = f.Text1(1).Height() + 8;
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.Label1(i).Top(), sh - f.Command1.Height() - 32 - row * (5 - i));
        EXPECT_EQ(f.Text1(i).Top(), f.Label1(i).Top());
        EXPECT_EQ(f.Text1(i).Left(), sw - 25 - 8);
        EXPECT_EQ(f.Label1(i).Left(), f.Text1(1).Left() - f.Label1(1).Width() - 8);
    }
    EXPECT_EQ(f.LFKey.Top(), sh - 17);
    EXPECT_EQ(f.LFKey.Width(), sw);
    EXPECT_EQ(f.Command1.Top(), sh - 17 - 25 - 8);
    EXPECT_EQ(f.Picture2.Top(), f.Label1(1).Top() - 32 - 16);
    EXPECT_EQ(f.Picture1.Left(), 8);
    EXPECT_EQ(f.Picture1.Top(), 8);
}

TEST_F(LayoutTest, EveryPassClearsTheCanvasAndMovesTheCentre) {
    Form1& f = form1();
    f.Picture1.PSet(30, 30, 0x00FFFF);
    f.setWidth(widthForCanvas(301));
    EXPECT_EQ(f.Picture1.Point(30, 30), Design.backcolor);
    EXPECT_EQ(f.Picture1.Point(0, 0), Design.bordercolordark);
    EXPECT_EQ(f.Picture1.Point(300, 0), Design.bordercolorlight);
    EXPECT_EQ(f.Command1.Point(0, 0), Design.bordercolorlight) << "the button is raised";

    // Drawing goes on around the new centre.
    KeySet = {90, 90, 0, 0};
    f.Timer1_Timer();
    EXPECT_EQ(f.Picture1.Point(150, f.CenterY), Design.drawcolor);
}

TEST_F(LayoutTest, MinimisedPassFailsQuietlyAndRestoreRepairs) {
    Form1& f = form1();
    f.Picture1.PSet(30, 30, 0x00FFFF);
    f.setWindowState(1);
    EXPECT_EQ(f.Picture1.Point(30, 30), 0x00FFFF) << "a failed pass does not clear the canvas";
    f.setWindowState(0);
    EXPECT_EQ(f.Picture1.Point(30, 30), Design.backcolor);
    EXPECT_EQ(f.Picture1.Height(), f.ScaleHeight() - 17 - 16);
}

}  // namespace
