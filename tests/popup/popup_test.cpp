// The popup window: its items, the opening from the canvas, the unfolding
// pass by pass, hover, choosing, the blink and every way it closes.
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QPainter>
#include <QTest>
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
#include "tests/support/designs.h"
#include "tests/support/program_fixture.h"

namespace {

constexpr int kTopOfLastItem = 139;

class PopupTest : public testsupport::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        startProgram();
        form1().setVisible(true);
        Design = testsupport::DistinctDesign();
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
    ASSERT_EQ(heights.size(), 60u);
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

// --- the keyboard ---------------------------------------------------------

// The menu keys anywhere in the main window open the popup where a right
// release at the canvas's middle opens it, and the toolkit's own menu for a
// key box never shows.
TEST_F(PopupTest, TheMenuKeysOpenThePopupAtTheCanvasMiddle) {
    Form1& f = form1();
    Form3& p = form3();
    openAt(int(f.Picture1.Width() / 2), int(f.Picture1.Height() / 2));
    const forms::Single left = p.Left(), top = p.Top();
    p.HidePopup();

    const struct {
        forms::Control* focus;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } cases[] = {
        {&f.Text1(2), Qt::Key_F10, Qt::ShiftModifier},
        {&f.Text1(1), Qt::Key_Menu, Qt::NoModifier},
        {&f.Command1, Qt::Key_Menu, Qt::NoModifier},
        {&f.Command1, Qt::Key_F10, Qt::ShiftModifier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.key));
        c.focus->SetFocus();
        processEvents();
        QTest::keyClick(c.focus->widget(), c.key, c.mods);
        EXPECT_TRUE(p.Visible());
        EXPECT_EQ(int(PopupMode), 1);
        EXPECT_NEAR(p.Left(), left, 15);
        EXPECT_NEAR(p.Top(), top, 15);
        p.HidePopup();
    }
    // F10 alone, or the menu key with a modifier, is not the menu key.
    QTest::keyClick(f.Text1(1).widget(), Qt::Key_F10);
    QTest::keyClick(f.Text1(1).widget(), Qt::Key_Menu, Qt::ControlModifier);
    EXPECT_FALSE(p.Visible());

    QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(2, 2), f.Text1(1).widget()->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(f.Text1(1).widget(), &menu);
    processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// Down and Up move the highlight round the items as the pointer does;
// Return, Space or an item's access letter choose with the pointer's blink;
// Escape closes as losing the focus does, and a blink keeps its item.
TEST_F(PopupTest, KeysMoveTheHighlightChooseAndClose) {
    Form1& f = form1();
    Form3& p = form3();
    auto key = [&](Qt::Key k) { QTest::keyClick(p.widget(), k); };
    auto open = [&] {
        openAt(10, 10);
        for (int i = 0; i < 10; ++i) p.Timer1_Timer();
    };

    open();
    const struct {
        Qt::Key key;
        int highlighted;
    } moves[] = {{Qt::Key_Down, 0}, {Qt::Key_Down, 1}, {Qt::Key_Up, 0}, {Qt::Key_Up, 6}, {Qt::Key_Down, 0}};
    for (const auto& m : moves) {
        key(m.key);
        EXPECT_EQ(int(p.Highlighted), m.highlighted);
        expectSelected(m.highlighted);
        for (int i = 0; i <= 6; ++i)
            if (i != m.highlighted) expectPlain(i);
    }
    key(Qt::Key_Space);  // the highlighted item, delete
    EXPECT_EQ(int(p.Chosen), 0);
    key(Qt::Key_Down);  // the blink keeps its item
    EXPECT_EQ(int(p.Chosen), 0);
    EXPECT_EQ(int(p.Highlighted), 0);
    key(Qt::Key_Escape);
    expectClosed();
    for (int i = 0; i < 10; ++i) p.Timer1_Timer();
    EXPECT_TRUE(messages.empty()) << "closed before the command";

    // Return with nothing highlighted chooses nothing.
    open();
    key(Qt::Key_Return);
    EXPECT_EQ(int(p.Chosen), -1);
    // Down twice, Return: copy, after the seven blinks.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_EQ(int(p.Chosen), 1);
    EXPECT_EQ(int(PopupMode), 2);
    for (int tick = 1; tick <= 6; ++tick) p.Timer1_Timer();
    EXPECT_TRUE(messages.empty());
    p.Timer1_Timer();
    EXPECT_EQ(messages.size(), 1u);
    expectClosed();

    // Each access letter chooses its own item.
    const struct {
        Qt::Key letter;
        int item;
    } letters[] = {{Qt::Key_T, 0}, {Qt::Key_C, 1}, {Qt::Key_D, 2}, {Qt::Key_S, 3},
                   {Qt::Key_E, 4}, {Qt::Key_P, 5}, {Qt::Key_X, 6}};
    for (const auto& l : letters) {
        SCOPED_TRACE(l.item);
        open();
        key(l.letter);
        EXPECT_EQ(int(p.Chosen), l.item);
        EXPECT_EQ(int(p.Highlighted), l.item);
        p.HidePopup();
    }
    // The letter of delete, to the end: the canvas is cleared.
    f.Picture1.PSet(40, 20, Design.drawcolor);
    open();
    key(Qt::Key_D);
    for (int tick = 1; tick <= 7; ++tick) p.Timer1_Timer();
    EXPECT_EQ(f.Picture1.Point(40, 20), Design.backcolor);
    expectClosed();
}

}  // namespace
