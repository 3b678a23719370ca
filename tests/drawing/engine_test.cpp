// The drawing engine: the tick's geometry, StartDrawing's checks and partial
// updates, the Start/Stop button.
#include <gtest/gtest.h>

#include "app/module1.h"
#include "app/windows.h"
#include "drawing/drawing.h"
#include "drawing/form1.h"
#include "tests/support/program_fixture.h"

namespace {

// Drives the main window's drawing and reads back angles, pen, captions and canvas pixels. The
// tick tests fill KeySet by hand and call Timer1_Timer; the start tests put texts in the key
// boxes, which StartDrawing converts into KeySet before the timer goes on. The button tests reach
// the same start and stop through mouse events. KeySet, Design and ButtonCaption are shared
// globals, so a test has to set the inputs it relies on before it acts.
class EngineTest : public testsupport::ProgramTest {
protected:
    // Design is filled before Show, because the layout pass paints the canvas frame and the button
    // in its border colours. The canvas colour is set by hand, so that a cleared pixel equals
    // Design.backcolor.
    void SetUp() override {
        ProgramTest::SetUp();
        Design = DefaultDesign();
        CrLf = QStringLiteral("\r\n");
        form1().Show();  // loads and lays out the main window
        form1().Picture1.setBackColor(Design.backcolor);
    }
    // Leaves KeySet alone: the texts count only once StartDrawing reads them. Strings also let a
    // test pass what is no number.
    static void typeKeys(const QString& k1, const QString& k2, const QString& k3, const QString& k4) {
        form1().Text1(1).setText(k1);
        form1().Text1(2).setText(k2);
        form1().Text1(3).setText(k3);
        form1().Text1(4).setText(k4);
    }
};

// Nine inputs, then the four values expected after that many ticks. Key1 and Key2 step the two
// angles, Key3 is the pen's distance from the centre, Key4 the length of the line drawn from the
// pen. First row: Angle1 goes from 0 to 5, so the pen lies at 50 * cos 5° + 150 = 199.8, rounded
// to 200, and 50 * sin 5° + 100 = 104.4, rounded to 104.
struct TickCase {
    int key1, key2, key3, key4;
    int centerX, centerY;
    int startAngle1, startAngle2;
    int ticks;
    int angle1, angle2, penX, penY;
};

// Expected values worked out by hand from the drawing rule (k = 3.14/180,
// pen point to the nearest integer, halves to even).
const TickCase kTicks[] = {
    {5, 7, 50, 30, 150, 100, 0, 0, 1, 5, 7, 200, 104},
    {5, 7, 50, 30, 150, 100, 0, 0, 3, 15, 21, 198, 113},
    {90, 45, 20, 10, 40, 30, 0, 0, 2, 180, 90, 20, 30},
    {1, 1, 0, 0, 40, 30, 0, 0, 5, 5, 5, 40, 30},           // zero radius and length: the centre
    {360, 1, 25, 5, 40, 30, 0, 0, 4, 0, 4, 65, 30},        // Key1 = 360 never moves Angle1
    {20, 20, 0, 10, 40, 30, 350, 350, 1, 10, 10, 40, 30},  // 350 + 20 wraps to 10
};

TEST_F(EngineTest, TickAdvancesAnglesAndPlacesThePen) {
    for (const TickCase& c : kTicks) {
        SCOPED_TRACE(testing::Message() << "keys " << c.key1 << "," << c.key2 << "," << c.key3 << "," << c.key4);
        Form1& f = form1();
        KeySet = {c.key1, c.key2, c.key3, c.key4};
        f.CenterX = c.centerX;
        f.CenterY = c.centerY;
        f.Angle1 = c.startAngle1;
        f.Angle2 = c.startAngle2;
        // The rows share one canvas. Without the wipe, the pixel the fourth row leaves at (40, 30)
        // would satisfy the sixth row's colour check even if its tick drew nothing.
        f.Picture1.Cls();
        for (int i = 0; i < c.ticks; ++i) f.Timer1_Timer();
        EXPECT_EQ(int(f.Angle1), c.angle1);
        EXPECT_EQ(int(f.Angle2), c.angle2);
        EXPECT_EQ(int(f.PenX), c.penX);
        EXPECT_EQ(int(f.PenY), c.penY);
        EXPECT_EQ(f.Picture1.Point(c.penX, c.penY), Design.drawcolor);
    }
}

TEST_F(EngineTest, TickDrawsInTheColourOfTheMoment) {
    Form1& f = form1();
    KeySet = {90, 90, 30, 0};
    f.CenterX = 40;
    f.CenterY = 15;
    f.Timer1_Timer();  // angle 90: pen at (40, 45)
    Design.drawcolor = 0x00FF00;
    f.Timer1_Timer();  // angle 180: pen at (10, 15)
    EXPECT_EQ(f.Picture1.Point(10, 15), 0x00FF00);
}

TEST_F(EngineTest, KeysAbove360KeepDrawingWithoutOverflow) {
    Form1& f = form1();
    KeySet = {999, 999, 50, 50};
    f.CenterX = 100;
    f.CenterY = 80;
    // Unwrapped steps of 999 would reach 32967 at tick 33, past the 16-bit limit of 32767, so the
    // angles must be brought back as they go. ASSERT leaves the test at the first throw.
    for (int i = 0; i < 20000; ++i) ASSERT_NO_THROW(f.Timer1_Timer()) << "tick " << i;
    EXPECT_GE(int(f.Angle1), 0);
    EXPECT_GE(int(f.Angle2), 0);
}

TEST_F(EngineTest, StartDrawingSwitchesToDrawing) {
    Form1& f = form1();
    typeKeys("5", "7", "50", "30");
    f.Picture1.PSet(20, 20, 0x00FFFF);
    StartDrawing();
    EXPECT_EQ(int(KeySet.Key1), 5);
    EXPECT_EQ(int(KeySet.Key4), 30);
    EXPECT_TRUE(f.Timer1.Enabled());
    EXPECT_EQ(ButtonCaption, QStringLiteral("Stop"));
    EXPECT_EQ(f.LFKey.Caption(), QStringLiteral("Key1 : 5 Key2 : 7 Key3 : 50 Key4 : 30"));
    EXPECT_EQ(f.Picture1.Point(20, 20), Design.backcolor) << "the canvas is cleared";
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FALSE(f.Text1(i).Visible());
        EXPECT_FALSE(f.Label1(i).Visible());
    }
    StopDrawing();
    EXPECT_FALSE(f.Timer1.Enabled());
    EXPECT_EQ(ButtonCaption, QStringLiteral("Start"));
    EXPECT_EQ(f.LFKey.Caption(), QStringLiteral("Key1 : 5 Key2 : 7 Key3 : 50 Key4 : 30"));
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(f.Text1(i).Visible() && f.Label1(i).Visible());
}

