// The popup window: its items, the opening from the canvas, the unfolding
// pass by pass, hover, choosing, the blink and every way it closes.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "app/module1.h"
#include "app/windows.h"
#include "design/apply_design.h"
#include "drawing/form1.h"
#include "popup/form3.h"
#include "tests/support/program_fixture.h"

namespace {

// Every colour distinct, the background not black, so that each check
// tells which colour a label really has.
DesignColours TestDesign() {
    DesignColours d;
    d.bordercolorlight = 0x8080FF;
    d.bordercolordark = 0x0000C0;
    d.backcolor = 0x303030;
    d.drawcolor = 0x00FFFF;
    d.ppfontcolor = 0x00C0C0;
    d.ppselcolor = 0xC00000;
    d.ppselfontcolor = 0x00FF00;
    d.pptitlebackcolor = 0x800080;
    d.pptitlefontcolor = 0xFFFFFF;
    return d;
}

constexpr int kTopOfLastItem = 139;

class PopupTest : public testsupport::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        startProgram();
        form1().setVisible(true);
        Design = TestDesign();
        ApplyDesign();
        // Let the main window's activation arrive now, not after the popup's.
        processEvents(20);
    }

    // A right-button release on the canvas, as the user opens the popup.
    void openAt(int x, int y) { release(form1().Picture1, x, y, 2); }

    static void expectPlain(int item) {
        SCOPED_TRACE(testing::Message() << "item " << item);
        EXPECT_EQ(form3().Label1(item).BackColor(), Design.backcolor);
        EXPECT_EQ(form3().Label1(item).ForeColor(), Design.ppfontcolor);
    }
    static void expectSelected(int item) {
        SCOPED_TRACE(testing::Message() << "item " << item);
        EXPECT_EQ(form3().Label1(item).BackColor(), Design.ppselcolor);
        EXPECT_EQ(form3().Label1(item).ForeColor(), Design.ppselfontcolor);
    }
    static void expectClosed() {
        Form3& p = form3();
        EXPECT_FALSE(p.Visible());
        EXPECT_EQ(int(PopupMode), 0);
        EXPECT_EQ(int(p.Chosen), -1);
        EXPECT_EQ(int(p.Highlighted), -1);
        EXPECT_EQ(int(p.BlinkCount), 0);
        for (int i = 0; i <= 6; ++i) expectPlain(i);
    }
    static int fullWidth() { return int(form3().PpTitle.Width()) + 6; }
};

TEST_F(PopupTest, LoadBuildsTheTitleAndSevenItemsUnderIt) {
    Form3& p = form3();
    EXPECT_EQ(p.PpTitle.Caption(), QStringLiteral("Vireta  PopUp  1.10"));
    EXPECT_EQ(p.PpTitle.Left(), 0);
    EXPECT_EQ(p.PpTitle.Top(), 0);
    EXPECT_LE(p.PpTitle.Height(), 16) << "the title stays above the first item";
    const struct {
        const char16_t* caption;
        int top;
    } items[] = {
        {u"  切り取り(&T)", 16},
        {u"  コピー(&C)", 31},
        {u"  削除(&D)", 46},
        {u"  描画開始(&S)", 72},
        {u"  描画終了(&E)", 87},
        {u"  配色(&P)", 113},
        {u"  Viretaの終了(&X)", kTopOfLastItem},
    };
    for (int i = 0; i <= 6; ++i) {
        SCOPED_TRACE(testing::Message() << "item " << i);
        forms::Label& item = p.Label1(i);
        EXPECT_EQ(item.Caption(), QString::fromUtf16(items[i].caption));
        EXPECT_EQ(item.Top(), items[i].top);
        EXPECT_EQ(item.Left(), 0);
        EXPECT_EQ(item.Width(), p.PpTitle.Width());
        EXPECT_EQ(item.Height(), 11);
        EXPECT_TRUE(item.Visible());
        EXPECT_FALSE(item.AutoSize());
    }
    EXPECT_EQ(int(p.Highlighted), -1);
    EXPECT_EQ(int(p.Chosen), -1);
    EXPECT_EQ(int(p.BlinkCount), 0);
    EXPECT_FALSE(p.Visible());
    EXPECT_FALSE(p.Timer1.Enabled());
}

