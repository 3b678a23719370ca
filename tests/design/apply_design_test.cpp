// Pushing a design into the three windows: colours, the framed surfaces,
// the tinted icon, the editor's grid and the popup's separators.
#include <gtest/gtest.h>

#include <set>

#include "app/form2.h"
#include "app/module1.h"
#include "app/windows.h"
#include "design/apply_design.h"
#include "drawing/form1.h"
#include "popup/form3.h"
#include "tests/support/designs.h"
#include "tests/support/program_fixture.h"

namespace {

using forms::Long;

class ApplyDesignTest : public testsupport::ProgramTest {
protected:
    // Starting the program already applies the design once, so a test that changes nothing can
    // check the result without calling ApplyDesign() itself.
    void SetUp() override {
        ProgramTest::SetUp();
        startProgram();
    }
    // The sunken look: dark over the top and left, light owning the bottom
    // row, the right column and three corners.
    static void expectSunken(forms::PictureBox& p, const char* what) {
        SCOPED_TRACE(what);
        const int w = int(p.Width()), h = int(p.Height());
        EXPECT_EQ(p.Point(0, 0), Design.bordercolordark);
        // The dark edges stop one pixel short of the far corners, because the light row and column
        // own those. On the palette, 87 pixels wide, dark reaches x = 85 and light is x = 86. The
        // colours come from Design at the time of the check, so Design must have been applied
        // before this is called.
        EXPECT_EQ(p.Point(0, h - 2), Design.bordercolordark);
        EXPECT_EQ(p.Point(w - 2, 0), Design.bordercolordark);
        EXPECT_EQ(p.Point(w - 1, 0), Design.bordercolorlight);
        EXPECT_EQ(p.Point(0, h - 1), Design.bordercolorlight);
        EXPECT_EQ(p.Point(w - 1, h - 1), Design.bordercolorlight);
    }
};

TEST_F(ApplyDesignTest, StartLeavesTheHiddenEditorFramedWithTheBlueZeroGrid) {
    Form2& f = form2();
    ASSERT_FALSE(f.Picture1.Visible());
    // Drawn while hidden, at their design sizes, and all of it is still
    // there when the editor opens.
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        f.Picture1.setVisible(shown);
        f.Picture2.setVisible(shown);
        f.Picture3.setVisible(shown);
        processEvents();
        expectSunken(f.Picture1, "palette");
        expectSunken(f.Picture2, "slider");
        expectSunken(f.Picture3, "swatch");
        // Cells are 9 pixels wide from offset 3, so cell 8 covers 75 to 83 and 79 is its centre.
        // Red and green are both at 255 there.
        EXPECT_EQ(f.Picture1.Point(79, 79), 0x00FFFF) << "last cell, blue 0";
        // Same column but row 0, whose centre is 3 + 4 = 7: red 255 and no green.
        EXPECT_EQ(f.Picture1.Point(79, 7), 0x0000FF);
        EXPECT_EQ(f.Picture3.Point(28, 28), Design.backcolor);
    }
}

TEST_F(ApplyDesignTest, EveryWindowTakesTheNewColours) {
    Form1& f1 = form1();
    Form2& f2 = form2();
    Form3& f3 = form3();
    // Both globals are set before the call, since changing them repaints nothing until
    // ApplyDesign() pushes them into the windows.
    Design = testsupport::DistinctDesign();
    ButtonCaption = QStringLiteral("Stop");
    ApplyDesign();

    EXPECT_EQ(f1.BackColor(), Design.backcolor);
    EXPECT_EQ(f1.Picture1.BackColor(), Design.backcolor);
    EXPECT_EQ(f1.Command1.BackColor(), Design.backcolor);
    EXPECT_EQ(f1.Command1.ForeColor(), Design.drawcolor);
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f1.Label1(i).BackColor(), Design.backcolor);
        EXPECT_EQ(f1.Label1(i).ForeColor(), Design.drawcolor);
        EXPECT_EQ(f1.Text1(i).BackColor(), Design.backcolor);
        EXPECT_EQ(f1.Text1(i).ForeColor(), Design.drawcolor);
    }
    EXPECT_EQ(f1.LFKey.ForeColor(), Design.drawcolor);
    expectSunken(f1.Picture1, "canvas");
    // The button raised, with the caption of the moment.
    const int bw = int(f1.Command1.Width()), bh = int(f1.Command1.Height());
    // The reverse of expectSunken: here light has the top left and dark the bottom right.
    EXPECT_EQ(f1.Command1.Point(0, 0), Design.bordercolorlight);
    EXPECT_EQ(f1.Command1.Point(bw - 1, bh - 1), Design.bordercolordark);
    // LWidth is the label that measures the button's text, so it keeps the last caption drawn.
    EXPECT_EQ(f1.LWidth.Caption(), QStringLiteral("Stop"));
    int captionPixels = 0;
    // Counts the pixels inside the frame that differ from the background; each true comparison
    // adds 1. The bound is loose because the number of inked pixels depends on the font.
    for (int x = 1; x < bw - 1; ++x)
        for (int y = 1; y < bh - 1; ++y) captionPixels += f1.Command1.Point(x, y) != Design.backcolor;
    EXPECT_GT(captionPixels, 10);

    EXPECT_EQ(f2.BackColor(), Design.backcolor);
    for (forms::PictureBox* p : {&f2.Picture1, &f2.Picture2, &f2.Picture3}) EXPECT_EQ(p->BackColor(), Design.backcolor);
    expectSunken(f2.Picture1, "palette");
    expectSunken(f2.Picture2, "slider");
    expectSunken(f2.Picture3, "swatch");
    // Pixel 0 is the frame and the grid starts at 3, which leaves 1 and 2 as background.
    EXPECT_EQ(f2.Picture1.Point(2, 2), Design.backcolor) << "the grid's margin";

    EXPECT_EQ(f3.BackColor(), Design.backcolor);
    EXPECT_EQ(f3.PpTitle.BackColor(), Design.pptitlebackcolor);
    EXPECT_EQ(f3.PpTitle.ForeColor(), Design.pptitlefontcolor);
    for (int i = 0; i <= 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f3.Label1(i).BackColor(), Design.backcolor);
        EXPECT_EQ(f3.Label1(i).ForeColor(), Design.ppfontcolor) << "not the highlight's colours";
    }
}

