// The colour editor: the palette's grids, picking into the swatch, the blue
// slider, and giving the swatch's colour to the design.
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "app/form2.h"
#include "app/module1.h"
#include "app/windows.h"
#include "design/apply_design.h"
#include "design/palette.h"
#include "drawing/form1.h"
#include "tests/support/program_fixture.h"

namespace {

using forms::Long;

constexpr Long kSentinel = 0x123456;  // a colour nothing of the program paints

// 0, 32, ..., 224, then 256 clamped.
int level(int i) { return i == 8 ? 255 : 32 * i; }
Long rgb(int r, int g, int b) { return Long(r + 256 * g + 65536 * b); }

class EditorTest : public testsupport::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        startProgram();
        // What the popup's colour item does to the window's surfaces.
        Form2& f = form2();
        f.Image1.setVisible(false);
        f.Picture1.setVisible(true);
        f.Picture2.setVisible(true);
        f.Picture3.setVisible(true);
    }
    static Form2& editor() { return form2(); }
    // The centre of palette cell (column, row).
    static int cell(int index) { return 3 + 9 * index + 4; }
    // The swatch as picking leaves it: its colour, framed like the others.
    static void expectSwatch(Long colour) {
        forms::PictureBox& s = editor().Picture3;
        EXPECT_EQ(s.BackColor(), colour);
        EXPECT_EQ(s.Point(28, 28), colour);
        EXPECT_EQ(s.Point(0, 0), Design.bordercolordark);
        EXPECT_EQ(s.Point(56, 0), Design.bordercolorlight);
        EXPECT_EQ(s.Point(56, 56), Design.bordercolorlight);
    }
    // A swatch in a colour of its own with a dot on it, to see whether a
    // pick touched it at all.
    static void markSwatch() {
        forms::PictureBox& s = editor().Picture3;
        s.setBackColor(kSentinel);
        s.PSet(20, 20, 0x00FFFF);
    }
    static bool swatchUntouched() {
        forms::PictureBox& s = editor().Picture3;
        return s.BackColor() == kSentinel && s.Point(20, 20) == 0x00FFFF && s.Point(0, 0) == kSentinel;
    }
};

// --- the grids ------------------------------------------------------------

TEST_F(EditorTest, ColourGridSpansRedAndGreenAtTheGivenBlue) {
    forms::PictureBox& p = editor().Picture1;
    const struct { int column, row; } cells[] = {{0, 0}, {1, 0}, {8, 0}, {0, 8}, {8, 8}, {3, 5}};
    const struct { int passed, shown; } blues[] = {{0, 0}, {96, 96}, {256, 255}, {320, 255}};
    for (auto blue : blues) {
        SCOPED_TRACE(testing::Message() << "blue " << blue.passed);
        EXPECT_EQ(DrawColorPalette(p, blue.passed), blue.shown);
        for (auto c : cells) {
            SCOPED_TRACE(testing::Message() << "cell " << c.column << "," << c.row);
            const Long expected = rgb(level(c.column), level(c.row), blue.shown);
            const int left = 3 + 9 * c.column, top = 3 + 9 * c.row;
            EXPECT_EQ(p.Point(left, top), expected);
            EXPECT_EQ(p.Point(left + 8, top + 8), expected) << "the far corner is part of the cell";
            EXPECT_EQ(p.Point(left + 8, top), expected);
        }
        // The grid ends at 83: a margin of the background, then the frame.
        for (int edge : {1, 2, 84, 85}) {
            EXPECT_EQ(p.Point(edge, 40), Design.backcolor) << edge;
            EXPECT_EQ(p.Point(40, edge), Design.backcolor) << edge;
        }
        EXPECT_EQ(p.Point(0, 40), Design.bordercolordark);
        EXPECT_EQ(p.Point(86, 40), Design.bordercolorlight);
    }
}

