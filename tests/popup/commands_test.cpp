// The popup's commands, each chosen as the user chooses it: a right-click on
// the canvas, a click on the item, the blink's seven ticks.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <cmath>

#include "app/form2.h"
#include "app/forms/event.h"
#include "app/module1.h"
#include "app/windows.h"
#include "design/apply_design.h"
#include "design/bevel.h"
#include "drawing/drawing.h"
#include "drawing/form1.h"
#include "popup/form3.h"
#include "tests/support/program_fixture.h"

namespace {

// The values index Form3's Label1 directly, so they must keep the order of the popup's items from
// top to bottom: Start is 3 and Exit, the last, is 6.
enum Item { Cut = 0, Copy, Delete, Start, End, Scheme, Exit };

const QString kCopied = QStringLiteral("Vireta をｺﾋﾟｰしました。");

// SetUp leaves the program past its splash, with known colours, an empty canvas and known
// clipboard text. After that the tests step the timers by calling Timer1_Timer themselves, so the
// number of ticks is exact and does not depend on the clock.
class CommandTest : public testsupport::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        startProgram();
        click(form2().Image1, 10, 10);  // past the splash
        Design = DefaultDesign();
        Design.backcolor = 0x202020;
        Design.drawcolor = 0x00FFFF;
        ApplyDesign();
        processEvents(20);
        // Whether the popup was still open when a message showed.
        forms::testing::seams().messageBox = [this](const forms::testing::MessageRecord& m) {
            // Both vectors grow together: entry i of one belongs to entry i of the other, so a
            // test that clears one between rounds has to clear both.
            messages.push_back(m);
            popupOpenAtMessage.push_back(form3().Visible());
        };
        // Cut and copy would replace this text with an image, so a test that still finds it knows
        // the clipboard was left alone.
        QGuiApplication::clipboard()->setText(QStringLiteral("held before"));
    }

    // Opens the popup, lets it unfold, clicks the item and blinks it to
    // the end, where the command runs.
    void choose(int item) {
        // The ASSERTs below return from choose only. The calling test records the failure but runs
        // on, so its later checks may fail as well.
        Form3& p = form3();
        release(form1().Picture1, 20, 15, 2);
        while (PopupMode == 1) p.Timer1_Timer();
        ASSERT_TRUE(p.Visible());
        click(p.Label1(item), 10, 5);
        ASSERT_EQ(int(PopupMode), 2);
        // Six ticks only blink the item and the seventh runs the command before it returns, so the
        // caller can check the outcome without waiting for events.
        for (int tick = 0; tick < 7; ++tick) p.Timer1_Timer();
    }

    // Leaves two colours on the canvas: a line in the drawing colour and, off that line, a red
    // dot, since the low byte of a colour holds red.
    static void draw() {
        Form1& f = form1();
        f.Picture1.Line(10, 10, 60, 30, Design.drawcolor);
        f.Picture1.PSet(5, 25, 0x0000FF);
    }
    // QImage's == is false for images of different formats, so every image compared here is first
    // brought to RGB32.
    static QImage canvas() { return form1().Picture1.Image().image().convertToFormat(QImage::Format_RGB32); }
    // What DrawBevel paints on a surface like this one, painted on a fresh
    // one of the same size and colours.
    static QImage bevelled(const forms::PictureBox& like, BevelLook look, const QString& caption) {
        forms::PictureBox scratch(form1());
        scratch.setWidth(like.Width());
        scratch.setHeight(like.Height());
        scratch.setBackColor(like.BackColor());
        scratch.setForeColor(like.ForeColor());
        DrawBevel(scratch, look, caption, form1().LWidth);
        return scratch.Image().image().convertToFormat(QImage::Format_RGB32);
    }
    // The canvas as a clear leaves it: the background inside a sunken frame.
    static QImage emptyCanvas() { return bevelled(form1().Picture1, BevelLook::Sunken, QString()); }
    static QImage clipboardImage() {
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        // Without an image the result is a null QImage, which equals no canvas, so the comparison
        // in the test fails instead of converting missing data.
        if (!mime || !mime->hasImage()) return {};
        return qvariant_cast<QImage>(mime->imageData()).convertToFormat(QImage::Format_RGB32);
    }
    static QString clipboardText() { return QGuiApplication::clipboard()->text(); }

    static void typeKeys(const char* k1, const char* k2, const char* k3, const char* k4) {
        const char* keys[] = {k1, k2, k3, k4};
        // The key boxes count from 1 and the array from 0: keys[0] goes to Text1(1), keys[3] to
        // Text1(4).
        for (int i = 1; i <= 4; ++i) form1().Text1(i).setText(QString::fromLatin1(keys[i - 1]));
    }
    // The button as its press leaves it, so that a repaint shows.
    static void pressButtonLook() { DrawBevel(form1().Command1, BevelLook::Pressed, ButtonCaption, form1().LWidth); }
    static QImage button() { return form1().Command1.Image().image().convertToFormat(QImage::Format_RGB32); }
    static QImage raisedButton(const QString& caption) {
        return bevelled(form1().Command1, BevelLook::Raised, caption);
    }

    // Covers the state as well as the window: a leftover Chosen, mode or highlight colour would
    // show up at the next opening.
    static void expectPopupClosed() {
        Form3& p = form3();
        EXPECT_FALSE(p.Visible());
        EXPECT_EQ(int(PopupMode), 0);
        EXPECT_EQ(int(p.Chosen), -1);
        EXPECT_FALSE(p.Timer1.Enabled());
        for (int i = 0; i <= 6; ++i) EXPECT_EQ(p.Label1(i).BackColor(), Design.backcolor) << "item " << i;
    }

    std::vector<bool> popupOpenAtMessage;
};