// What the item draws: the caption's access letter underlined, nothing of
// the "&", and all of it inside the item's 11 pixels.
TEST_F(PopupTest, ItemsShowTheirAccessLetterUnderlinedWithinElevenPixels) {
    forms::Label& item = form3().Label1(1);
    auto render = [&](const QString& caption) {
        item.setCaption(caption);
        QWidget* w = item.widget();
        QImage image(w->width(), w->height() + 6, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        w->render(&image);
        return image;
    };
    const QImage marked = render(QStringLiteral("  コピー(&C)"));
    const QImage plain = render(QStringLiteral("  コピー(C)"));
    const QRgb text = qRgb(0xC0, 0xC0, 0x00);  // ppfontcolor 0x00C0C0 as RGB
    std::vector<std::pair<int, int>> underline;
    int lowestText = -1;
    for (int y = 0; y < marked.height(); ++y) {
        for (int x = 0; x < marked.width(); ++x) {
            if (marked.pixel(x, y) == text) lowestText = std::max(lowestText, y);
            if (marked.pixel(x, y) != plain.pixel(x, y)) underline.emplace_back(x, y);
        }
    }
    ASSERT_FALSE(underline.empty()) << "the marked caption draws an underline the plain one does not";
    const int row = underline.front().second;
    for (auto [x, y] : underline) EXPECT_EQ(y, row) << "only the underline differs, at x " << x;
    EXPECT_GE(underline.size(), 3u);
    EXPECT_LT(lowestText, 11) << "text and underline fit the item";
    EXPECT_GE(row, 8) << "the underline lies below the letters";
}

TEST_F(PopupTest, RightReleaseOnTheCanvasOpensThePopupWithItsCornerAtThePointer) {
    Form1& f = form1();
    const forms::Window::Frame frame = f.frame();
    for (auto [x, y] : {std::pair{0, 0}, std::pair{37, 21}}) {
        SCOPED_TRACE(testing::Message() << "at " << x << ", " << y);
        openAt(x, y);
        Form3& p = form3();
        EXPECT_TRUE(p.Visible());
        EXPECT_EQ(p.Left(), (f.Picture1.Left() + x + frame.left) * 15 + f.Left());
        EXPECT_EQ(p.Top(), (f.Picture1.Top() + y + frame.top) * 15 + f.Top());
        // One twip is the smallest window there is: one pixel.
        EXPECT_EQ(p.Width(), 15);
        EXPECT_EQ(p.Height(), 15);
        EXPECT_EQ(int(PopupMode), 1);
        EXPECT_TRUE(p.Timer1.Enabled());
        EXPECT_EQ(p.Timer1.Interval(), 1);
        p.HidePopup();
    }
}

TEST_F(PopupTest, OtherButtonsOnTheCanvasLeaveThePopupClosed) {
    for (int button : {1, 4}) {
        SCOPED_TRACE(testing::Message() << "button " << button);
        release(form1().Picture1, 10, 10, button);
        EXPECT_FALSE(form3().Visible());
        EXPECT_EQ(int(PopupMode), 0);
        EXPECT_FALSE(form3().Timer1.Enabled());
    }
}

// Every size the window takes, in pixels, as each pass of each tick makes it.
TEST_F(PopupTest, UnfoldsWidthFirstThenHeightOnePixelAPassThirtyPassesATick) {
    Form3& p = form3();
    std::vector<std::pair<int, int>> sizes;
    p.Resize = [&] { sizes.emplace_back(int(p.Width()) / 15, int(p.Height()) / 15); };
    openAt(20, 20);
    const int width = fullWidth();
    const int height = kTopOfLastItem + 21;
    ASSERT_EQ(height, 160);
    sizes.clear();

    std::vector<size_t> afterTick;
    while (PopupMode == 1 && afterTick.size() < 100) {
        p.Timer1_Timer();
        afterTick.push_back(sizes.size());
    }
    ASSERT_EQ(int(PopupMode), 0);

    std::vector<std::pair<int, int>> expected;
    for (int w = 2; w <= width; ++w) expected.emplace_back(w, 1);
    for (int h = 2; h <= height; ++h) expected.emplace_back(width, h);
    // A height equal to the target grows once more and is set back; so does
    // every pass left in that tick.
    const size_t growing = expected.size();
    const size_t stoppingPasses = 30 - growing % 30;
    for (size_t i = 0; i < stoppingPasses; ++i) {
        expected.emplace_back(width, height + 1);
        expected.emplace_back(width, height);
    }
    EXPECT_EQ(sizes, expected);
    EXPECT_EQ(afterTick.size(), growing / 30 + 1);
    for (size_t t = 0; t + 1 < afterTick.size(); ++t)
        EXPECT_EQ(afterTick[t], 30 * (t + 1)) << "tick " << t + 1 << " grows 30 pixels";

    EXPECT_EQ(p.Width(), width * 15);
    EXPECT_EQ(p.Height(), 2400);
    EXPECT_FALSE(p.Timer1.Enabled());
    p.Timer1_Timer();  // idle
    EXPECT_EQ(p.Height(), 2400);
}

// A window manager answers the resizes late: the platform reports sizes the
// popup has long grown past. They must not set the unfolding back.
TEST_F(PopupTest, LateReportsOfOlderSizesDoNotSetTheUnfoldingBack) {
    openAt(5, 5);
    Form3& p = form3();
    p.Timer1_Timer();
    ASSERT_EQ(p.Width(), 31 * 15);
    p.widget()->resize(6, 1);  // the report of the fifth pass arrives now
    EXPECT_EQ(p.Width(), 31 * 15);
    p.Timer1_Timer();
    EXPECT_EQ(p.Width(), 61 * 15);
    EXPECT_EQ(p.widget()->width(), 61);
    while (PopupMode == 1) {
        p.widget()->resize(p.widget()->width() - 3, p.widget()->height());
        p.Timer1_Timer();
    }
    EXPECT_EQ(p.widget()->size(), QSize(fullWidth(), 160));
}

// The stop comes only once the height has passed its target: a tick that
// ends exactly at the target leaves the popup unfolding, and the next one
// grows it once more and sets it back.
TEST_F(PopupTest, AHeightReachingItsTargetAtTheEndOfATickGrowsOnceMore) {
    openAt(5, 5);
    Form3& p = form3();
    p.setWidth(fullWidth() * 15);
    p.setHeight((160 - 30) * 15);
    p.Timer1_Timer();
    EXPECT_EQ(p.Height(), 2400);
    EXPECT_EQ(int(PopupMode), 1);
    EXPECT_TRUE(p.Timer1.Enabled());
    std::vector<int> heights;
    p.Resize = [&] { heights.push_back(int(p.Height()) / 15); };
    p.Timer1_Timer();
    EXPECT_EQ(heights.size(), 60u);
    EXPECT_EQ(heights.front(), 161);
    EXPECT_EQ(heights.back(), 160);
    EXPECT_EQ(int(PopupMode), 0);
    EXPECT_FALSE(p.Timer1.Enabled());
}

TEST_F(PopupTest, AWidthBeyondTheTargetIsSetBackAtOnce) {
    openAt(5, 5);
    Form3& p = form3();
    p.setWidth((fullWidth() + 40) * 15);
    p.Timer1_Timer();
    EXPECT_EQ(p.Width(), fullWidth() * 15);
    EXPECT_EQ(p.Height(), 30 * 15) << "the other 29 passes grow the height";
}

TEST_F(PopupTest, TheRealTimerUnfoldsTheWholePopupAndShowsItsSeparators) {
    openAt(30, 10);
    Form3& p = form3();
    processEvents(300);
    EXPECT_EQ(p.Width(), fullWidth() * 15);
    EXPECT_EQ(p.Height(), 2400);
    EXPECT_EQ(int(PopupMode), 0);
    EXPECT_FALSE(p.Timer1.Enabled());

    // The separators were drawn at start, on the closed window; the screen
    // shows them once it has unfolded.
    const QImage shown = p.widget()->grab().toImage();
    ASSERT_EQ(shown.width(), fullWidth());
    ASSERT_EQ(shown.height(), 160);
    auto rgb = [](forms::Long c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
    for (int row : {64, 105, 131}) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        EXPECT_EQ(shown.pixel(5, row), rgb(Design.bordercolordark));
        EXPECT_EQ(shown.pixel(5, row + 1), rgb(Design.bordercolorlight));
        EXPECT_EQ(shown.pixel(4, row), rgb(Design.backcolor));
        EXPECT_EQ(shown.pixel(5, row - 1), rgb(Design.backcolor));
    }
}

TEST_F(PopupTest, HoverMovesTheHighlightAndKeepsTheLastOne) {
    openAt(10, 10);
    Form3& p = form3();
    move(p.Label1(0), 20, 5);
    expectSelected(0);
    EXPECT_EQ(int(p.Highlighted), 0);
    move(p.Label1(3), 20, 5);
    expectPlain(0);
    expectSelected(3);
    move(p.PpTitle, 10, 5);  // the title has no handler
    move(p.Label1(3), 25, 6);
    expectSelected(3);
    EXPECT_EQ(int(p.Highlighted), 3);

    // Hovering the highlighted item again paints nothing: a colour it got
    // meanwhile stays.
    p.Label1(3).setBackColor(0x123456);
    move(p.Label1(3), 30, 5);
    EXPECT_EQ(p.Label1(3).BackColor(), 0x123456);
    for (int i : {1, 2, 4, 5, 6}) expectPlain(i);
}

TEST_F(PopupTest, AClickChoosesAnItemOnceAndStopsTheUnfolding) {
    openAt(10, 10);
    Form3& p = form3();
    p.Timer1_Timer();
    const forms::Single width = p.Width(), height = p.Height();
    click(p.Label1(2), 20, 5);
    EXPECT_EQ(int(p.Chosen), 2);
    EXPECT_EQ(int(PopupMode), 2);
    EXPECT_EQ(p.Timer1.Interval(), 100);
    EXPECT_TRUE(p.Timer1.Enabled());

    p.Timer1_Timer();
    EXPECT_EQ(int(p.BlinkCount), 1);
    for (int other : {5, 2}) {
        click(p.Label1(other), 20, 5);  // ignored while item 2 blinks
        EXPECT_EQ(int(p.Chosen), 2);
        EXPECT_EQ(int(p.BlinkCount), 1);
    }
    EXPECT_EQ(p.Width(), width) << "the unfolding stopped where it was";
    EXPECT_EQ(p.Height(), height);
    expectSelected(2);
    expectPlain(5);
}

TEST_F(PopupTest, TheChosenItemBlinksSevenTicksBlackOnTheEvenOnesThenItsCommandRuns) {
    Form1& f = form1();
    f.Picture1.PSet(40, 20, Design.drawcolor);
    openAt(10, 10);
    Form3& p = form3();
    for (int i = 0; i < 10; ++i) p.Timer1_Timer();
    move(p.Label1(0), 10, 5);
    click(p.Label1(2), 10, 5);  // delete
    for (int tick = 1; tick <= 6; ++tick) {
        SCOPED_TRACE(testing::Message() << "tick " << tick);
        p.Timer1_Timer();
        EXPECT_EQ(int(p.BlinkCount), tick);
        const bool lit = tick % 2 == 1;
        EXPECT_EQ(p.Label1(2).BackColor(), lit ? Design.ppselcolor : 0);
        EXPECT_EQ(p.Label1(2).ForeColor(), lit ? Design.ppselfontcolor : Design.ppfontcolor);
        expectSelected(0);  // the hover is left alone
        EXPECT_TRUE(p.Visible());
        EXPECT_EQ(f.Picture1.Point(40, 20), Design.drawcolor) << "no command yet";
    }
    p.Timer1_Timer();
    EXPECT_EQ(f.Picture1.Point(40, 20), Design.backcolor) << "the canvas was deleted";
    EXPECT_FALSE(p.Timer1.Enabled());
    expectClosed();
}

TEST_F(PopupTest, LosingTheFocusWhileBlinkingClosesWithoutTheCommand) {
    Form1& f = form1();
    f.Picture1.PSet(40, 20, Design.drawcolor);
    openAt(10, 10);
    Form3& p = form3();
    processEvents(50);
    ASSERT_EQ(QApplication::activeWindow(), p.widget()) << "the popup takes the focus as it opens";
    click(p.Label1(2), 10, 5);
    p.Timer1_Timer();
    p.Timer1_Timer();

    f.SetFocus();  // the user clicks the main window
    processEvents(50);
    expectClosed();
    EXPECT_TRUE(p.Timer1.Enabled()) << "the timer ticks on, idly";
    for (int i = 0; i < 10; ++i) p.Timer1_Timer();
    EXPECT_EQ(f.Picture1.Point(40, 20), Design.drawcolor);
    expectClosed();

    // The next opening starts afresh.
    openAt(50, 15);
    EXPECT_EQ(p.Width(), 15);
    EXPECT_EQ(int(PopupMode), 1);
    EXPECT_EQ(p.Timer1.Interval(), 1);
    for (int i = 0; i < 10; ++i) p.Timer1_Timer();
    EXPECT_EQ(p.Height(), 2400);
    click(p.Label1(4), 10, 5);
    EXPECT_EQ(int(p.Chosen), 4);
}

TEST_F(PopupTest, TheWindowManagersCloseWhileBlinkingClosesWithoutTheCommand) {
    Form1& f = form1();
    f.Picture1.PSet(40, 20, Design.drawcolor);
    openAt(10, 10);
    Form3& p = form3();
    processEvents(50);
    click(p.Label1(2), 10, 5);
    p.Timer1_Timer();
    p.widget()->close();
    expectClosed();
    for (int i = 0; i < 10; ++i) p.Timer1_Timer();
    EXPECT_EQ(f.Picture1.Point(40, 20), Design.drawcolor) << "the delete item's command did not run";
    EXPECT_TRUE(f.isLoaded());
}

TEST_F(PopupTest, ClosingWhileUnfoldingLeavesTheTimerTickingIdly) {
    openAt(10, 10);
    Form3& p = form3();
    p.Timer1_Timer();
    move(p.Label1(1), 10, 5);
    p.HidePopup();
    p.HidePopup();  // again: harmless
    expectClosed();
    const forms::Single width = p.Width(), height = p.Height();
    EXPECT_TRUE(p.Timer1.Enabled());
    p.Timer1_Timer();
    EXPECT_EQ(p.Width(), width);
    EXPECT_EQ(p.Height(), height);
}

}  // namespace