TEST_F(EditorTest, GrayGridPaintsNineLevelsARowAndStopsByTheHeight) {
    forms::PictureBox& p = editor().Picture1;
    // 87 is the design height; a taller palette shows that the rows stop
    // by the height and not after nine.
    const struct { int height, rows; } cases[] = {{87, 9}, {120, 12}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height);
        p.setHeight(float(c.height));
        p.setBackColor(kSentinel);
        editor().DrawGrayPalette();
        for (int row = 0; row < c.rows; ++row)
            for (int column = 0; column < 9; ++column) {
                const int g = level(column);
                const int left = 3 + 9 * column, top = 3 + 9 * row;
                ASSERT_EQ(p.Point(left, top), rgb(g, g, g)) << column << "," << row;
                ASSERT_EQ(p.Point(left + 8, top + 8), rgb(g, g, g)) << column << "," << row;
            }
        EXPECT_EQ(p.Point(3, 3 + 9 * c.rows), kSentinel) << "no row after the last";
        EXPECT_EQ(p.Point(84, 3), kSentinel) << "no tenth column";
    }
}

TEST_F(EditorTest, GrayItemOfThePaletteMenuPaintsTheGrayGrid) {
    Form2& f = editor();
    chooseFromMenu = QStringLiteral("ｸﾞﾚｰｽｹｰﾙ(&G)");
    press(f.Picture1, cell(1), cell(0), 2);
    ASSERT_EQ(menusShown.size(), 1u);
    EXPECT_EQ(menusShown[0], QStringList{QStringLiteral("ｸﾞﾚｰｽｹｰﾙ(&G)")});
    EXPECT_EQ(f.Picture1.Point(cell(1), cell(0)), 0x202020);
    EXPECT_EQ(f.Picture1.Point(cell(8), cell(3)), 0xFFFFFF);
    EXPECT_EQ(f.Picture3.BackColor(), Design.backcolor) << "a right press picks nothing";

    // Dismissed, the menu changes nothing.
    press(f.Picture1, cell(1), cell(0), 2);
    EXPECT_EQ(menusShown.size(), 2u);
    EXPECT_EQ(f.Picture1.Point(cell(1), cell(0)), 0x202020);
}

// --- picking --------------------------------------------------------------

TEST_F(EditorTest, MovingWithTheLeftButtonAloneInsideTheFramePicks) {
    Form2& f = editor();
    // nullopt: nothing picked.
    const struct {
        int buttons, x, y;
        std::optional<Long> picked;
    } cases[] = {
        {1, cell(1), cell(0), 0x000020},
        {1, cell(0), cell(8), 0x00FF00},
        {1, 1, 1, Design.backcolor},           // the margin around the grid
        {1, 86, 40, Design.bordercolorlight},  // the frame's right column
        {1, 40, 86, Design.bordercolorlight},  // and its bottom row
        {1, 0, 40, std::nullopt},              // the left column and top row
        {1, 40, 0, std::nullopt},              // are outside the strict bounds
        {1, 87, 40, std::nullopt},
        {1, 40, 87, std::nullopt},
        {1, -3, 40, std::nullopt},
        {0, cell(1), cell(0), std::nullopt},
        {2, cell(1), cell(0), std::nullopt},
        {3, cell(1), cell(0), std::nullopt},  // left and right together
        {4, cell(1), cell(0), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "buttons " << c.buttons << " at " << c.x << "," << c.y);
        markSwatch();
        move(f.Picture1, c.x, c.y, c.buttons);
        if (c.picked)
            expectSwatch(*c.picked);
        else
            EXPECT_TRUE(swatchUntouched());
    }
}

TEST_F(EditorTest, PointerBetweenTheLastPixelAndTheEdgePicksNothing) {
    // Inside the strict bounds, but it rounds onto column or row 87, which
    // the palette does not have: no colour there, not white.
    Form2& f = editor();
    for (auto [x, y] : {std::pair{86.6f, 40.0f}, std::pair{40.0f, 86.6f}}) {
        markSwatch();
        f.Picture1_MouseMove(1, 0, x, y);
        EXPECT_TRUE(swatchUntouched()) << x << "," << y;
    }
}