TEST_F(CommandTest, CutAndCopyPutTheCanvasOnTheClipboardAndSaySo) {
    // Both commands also run on an empty canvas, where they must still fill the clipboard and show
    // the message.
    const struct {
        Item item;
        bool drawn;
    } cases[] = {{Cut, true}, {Copy, true}, {Cut, false}, {Copy, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.item == Cut ? "cut" : "copy") << (c.drawn ? " a drawing" : " nothing"));
        // Needed in each round, because a copy leaves the last round's drawing in place.
        ApplyDesign();  // an empty canvas
        if (c.drawn) draw();
        const QImage before = canvas();
        const QImage empty = emptyCanvas();
        // Guards the later checks: if the drawing did not show, a cut that cleared nothing would
        // pass unnoticed.
        ASSERT_EQ(c.drawn, before != empty);
        messages.clear();
        popupOpenAtMessage.clear();

        choose(c.item);
        EXPECT_EQ(clipboardImage(), before) << "the whole canvas, pixel for pixel";
        EXPECT_EQ(canvas(), c.item == Cut ? empty : before);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, kCopied);
        EXPECT_EQ(messages[0].icon, forms::MsgIcon::Information);
        EXPECT_EQ(messages[0].title, form1().Caption());
        EXPECT_EQ(popupOpenAtMessage, std::vector<bool>{false}) << "the popup is gone before the message";
        expectPopupClosed();
    }
}

TEST_F(CommandTest, AFailingClipboardClosesSilentlyAndTheCutKeepsTheCanvas) {
    // With this seam returning true the clipboard write fails, so the cut must not reach its
    // clearing step.
    forms::testing::seams().clipboardFails = [] { return true; };
    for (Item item : {Cut, Copy}) {
        SCOPED_TRACE(item == Cut ? "cut" : "copy");
        draw();
        const QImage before = canvas();
        choose(item);
        EXPECT_EQ(canvas(), before);
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(clipboardText(), QStringLiteral("held before"));
        expectPopupClosed();
    }
}

TEST_F(CommandTest, DeleteClearsTheCanvasAndLeavesTheClipboardAlone) {
    draw();
    // The expected image is painted on a scratch box, so taking it here does not disturb the
    // drawing that the command is to clear.
    const QImage empty = emptyCanvas();
    choose(Delete);
    EXPECT_EQ(canvas(), empty);
    EXPECT_EQ(clipboardText(), QStringLiteral("held before"));
    EXPECT_TRUE(messages.empty());
    expectPopupClosed();
}

TEST_F(CommandTest, DeleteWhileDrawingLetsTheDrawingGoOnOnTheClearedCanvas) {
    Form1& f = form1();
    typeKeys("5", "7", "20", "10");
    StartDrawing();
    for (int i = 0; i < 50; ++i) f.Timer1_Timer();
    const QImage empty = emptyCanvas();
    // The fifty ticks must have left something to clear, or the check after the delete would prove
    // nothing.
    ASSERT_NE(canvas(), empty);
    choose(Delete);
    EXPECT_EQ(canvas(), empty);
    EXPECT_TRUE(f.Timer1.Enabled());
    // One more tick on the cleared canvas must paint at the pen's position, which shows that the
    // run kept its state and its timer.
    f.Timer1_Timer();
    EXPECT_EQ(f.Picture1.Point(f.PenX, f.PenY), Design.drawcolor);
}

TEST_F(CommandTest, StartAndEndDrawingFromThePopupRepaintTheButton) {
    Form1& f = form1();
    typeKeys("5", "7", "20", "10");
    // The pressed look differs from the raised one whatever the caption, so only a real repaint
    // can match raisedButton below.
    pressButtonLook();
    choose(Start);
    EXPECT_TRUE(f.Timer1.Enabled());
    EXPECT_EQ(ButtonCaption, QStringLiteral("Stop"));
    EXPECT_EQ(button(), raisedButton(QStringLiteral("Stop")));
    EXPECT_FALSE(f.Text1(1).Visible()) << "key entry hidden while drawing";
    expectPopupClosed();

    pressButtonLook();
    choose(End);
    EXPECT_FALSE(f.Timer1.Enabled());
    EXPECT_EQ(ButtonCaption, QStringLiteral("Start"));
    EXPECT_EQ(button(), raisedButton(QStringLiteral("Start")));
    EXPECT_TRUE(f.Text1(1).Visible());
    expectPopupClosed();
}