struct FailCase {
    const char* keys[4];
    int key1, key2, key3, key4;  // KeySet after the failure (was 9, 9, 9, 9)
};

// Boxes are converted and stored one by one; the check on the values comes after all four. In the
// first row 5 is stored, abc fails, and the other keys keep their 9. In the fifth row all four are
// stored before the 0 is refused.
const FailCase kFailures[] = {
    {{"5", "abc", "7", "8"}, 5, 9, 9, 9},  // stops at the second box
    {{"", "1", "1", "1"}, 9, 9, 9, 9},     // an empty box
    {{"3", "-", "1", "1"}, 3, 9, 9, 9},    // a lone minus sign
    {{"3", "4", ".", "1"}, 3, 4, 9, 9},    // a lone point
    {{"0", "1", "2", "3"}, 0, 1, 2, 3},    // all stored, then the check fails
    {{"1", "0", "2", "3"}, 1, 0, 2, 3},   {{"1", "1", "-1", "3"}, 1, 1, -1, 3},
    {{"1", "1", "2", "-5"}, 1, 1, 2, -5}, {{".5", "1", "2", "3"}, 0, 1, 2, 3},  // .5 rounds to 0, which fails the check
    {{"1", "1e9", "2", "3"}, 1, 9, 9, 9},                                       // a number, but out of 16 bits
};