TEST_F(EditorTest, PickingTheColourTheSwatchShowsLeavesItUntouched) {
    Form2& f = editor();
    move(f.Picture1, cell(3), cell(5), 1);
    expectSwatch(0x00A060);
    f.Picture3.PSet(20, 20, 0x00FFFF);
    move(f.Picture1, cell(3) + 3, cell(5) - 2, 1);  // another pixel of the same cell
    EXPECT_EQ(f.Picture3.Point(20, 20), 0x00FFFF) << "not repainted";
    move(f.Picture1, cell(4), cell(5), 1);
    expectSwatch(0x00A080);
    EXPECT_EQ(f.Picture3.Point(20, 20), 0x00A080);
}

TEST_F(EditorTest, PressPicksWithTheLeftButtonOnly) {
    Form2& f = editor();
    markSwatch();
    press(f.Picture1, cell(2), cell(2), 4);
    EXPECT_TRUE(swatchUntouched()) << "middle button";
    release(f.Picture1, cell(2), cell(2), 4);
    press(f.Picture1, cell(2), cell(2), 1);
    expectSwatch(0x004040);
    release(f.Picture1, cell(2), cell(2), 1);
    EXPECT_TRUE(menusShown.empty());
}

TEST_F(EditorTest, PaletteLosingTheFocusSetsTheFlag) {
    Form2& f = editor();
    f.setVisible(true);
    f.SetFocus();
    processEvents(20);  // the window is active before a control of it takes the focus
    f.Picture1.SetFocus();
    processEvents(20);
    EXPECT_FALSE(PaletteDeactivated);
    f.Picture3.SetFocus();
    processEvents(20);
    EXPECT_TRUE(PaletteDeactivated);
}

TEST_F(EditorTest, TheWindowManagersCloseHidesTheEditorAsLeavingItForTheCanvasDoes) {
    Form2& f = editor();
    f.setVisible(true);
    processEvents(20);
    const Long drawing = Design.drawcolor;
    f.widget()->close();
    EXPECT_FALSE(f.Visible());
    EXPECT_TRUE(PaletteDeactivated);
    EXPECT_TRUE(f.isLoaded());
    EXPECT_EQ(Design.drawcolor, drawing) << "closing assigns nothing";
}

// --- the blue slider ------------------------------------------------------

struct SlideCase {
    float y;
    int markerRow;
    int blueShown;
};

// The pointer row, the marker's row, the blue of the palette afterwards.
const SlideCase kSlides[] = {
    {-40, 1, 0},
    {0, 1, 0},
    {10, 1, 0},
    {10.6f, 1, 0},
    {11, 11, 32},
    {21, 11, 32},
    {21.5f, 22, 64},  // rounds to 22, halves to even
    {22.5f, 22, 64},  // and to 22 again
    {22, 22, 64},
    {33, 33, 96},
    {54, 44, 128},
    {65, 55, 160},
    {76, 66, 192},
    {87, 77, 224},
    {87.5f, 85, 255},
    {88, 85, 255},
    {98, 85, 255},
    {99, 85, 255},
    // Far below: the step stays at eight, so blue cannot leave 16 bits.
    {11264, 85, 255},
    {40000, 85, 255},
    {1.0e9f, 85, 255},
};

TEST_F(EditorTest, SliderSetsTheMarkerAndTheBlueOfTheGrid) {
    Form2& f = editor();
    forms::PictureBox& s = f.Picture2;
    EXPECT_EQ(int(f.SliderStep), 11);
    EXPECT_EQ(int(f.SliderMark), 2);
    int previous = 2;
    for (const SlideCase& c : kSlides) {
        SCOPED_TRACE(testing::Message() << "y " << c.y);
        ASSERT_NO_THROW(f.Picture2_MouseMove(1, 0, 8, c.y));
        EXPECT_EQ(int(f.SliderMark), c.markerRow);
        EXPECT_EQ(s.Point(1, c.markerRow), Design.drawcolor);
        EXPECT_EQ(s.Point(15, c.markerRow), Design.drawcolor);
        EXPECT_EQ(s.Point(16, c.markerRow), Design.bordercolorlight) << "the frame keeps its right column";
        if (previous != c.markerRow) {
            EXPECT_EQ(s.Point(1, previous), s.BackColor()) << "old marker erased";
            EXPECT_EQ(s.Point(15, previous), s.BackColor());
        }
        previous = c.markerRow;
        EXPECT_EQ(f.Picture1.Point(cell(0), cell(0)), rgb(0, 0, c.blueShown));
        EXPECT_EQ(f.Picture1.Point(cell(8), cell(8)), rgb(255, 255, c.blueShown));
    }
}

