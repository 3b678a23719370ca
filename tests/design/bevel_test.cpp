// The one-pixel bevel: who owns which edge and corner, the clear, and the
// caption of the pressed look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "app/module1.h"
#include "app/windows.h"
#include "design/bevel.h"
#include "drawing/form1.h"
#include "tests/support/program_fixture.h"

namespace {

using forms::Long;

// Three different colours, so that a pixel tells whether the clear, the bottom and right edge or
// the top and left edge painted it last.
constexpr Long kBack = 0x102030;
constexpr Long kBottomRight = 0x0000FF;
constexpr Long kTopLeft = 0x00FF00;

class BevelTest : public testsupport::ProgramTest {
protected:
    // The program is not started here; the tests draw on the main window alone, with the default
    // colours as the starting point.
    void SetUp() override {
        ProgramTest::SetUp();
        Design = DefaultDesign();
        form1().Show();  // the caption is measured by its hidden label
    }
    void TearDown() override {
        made.reset();  // before its window goes
        ProgramTest::TearDown();
    }
    // A surface of its own on the main window, of the given size.
    forms::PictureBox& surface(int w, int h) {
        // emplace destroys the previous surface before building the new one, so a reference from
        // an earlier call is dead after the next. Take one surface at a time.
        made.emplace(form1());
        made->setWidth(float(w));
        made->setHeight(float(h));
        made->setBackColor(kBack);
        return *made;
    }
    std::optional<forms::PictureBox> made;
};

TEST_F(BevelTest, BottomRightColourOwnsThreeCornersWhateverTheSize) {
    // The small sizes are where the edges collide. At 1 by 1 the single pixel is every corner at
    // once and takes the bottom-right colour; at 2 by 2 only (0, 0) is left for the top-left
    // colour.
    const struct { int w, h; } sizes[] = {{1, 1}, {2, 2}, {5, 4}, {3, 7}};
    for (auto size : sizes) {
        SCOPED_TRACE(testing::Message() << size.w << " by " << size.h);
        forms::PictureBox& p = surface(size.w, size.h);
        for (int x = 0; x < size.w; ++x)
            for (int y = 0; y < size.h; ++y) p.PSet(x, y, 0xABCDEF);  // an earlier drawing
        DrawBevel(p, kBottomRight, kTopLeft, QString(), 0);
        // Every pixel: bottom row and right column in one colour, the rest
        // of the top row and left column in the other, inside the clear.
        for (int x = 0; x < size.w; ++x)
            for (int y = 0; y < size.h; ++y) {
                // The order of the conditions decides the shared corners. At 5 by 4, (4, 0) is in
                // the top row and the right column, and the first condition gives it to the bottom
                // right.
                const Long expected = (x == size.w - 1 || y == size.h - 1) ? kBottomRight
                                      : (x == 0 || y == 0)                 ? kTopLeft
                                                                           : kBack;
                EXPECT_EQ(p.Point(x, y), expected) << x << "," << y;
            }
    }
}

TEST_F(BevelTest, EachLookFramesInItsOwnOrderOfTheDesignsColours) {
    // Must come before the table below, which copies these values when it is initialised.
    Design.bordercolorlight = 0x00FFFF;
    Design.bordercolordark = 0x800000;
    const struct {
        BevelLook look;
        Long bottomRight, topLeft;
    } looks[] = {
        {BevelLook::Sunken, Design.bordercolorlight, Design.bordercolordark},
        {BevelLook::Raised, Design.bordercolordark, Design.bordercolorlight},
        {BevelLook::Pressed, Design.bordercolorlight, Design.bordercolordark},
    };
    for (const auto& c : looks) {
        SCOPED_TRACE(int(c.look));
        forms::PictureBox& p = surface(6, 5);
        // This overload takes the two frame colours from Design, according to the look.
        DrawBevel(p, c.look);
        EXPECT_EQ(p.Point(0, 0), c.topLeft);
        EXPECT_EQ(p.Point(4, 0), c.topLeft);
        EXPECT_EQ(p.Point(0, 3), c.topLeft);
        EXPECT_EQ(p.Point(5, 0), c.bottomRight);
        EXPECT_EQ(p.Point(0, 4), c.bottomRight);
        EXPECT_EQ(p.Point(5, 4), c.bottomRight);
        EXPECT_EQ(p.Point(2, 2), kBack);
    }
}

// The bounds of the caption's ink inside the frame.
struct Ink {
    // The bounds start inverted so that the first inked pixel replaces all four. With count 0 they
    // mean nothing.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
};
Ink inkOf(forms::PictureBox& p, Long back) {
    Ink ink;
    const int w = int(p.Width()), h = int(p.Height());
    // Starts at 1 and ends before w - 1, so the frame, which also differs from the background, is
    // not taken for ink.
    for (int x = 1; x < w - 1; ++x)
        for (int y = 1; y < h - 1; ++y)
            if (p.Point(x, y) != back) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
                ++ink.count;
            }
    return ink;
}

TEST_F(BevelTest, PressedCaptionSitsOnePixelRightAndDown) {
    forms::PictureBox& button = form1().Command1;
    button.setBackColor(0x000000);
    button.setForeColor(0xFFFFFF);
    for (const QString& caption : {QStringLiteral("Start"), QStringLiteral("Stop")}) {
        SCOPED_TRACE(caption.toStdString());
        DrawBevel(button, BevelLook::Raised, caption, form1().LWidth);
        const Ink raised = inkOf(button, 0x000000);
        // Drawn over the raised look without clearing first: DrawBevel clears the surface itself,
        // so no raised ink is left to widen the bounds.
        DrawBevel(button, BevelLook::Pressed, caption, form1().LWidth);
        const Ink pressed = inkOf(button, 0x000000);
        ASSERT_GT(raised.count, 10);
        // An equal count shows that the text was moved whole, with nothing cut off at the frame.
        EXPECT_EQ(pressed.count, raised.count);
        EXPECT_EQ(pressed.left, raised.left + 1);
        EXPECT_EQ(pressed.top, raised.top + 1);
        EXPECT_EQ(pressed.right, raised.right + 1);
        EXPECT_EQ(pressed.bottom, raised.bottom + 1);
        // Centred: as much room on either side, give or take the rounding.
        const int w = int(button.Width());
        // Compares the free columns on both sides. With a width of 60 and ink from 14 to 43, the
        // gaps are 14 and 59 - 43 = 16, a difference of 2, which passes.
        EXPECT_LE(std::abs(raised.left - (w - 1 - raised.right)), 3);
        EXPECT_EQ(form1().LWidth.Caption(), caption);
    }
}

TEST_F(BevelTest, EmptyCaptionPrintsNothingAndLeavesTheMeasureAlone) {
    Form1& f = form1();
    // A text that no drawing here uses, so that any write to the measuring label would show.
    f.LWidth.setCaption(QStringLiteral("earlier"));
    forms::PictureBox& p = surface(40, 20);
    DrawBevel(p, kBottomRight, kTopLeft, QString(), 1);
    EXPECT_EQ(f.LWidth.Caption(), QStringLiteral("earlier"));
    // The frame is still drawn, but inkOf skips it, so a count of 0 means the inside is plain
    // background.
    EXPECT_EQ(inkOf(p, kBack).count, 0);
}

}  // namespace