TEST_F(ApplyDesignTest, EveryApplicationWipesTheCanvasAndTheEditorsMarks) {
    Form1& f1 = form1();
    Form2& f2 = form2();
    f1.Picture1.Line(5, 5, 40, 20, Design.drawcolor);
    // The slider has to move before the pick, because it repaints the grid. Row 50 lies in step 4
    // of 11 rows each, so the marker goes to 4 * 11 = 44 and blue to 4 * 32 = 128.
    f2.Picture2_MouseMove(1, 0, 8, 50);   // marker on row 44, blue 128
    f2.Picture1_MouseMove(1, 0, 79, 79);  // picks the last cell
    // Red and green 255 with blue 128 (0x80) shows that the pick read the repainted grid and not
    // the one at blue 0.
    ASSERT_EQ(f2.Picture3.BackColor(), 0x80FFFF);
    f2.SliderMark = 44;
    ApplyDesign();  // nothing changed in the design
    EXPECT_EQ(f1.Picture1.Point(20, 12), Design.backcolor);
    EXPECT_EQ(f2.Picture2.Point(5, 44), Design.backcolor);
    // Only the marker's pixels are wiped. Its row number survives, and the slider uses it to know
    // which row to erase on its next move.
    EXPECT_EQ(int(f2.SliderMark), 44);
    EXPECT_EQ(f2.Picture1.Point(79, 79), 0x00FFFF) << "blue back to 0";
    // The picked colour is lost with the repaint, so assigning from the swatch again would give
    // the background.
    EXPECT_EQ(f2.Picture3.BackColor(), Design.backcolor);
    EXPECT_EQ(f2.Picture3.Point(28, 28), Design.backcolor);
}

TEST_F(ApplyDesignTest, DefaultDesignLeavesTheIconAsItIs) {
    Form1& f = form1();
    const forms::Picture icon = f.Icon();
    ASSERT_EQ(icon.Width(), 32);
    int blue = 0;
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y) {
            // ASSERT ends the test at the first wrong pixel; EXPECT could report up to 32 * 32 =
            // 1024 of them.
            ASSERT_EQ(f.Picture2.Point(x, y), icon.pixel(x, y)) << x << "," << y;
            // Pure blue marks the figure, the part that takes the drawing colour in the tint test
            // below.
            blue += icon.pixel(x, y) == 0xFF0000;
        }
    EXPECT_GT(blue, 50) << "the icon has a figure to tint";
}

TEST_F(ApplyDesignTest, AnotherDesignTintsTheIconInExactlyTwoColours) {
    Form1& f = form1();
    const forms::Picture icon = f.Icon();
    Design = testsupport::DistinctDesign();
    // Twice: each tint starts again from the icon's own pixels.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // A tint that read the surface instead of the icon would turn this dot into the drawing
        // colour. In the second round it would also find the tinted colours of the first round
        // where the icon has its own.
        f.Picture2.PSet(3, 3, 0xFF0000);  // a blue dot not of the icon is not figure
        ApplyDesign();
        std::set<Long> colours;
        for (int x = 0; x < 32; ++x)
            for (int y = 0; y < 32; ++y) {
                const Long c = f.Picture2.Point(x, y);
                colours.insert(c);
                ASSERT_EQ(c, icon.pixel(x, y) == 0xFF0000 ? Design.drawcolor : Design.backcolor) << x << "," << y;
            }
        // The loop has already checked each pixel; the set adds that both colours really occur, so
        // neither figure nor ground is missing.
        EXPECT_EQ(colours, (std::set<Long>{Design.drawcolor, Design.backcolor}));
    }
}

TEST_F(ApplyDesignTest, SeparatorsEtchTheGapsAboveItemsThreeFiveAndSix) {
    Form3& f = form3();
    Design = testsupport::DistinctDesign();
    ApplyDesign();
    // Derived from the title's width, as the separators end short of it. A title 150 wide would
    // give 145: the line is checked up to 144 and the background at 146.
    const int right = int(f.PpTitle.Width()) - 5;
    // Each value is the dark upper row of a two-pixel groove with the light row directly below.
    // For 64 that means dark at 64, light at 65, and background at 63 and 66.
    for (int row : {64, 105, 131}) {
        SCOPED_TRACE(row);
        for (int x : {5, 40, right - 1}) {
            EXPECT_EQ(f.Point(x, row), Design.bordercolordark) << x;
            EXPECT_EQ(f.Point(x, row + 1), Design.bordercolorlight) << x;
        }
        EXPECT_EQ(f.Point(4, row), Design.backcolor) << "inset from the left";
        EXPECT_EQ(f.Point(right + 1, row), Design.backcolor) << "and short of the right";
        EXPECT_EQ(f.Point(40, row - 1), Design.backcolor);
        EXPECT_EQ(f.Point(40, row + 2), Design.backcolor);
    }
}

}  // namespace