TEST_F(EditorTest, SliderFollowsTheRealPointer) {
    Form2& f = editor();
    forms::PictureBox& s = f.Picture2;
    // The first move erases row 2, where the marker is taken to be at load.
    s.Line(1, 2, 16, 2, kSentinel);
    move(s, 8, 50, 1);
    EXPECT_EQ(s.Point(5, 2), s.BackColor());
    EXPECT_EQ(int(f.SliderMark), 44);
    EXPECT_EQ(f.Picture1.Point(cell(0), cell(0)), rgb(0, 0, 128));
    // Dragged far past the bottom of the window.
    move(s, 8, 900, 1);
    EXPECT_EQ(int(f.SliderMark), 85);
    EXPECT_EQ(f.Picture1.Point(cell(0), cell(0)), rgb(0, 0, 255));
}

TEST_F(EditorTest, SliderIgnoresMovesWithoutTheLeftButtonAlone) {
    Form2& f = editor();
    forms::PictureBox& s = f.Picture2;
    move(s, 8, 50, 1);
    for (int buttons : {0, 2, 3, 4}) {
        SCOPED_TRACE(buttons);
        move(s, 8, 12, buttons);
        EXPECT_EQ(int(f.SliderMark), 44);
        EXPECT_EQ(s.Point(5, 44), Design.drawcolor);
        EXPECT_EQ(s.Point(5, 11), s.BackColor());
        EXPECT_EQ(f.Picture1.Point(cell(0), cell(0)), rgb(0, 0, 128));
    }
}

TEST_F(EditorTest, SliderPaintsTheColourGridOverTheGrayOne) {
    Form2& f = editor();
    f.DrawGrayPalette();
    EXPECT_EQ(f.Picture1.Point(cell(1), cell(4)), 0x202020);
    f.Picture2_MouseMove(1, 0, 8, 30);
    EXPECT_EQ(f.Picture1.Point(cell(1), cell(4)), rgb(32, 128, 64));
}

// --- assigning ------------------------------------------------------------

TEST_F(EditorTest, SwatchMenuGivesThePickedColourToTheDesignAndRepaintsAll) {
    Form2& f = editor();
    f.Picture2_MouseMove(1, 0, 8, 50);      // marker on row 44, blue 128
    move(f.Picture1, cell(0), cell(8), 1);  // pure green at blue 128
    expectSwatch(0x80FF00);
    const DesignColours before = Design;

    chooseFromMenu = QStringLiteral("描画色(&F)");
    click(f.Picture3, 20, 20);
    ASSERT_EQ(menusShown.size(), 1u);
    EXPECT_EQ(menusShown[0], (QStringList{
                                 QStringLiteral("描画色(&F)"),
                                 QStringLiteral("背景色(&B)"),
                                 QStringLiteral("影(明るい部分)(&L)"),
                                 QStringLiteral("影(暗い部分)(&D)"),
                                 QStringLiteral("ﾎﾟｯﾌﾟｱｯﾌﾟﾀｲﾄﾙの色(&T)"),
                                 QStringLiteral("ﾎﾟｯﾌﾟｱｯﾌﾟﾀｲﾄﾙの文字色(&I)"),
                                 QStringLiteral("ﾎﾟｯﾌﾟｱｯﾌﾟの文字色(&N)"),
                                 QStringLiteral("ﾎﾟｯﾌﾟｱｯﾌﾟ選択時の文字色(&O)"),
                                 QStringLiteral("ﾎﾟｯﾌﾟｱｯﾌﾟ選択時の背景色(&S)"),
                                 QStringLiteral("-"),
                                 QStringLiteral("ｷｬﾝｾﾙ(&C)"),
                             }));
    DesignColours expected = before;
    expected.drawcolor = 0x80FF00;
    EXPECT_EQ(Design, expected);

    // The whole design went out again.
    EXPECT_EQ(form1().Text1(1).ForeColor(), 0x80FF00);
    expectSwatch(Design.backcolor);
    EXPECT_EQ(f.Picture2.Point(5, 44), Design.backcolor) << "the marker is gone";
    EXPECT_EQ(int(f.SliderMark), 44) << "but its row is kept";
    EXPECT_EQ(f.Picture1.Point(cell(8), cell(8)), 0x00FFFF) << "the grid at blue 0";
}