TEST_F(CommandTest, StartWhileDrawingAndEndWhileNotOnlyClose) {
    Form1& f = form1();
    // End while nothing is drawn.
    pressButtonLook();
    // Taken after the pressed look is drawn. Equality later means that the button was not painted
    // at all, not merely that its caption stayed the same.
    QImage pressed = button();
    choose(End);
    EXPECT_EQ(ButtonCaption, QStringLiteral("Start"));
    EXPECT_EQ(button(), pressed) << "not repainted";
    expectPopupClosed();

    // Start while drawing.
    typeKeys("5", "7", "20", "10");
    StartDrawing();
    for (int i = 0; i < 20; ++i) f.Timer1_Timer();
    const QImage drawing = canvas();
    pressButtonLook();
    pressed = button();
    choose(Start);
    EXPECT_TRUE(f.Timer1.Enabled());
    EXPECT_EQ(canvas(), drawing) << "no restart, no clear";
    EXPECT_EQ(button(), pressed);
    expectPopupClosed();
}

TEST_F(CommandTest, AStartWithABadKeyClosesSilentlyWithoutRepaint) {
    Form1& f = form1();
    // The keys are read in order: 12 is stored in Key1, then "x" stops the start before any
    // drawing begins.
    typeKeys("12", "x", "20", "10");
    pressButtonLook();
    const QImage pressed = button();
    choose(Start);
    EXPECT_FALSE(f.Timer1.Enabled());
    EXPECT_EQ(ButtonCaption, QStringLiteral("Start"));
    EXPECT_EQ(int(KeySet.Key1), 12) << "what was read before the failure stays";
    EXPECT_EQ(button(), pressed);
    EXPECT_TRUE(messages.empty());
    expectPopupClosed();
}

TEST_F(CommandTest, ColourSchemeOpensTheEditorCentredOnTheMainWindowWithoutRedrawing) {
    Form1& f1 = form1();
    Form2& f2 = form2();
    // The splash has to be showing beforehand, or finding Image1 hidden afterwards would not prove
    // that the command switched the form over.
    ASSERT_TRUE(f2.Image1.Visible()) << "Form2 last showed the splash";
    f1.setLeft(3000);
    f1.setTop(2010);
    // These two dots are markers: a redraw of either box would paint over them.
    f2.Picture1.PSet(20, 20, 0x00FF00);
    f2.Picture3.PSet(5, 5, 0x0000FF);

    choose(Scheme);
    EXPECT_TRUE(f2.Visible());
    EXPECT_EQ(f2.Width(), 2850);
    EXPECT_EQ(f2.Height(), 1620);
    EXPECT_FALSE(f2.Image1.Visible());
    EXPECT_TRUE(f2.Picture1.Visible());
    EXPECT_TRUE(f2.Picture2.Visible());
    EXPECT_TRUE(f2.Picture3.Visible());
    // Windows sit on whole pixels of 15 twips, so a computed place is rounded to the nearest one:
    // 3010 / 15 is about 200.67, which becomes 201 and gives 3015.
    auto pixelsOf = [](double twips) { return std::nearbyint(twips / 15) * 15; };
    // The middle of the main window less half the editor's width, 1425 twips, gives the left edge;
    // the top follows in the same way from 810.
    EXPECT_EQ(f2.Left(), pixelsOf(f1.Left() + f1.Width() / 2 - 2850.0 / 2));
    EXPECT_EQ(f2.Top(), pixelsOf(f1.Top() + f1.Height() / 2 - 1620.0 / 2));
    EXPECT_EQ(f2.Picture1.Point(20, 20), 0x00FF00) << "the palette is not redrawn";
    EXPECT_EQ(f2.Picture3.Point(5, 5), 0x0000FF);
    expectPopupClosed();
}

TEST_F(CommandTest, ExitEndsAtOnceWithoutClosingOrSaving) {
    const QByteArray settings = dir.read(QStringLiteral("settings.ini"));
    ASSERT_FALSE(settings.isEmpty());
    form1().setLeft(1530);  // a place that saving would write
    Form3& p = form3();
    // The steps of choose are repeated here because its loop would run the seventh tick itself,
    // and the EndSignal would escape before it could be expected.
    release(form1().Picture1, 20, 15, 2);
    while (PopupMode == 1) p.Timer1_Timer();
    click(p.Label1(Exit), 10, 5);
    for (int tick = 0; tick < 6; ++tick) p.Timer1_Timer();
    // The end arrives as an exception thrown out of the tick, so whatever would follow the
    // command, such as hiding the popup, is skipped.
    EXPECT_THROW(p.Timer1_Timer(), forms::EndSignal);
    EXPECT_EQ(endCalls, 1);
    EXPECT_TRUE(p.Visible()) << "nothing ran after the end";
    EXPECT_EQ(dir.read(QStringLiteral("settings.ini")), settings);
}

}  // namespace