TEST_F(EngineTest, FailingStartKeepsKeyEntryAndTheKeysReadSoFar) {
    Form1& f = form1();
    for (const FailCase& c : kFailures) {
        SCOPED_TRACE(testing::Message() << c.keys[0] << "|" << c.keys[1] << "|" << c.keys[2] << "|" << c.keys[3]);
        // No row types a 9, so a 9 found afterwards marks a key the failed start did not store.
        KeySet = {9, 9, 9, 9};
        typeKeys(c.keys[0], c.keys[1], c.keys[2], c.keys[3]);
        f.Picture1.PSet(20, 20, 0x00FFFF);
        EXPECT_THROW(StartDrawing(), forms::RuntimeError);
        EXPECT_EQ(int(KeySet.Key1), c.key1);
        EXPECT_EQ(int(KeySet.Key2), c.key2);
        EXPECT_EQ(int(KeySet.Key3), c.key3);
        EXPECT_EQ(int(KeySet.Key4), c.key4);
        EXPECT_FALSE(f.Timer1.Enabled());
        EXPECT_EQ(ButtonCaption, QStringLiteral("Start"));
        EXPECT_EQ(f.LFKey.Caption(), QStringLiteral("Key1 : 0   Key2 : 0   Key3 : 0   Key4 : 0"));
        EXPECT_EQ(f.Picture1.Point(20, 20), 0x00FFFF) << "the canvas keeps its drawing";
        EXPECT_TRUE(f.Text1(1).Visible());
    }
}

// 1.5 and 2.5 both become 2, the even neighbour; rounding halves up would give 3 for Key3.
TEST_F(EngineTest, KeyTextsRoundHalvesToEvenAndTolerateBlanks) {
    typeKeys(" 5", "1.5", "2.5", "7 ");
    StartDrawing();
    EXPECT_EQ(int(KeySet.Key1), 5);
    EXPECT_EQ(int(KeySet.Key2), 2);
    EXPECT_EQ(int(KeySet.Key3), 2);
    EXPECT_EQ(int(KeySet.Key4), 7);
}

TEST_F(EngineTest, AnglesContinueAcrossRuns) {
    Form1& f = form1();
    typeKeys("10", "20", "5", "5");
    StartDrawing();
    for (int i = 0; i < 3; ++i) f.Timer1_Timer();
    StopDrawing();
    // The second start reads the boxes again but keeps the angles: 30 + 10 = 40 and 60 + 20 = 80.
    // Starting over from 0 would give 10 and 20.
    StartDrawing();
    f.Timer1_Timer();
    EXPECT_EQ(int(f.Angle1), 40);
    EXPECT_EQ(int(f.Angle2), 80);
}

// The button through real mouse events: any button toggles, the press shows
// the pressed look, the release the raised one with the new caption.
TEST_F(EngineTest, ButtonTogglesWithEitherMouseButton) {
    Form1& f = form1();
    typeKeys("5", "7", "50", "30");
    for (int button : {1, 2}) {
        SCOPED_TRACE(button);
        press(f.Command1, 5, 5, button);
        const int w = int(f.Command1.Width()), h = int(f.Command1.Height());
        EXPECT_EQ(f.Command1.Point(0, 0), Design.bordercolordark) << "pressed: dark top-left";
        EXPECT_EQ(f.Command1.Point(w - 1, h - 1), Design.bordercolorlight);
        release(f.Command1, 500, 500, button);  // released far outside: still counts
        EXPECT_EQ(ButtonCaption, QStringLiteral("Stop"));
        EXPECT_TRUE(f.Timer1.Enabled());
        EXPECT_EQ(f.Command1.Point(0, 0), Design.bordercolorlight) << "raised: light top-left";
        click(f.Command1, 5, 5, button);
        EXPECT_EQ(ButtonCaption, QStringLiteral("Start"));
        EXPECT_FALSE(f.Timer1.Enabled());
    }
}

// StartDrawing throws on this text; the click has to swallow that, show no message and still leave
// the button raised.
TEST_F(EngineTest, ButtonSwallowsAFailedStart) {
    Form1& f = form1();
    typeKeys("abc", "7", "50", "30");
    click(f.Command1, 5, 5);
    EXPECT_EQ(ButtonCaption, QStringLiteral("Start"));
    EXPECT_FALSE(f.Timer1.Enabled());
    EXPECT_EQ(f.Command1.Point(0, 0), Design.bordercolorlight);
    EXPECT_TRUE(messages.empty());
}

}  // namespace