TEST_F(EditorTest, EachEntryOfTheSwatchMenuSetsItsOwnColour) {
    Form2& f = editor();
    Long DesignColours::*const fields[9] = {
        &DesignColours::drawcolor,       &DesignColours::backcolor,        &DesignColours::bordercolorlight,
        &DesignColours::bordercolordark, &DesignColours::pptitlebackcolor, &DesignColours::pptitlefontcolor,
        &DesignColours::ppfontcolor,     &DesignColours::ppselfontcolor,   &DesignColours::ppselcolor,
    };
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        Design = DefaultDesign();
        const Long colour = 0x010203 * (i + 1);
        f.Picture3.setBackColor(colour);
        f.MReColor_Click(i);
        DesignColours expected = DefaultDesign();
        expected.*fields[i] = colour;
        EXPECT_EQ(Design, expected);
    }
}

TEST_F(EditorTest, AssigningTheSameSwatchTwiceGivesTheBackgroundTheSecondTime) {
    Form2& f = editor();
    move(f.Picture1, cell(0), cell(8), 1);
    chooseFromMenu = QStringLiteral("ﾎﾟｯﾌﾟｱｯﾌﾟの文字色(&N)");
    click(f.Picture3, 20, 20);
    EXPECT_EQ(Design.ppfontcolor, 0x00FF00);
    chooseFromMenu = QStringLiteral("描画色(&F)");
    click(f.Picture3, 20, 20);
    EXPECT_EQ(Design.drawcolor, Design.backcolor);
}

TEST_F(EditorTest, CancelSeparatorOrDismissChangeNothing) {
    Form2& f = editor();
    move(f.Picture1, cell(0), cell(8), 1);
    const DesignColours before = Design;
    for (const QString& choice : {QStringLiteral("ｷｬﾝｾﾙ(&C)"), QStringLiteral("-"), QString()}) {
        SCOPED_TRACE(choice.toStdString());
        chooseFromMenu = choice;
        click(f.Picture3, 20, 20);
        EXPECT_EQ(Design, before);
        expectSwatch(0x00FF00);
    }
    EXPECT_EQ(menusShown.size(), 3u);
}

TEST_F(EditorTest, NewBackgroundReachesTheEditorAndWhatPickingFindsThere) {
    Form2& f = editor();
    move(f.Picture1, cell(6), cell(2), 1);
    const Long picked = rgb(192, 64, 0);
    expectSwatch(picked);
    chooseFromMenu = QStringLiteral("背景色(&B)");
    click(f.Picture3, 20, 20);
    EXPECT_EQ(Design.backcolor, picked);
    EXPECT_EQ(f.BackColor(), picked);
    EXPECT_EQ(f.Picture1.Point(1, 1), picked) << "the grid's margin";
    // The swatch already shows the new background: the margin picks nothing
    // new, a cell does, and the margin then picks the background back.
    move(f.Picture1, cell(0), cell(0), 1);
    expectSwatch(0x000000);
    move(f.Picture1, 1, 1, 1);
    expectSwatch(picked);
}

// --- the keyboard -----------------------------------------------------------

