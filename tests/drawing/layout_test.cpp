// The main window's layout pass: the minimum size, the canvas centre, the
// places of the key rows, and a pass that fails part-way.
#include <QFile>

#include <gtest/gtest.h>

#include "app/forms/runtime.h"
#include "app/forms/window.h"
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

// The first start, with no settings file, under window managers whose
// frames are known before the window is first mapped: the window keeps its
// design's client area unless the outer size that gives falls below the
// minimum, and it is centred with its frame.
class FirstStartTest : public testsupport::ProgramTest {
protected:
    void TearDown() override {
        forms::testing::setWindowManagerFrame(std::nullopt);
        ProgramTest::TearDown();
    }
};

TEST_F(FirstStartTest, DesignClientAreaWithTheFrameCounted) {
    const struct {
        const char* wm;
        forms::Frame frame;
        int clientW, clientH;
    } cases[] = {
        {"title bar and borders", {1, 22, 1, 4}, 312, 213},
        {"thick borders", {4, 26, 4, 4}, 312, 213},
        {"no frame at all: 213 is below the minimum", {0, 0, 0, 0}, 312, 220},
        {"a thin frame: 217 outer is below the minimum", {2, 2, 2, 2}, 312, 216},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wm);
        TearDown();
        forms::testing::setWindowManagerFrame(c.frame);
        SetUp();
        QFile::remove(dir.filePath(QStringLiteral("settings.ini")));  // left by the case before
        startProgram();
        Form1& f = form1();
        EXPECT_EQ(f.ScaleWidth(), c.clientW);
        EXPECT_EQ(f.ScaleHeight(), c.clientH);
        EXPECT_EQ(f.Width(), float((c.clientW + c.frame.left + c.frame.right) * 15));
        EXPECT_EQ(f.Height(), float((c.clientH + c.frame.top + c.frame.bottom) * 15));
        EXPECT_NEAR(f.Left() + f.Width() / 2, forms::Screen::Width() / 2, 15);
        EXPECT_NEAR(f.Top() + f.Height() / 2, forms::Screen::Height() / 2, 15);
        EXPECT_EQ(f.Picture1.Height(), c.clientH - 17 - 16);
    }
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