// The arrows move a cursor over the palette that picks as the held pointer
// does, from the first cell, and stops at the edges; Return picks where it
// stands; the menu keys open the palette's menu.
TEST_F(EditorTest, ArrowsPickOverThePaletteAndStopAtItsEdges) {
    QWidget* palette = editor().Picture1.widget();
    EXPECT_EQ(palette->focusPolicy(), Qt::StrongFocus);
    const struct {
        Qt::Key key;
        int column, row;
    } steps[] = {{Qt::Key_Right, 1, 0}, {Qt::Key_Down, 1, 1}, {Qt::Key_Left, 0, 1},
                 {Qt::Key_Left, 0, 1},  {Qt::Key_Up, 0, 0},   {Qt::Key_Up, 0, 0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.column << "," << s.row);
        QTest::keyClick(palette, s.key);
        expectSwatch(rgb(level(s.column), level(s.row), 0));
    }
    for (int i = 0; i < 10; ++i) QTest::keyClick(palette, Qt::Key_Right);
    for (int i = 0; i < 10; ++i) QTest::keyClick(palette, Qt::Key_Down);
    expectSwatch(rgb(255, 255, 0));
    markSwatch();
    QTest::keyClick(palette, Qt::Key_Return);
    expectSwatch(rgb(255, 255, 0));

    EXPECT_TRUE(menusShown.empty());
    QTest::keyClick(palette, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(menusShown.size(), 1u);
    EXPECT_TRUE(menusShown[0].contains(editor().MDrGS.Caption()));
}

// Up, Down, the Page keys, Home and End step the slider as dragging does;
// assistive technology reads and sets the same blue level.
TEST_F(EditorTest, SliderStepsFromTheKeysAndTakesAValue) {
    Form2& f = editor();
    QWidget* slider = f.Picture2.widget();
    QAccessibleValueInterface* value = QAccessible::queryAccessibleInterface(slider)->valueInterface();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->maximumValue().toDouble(), 255);
    auto gridBlue = [&] { return (f.Picture1.Point(cell(0), cell(0)) >> 16) & 0xFF; };
    const struct {
        Qt::Key key;
        int step;
    } steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}, {Qt::Key_PageDown, 5}, {Qt::Key_End, 8},
                 {Qt::Key_Down, 8}, {Qt::Key_Home, 0}, {Qt::Key_Up, 0}, {Qt::Key_PageDown, 4}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        QTest::keyClick(slider, s.key);
        EXPECT_EQ(gridBlue(), level(s.step));
        EXPECT_EQ(value->currentValue().toDouble(), level(s.step));
    }
    // Set while the editor is on the screen; out of sight nothing can be.
    value->setCurrentValue(128);
    EXPECT_EQ(gridBlue(), level(4));
    f.setVisible(true);
    processEvents();
    value->setCurrentValue(64);
    EXPECT_EQ(gridBlue(), 64);
    EXPECT_EQ(f.SliderMark, 2 * int(f.SliderStep));
}

// The swatch opens its menu from Space, Return or the menu keys; Escape
// anywhere in the editor closes it as a click on the canvas does.
TEST_F(EditorTest, SwatchMenuAndEscapeFromTheKeys) {
    QWidget* swatch = editor().Picture3.widget();
    for (auto [key, mods] : {std::pair{Qt::Key_Space, Qt::NoModifier}, std::pair{Qt::Key_Return, Qt::NoModifier},
                             std::pair{Qt::Key_F10, Qt::ShiftModifier}, std::pair{Qt::Key_Menu, Qt::NoModifier}}) {
        SCOPED_TRACE(int(key));
        menusShown.clear();
        QTest::keyClick(swatch, key, mods);
        ASSERT_EQ(menusShown.size(), 1u);
        EXPECT_TRUE(menusShown[0].contains(editor().MCancel.Caption()));
    }

    form1().setVisible(true);
    editor().setVisible(true);
    editor().SetFocus();
    editor().Picture1.SetFocus();
    processEvents(50);
    ASSERT_EQ(QApplication::focusWidget(), editor().Picture1.widget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    processEvents(50);
    EXPECT_TRUE(PaletteDeactivated);
    EXPECT_FALSE(editor().Visible());
    EXPECT_EQ(QApplication::focusWidget(), form1().Picture1.widget());
}

}  // namespace
