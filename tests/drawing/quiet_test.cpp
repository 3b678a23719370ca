// A finished rosette lets the drawing timer sleep. Whatever happens while it
// sleeps, the canvas, the line record and the angles must come out exactly
// as from a timer that ticked every millisecond throughout: each case runs
// twice on a manual clock, once with sleeping allowed and once without.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <functional>
#include <vector>

#include "app/forms/runtime.h"
#include "app/forms/timer.h"
#include "app/module1.h"
#include "app/windows.h"
#include "drawing/drawing.h"
#include "drawing/form1.h"
#include "drawing/settling.h"
#include "popup/form3.h"
#include "storage/design_file.h"
#include "tests/support/program_fixture.h"

namespace {

using forms::testing::ManualClock;

struct Keys {
    const char* k[4];
};

struct KeyRow {
    Keys keys;
    // Ticks until a whole joint cycle is drawn from angles 0, 0, worked out
    // by hand: each angle's cycle is 360 / gcd(key, 360) ticks for keys up to
    // 360; 361 grows by one a tick and folds after 32,400 ticks, with a
    // lead-in of 8; 367 and 373 likewise have cycles of 32,400 and 22,320
    // ticks after lead-ins of 2 and 1, and 371 one of 17,640 after 1; 999
    // folds every 51 or 52 ticks, 200 ticks a cycle after one tick of lead-in.
    std::int64_t settles;
    // Ticks after which the timer must sleep: at most the joint cycle, less
    // when the canvas holds every pixel to come before that.
    std::int64_t asleepBy;
};

const KeyRow kRows[] = {
    {{{"5", "7", "50", "30"}}, 360, 360},               // cycles of 72 and 360
    {{{"1", "1", "100", "50"}}, 360, 360},              //
    {{{"360", "1", "25", "5"}}, 360, 360},              // Angle1 never moves
    {{{"7", "361", "60", "40"}}, 32407, 32407},         // 8 + lcm(360, 32400) - 1
    {{{"999", "999", "100", "50"}}, 200, 200},          // 1 + 200 - 1
    {{{"367", "373", "0", "0"}}, 1004401, 1},           // one point: 2 + lcm(32400, 22320) - 1
    {{{"367", "373", "0", "40"}}, 1004401, 22321},      // rays from the centre
    {{{"367", "373", "40", "0"}}, 1004401, 32401},      // points on a circle
    {{{"361", "371", "100", "50"}}, 1587607, 1305634},  // 8 + lcm(32400, 17640) - 1; the
                                                        // canvas is full at 1,305,634
};

// What a run leaves behind, compared whole between the two runs.
struct Outcome {
    QImage image;
    std::vector<LineRecord::Line> lines;
    bool recordComplete = false;
    QByteArray svg;
    int angle1 = 0, angle2 = 0, penX = 0, penY = 0;
    float cursorX = 0, cursorY = 0;
    bool enabled = false;
    QString caption;
    bool sleptBeforeEvent = false;
};

class QuietTest : public testsupport::ProgramTest {
protected:
    static void typeKeys(const Keys& keys) {
        for (int i = 1; i <= 4; ++i) form1().Text1(i).setText(QString::fromLatin1(keys.k[i - 1]));
    }

    // A fresh program on a clock of its own: start with the keys, let the
    // figure settle and rest a while, run the event, go on for a while.
    Outcome run(const KeyRow& row, bool maySleep, const std::function<void()>& event) {
        DestroyWindows();
        ResetModule1();
        ManualClock clock(maySleep);
        Design = DefaultDesign();
        CrLf = QStringLiteral("\r\n");
        Form1& f = form1();
        f.Show();
        typeKeys(row.keys);
        StartDrawing();
        clock.advance(row.asleepBy + 1234);  // an odd rest: no whole number of periods
        Outcome o;
        o.sleptBeforeEvent = f.Timer1.Sleeping();
        // Nothing reads the program between the event and the next step of
        // the clock: the event alone has to end the sleep where it matters.
        event();
        clock.advance(std::min<std::int64_t>(row.settles, 40000) + 777);
        const forms::Picture image = f.Picture1.Image();
        o.image = image.image();
        o.lines = f.Lines.lines();
        o.recordComplete = f.Lines.complete();
        o.svg = f.CanvasSvg();
        o.angle1 = f.Angle1;
        o.angle2 = f.Angle2;
        o.penX = f.PenX;
        o.penY = f.PenY;
        o.cursorX = f.Picture1.CurrentX();
        o.cursorY = f.Picture1.CurrentY();
        o.enabled = f.Timer1.Enabled();
        o.caption = ButtonCaption;
        return o;
    }

    void expectSameAsTicking(const std::function<void()>& event) {
        for (const KeyRow& row : kRows) {
            SCOPED_TRACE(testing::Message() << "keys " << row.keys.k[0] << " " << row.keys.k[1] << " " << row.keys.k[2]
                                            << " " << row.keys.k[3]);
            const Outcome quiet = run(row, true, event);
            const Outcome ticking = run(row, false, event);
            EXPECT_TRUE(quiet.sleptBeforeEvent) << "the finished figure should have let the timer sleep";
            EXPECT_FALSE(ticking.sleptBeforeEvent);
            EXPECT_TRUE(quiet.image == ticking.image) << "the canvas differs";
            EXPECT_TRUE(quiet.lines == ticking.lines) << "the line record differs";
            EXPECT_EQ(quiet.recordComplete, ticking.recordComplete);
            EXPECT_EQ(quiet.svg, ticking.svg);
            EXPECT_EQ(quiet.angle1, ticking.angle1);
            EXPECT_EQ(quiet.angle2, ticking.angle2);
            EXPECT_EQ(quiet.penX, ticking.penX);
            EXPECT_EQ(quiet.penY, ticking.penY);
            EXPECT_EQ(quiet.cursorX, ticking.cursorX);
            EXPECT_EQ(quiet.cursorY, ticking.cursorY);
            EXPECT_EQ(quiet.enabled, ticking.enabled);
            EXPECT_EQ(quiet.caption, ticking.caption);
        }
    }
};

TEST_F(QuietTest, ColourChangeWhileQuiet) {
    expectSameAsTicking([] { Design.drawcolor = 0x00FF00; });
}

TEST_F(QuietTest, ClsWhileQuiet) {
    expectSameAsTicking([] { form1().Picture1.Cls(); });
}

TEST_F(QuietTest, StopAndStartWithNewKeysAfterAQuietSpell) {
    expectSameAsTicking([] {
        StopDrawing();
        typeKeys({{"1", "1", "100", "50"}});
        StartDrawing();
    });
}

TEST_F(QuietTest, FailedDesignLoadThatChangedTheDrawingColour) {
    expectSameAsTicking([this] {
        // The draw colour is read, then the background's code fails: the
        // file is refused after one field has changed.
        const QString path = dir.filePath(QStringLiteral("half.txt"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[vireta design file]\r\ndrawcolor=0F0\r\nbackcolor=xyz\r\n");
        file.close();
        messages.clear();
        LoadDesign(path);
        ASSERT_EQ(messages.size(), 1u) << "the load should have failed";
        ASSERT_EQ(Design.drawcolor, 0x00F000) << "and changed the draw colour before it did";
    });
}

// While it sleeps the window reads as drawing, and each of these ends the
// sleep at once.
TEST_F(QuietTest, SleepEndsAtOnceOnWhatCouldMatter) {
    struct Case {
        const char* what;
        std::function<void()> event;
    };
    const Case cases[] = {
        {"reading an angle", [] { (void)int(form1().Angle2); }},
        {"writing an angle", [] { form1().Angle1 = 90; }},
        {"reading the pen", [] { (void)int(form1().PenX); }},
        {"reading a key", [] { (void)int(KeySet.Key3); }},
        {"writing a key", [] { KeySet.Key4 = 12; }},
        {"a line from elsewhere", [] { form1().Picture1.Line(1, 1, 5, 5, 0xFFFFFF); }},
        {"a new background", [] { form1().Picture1.setBackColor(0x202020); }},
        {"the canvas's cursor", [] { (void)form1().Picture1.CurrentX(); }},
        {"a new interval", [] { form1().Timer1.setInterval(1); }},
        {"stopping", [] { StopDrawing(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DestroyWindows();
        ResetModule1();
        ManualClock clock;
        Design = DefaultDesign();
        Form1& f = form1();
        f.Show();
        typeKeys({{"5", "7", "50", "30"}});
        StartDrawing();
        clock.advance(500);
        ASSERT_TRUE(f.Timer1.Sleeping());
        EXPECT_TRUE(f.Timer1.Enabled());
        EXPECT_EQ(f.Timer1.Interval(), 1);
        EXPECT_EQ(ButtonCaption, QStringLiteral("Stop"));
        c.event();
        EXPECT_FALSE(f.Timer1.Sleeping());
    }
}

// Whatever does not touch the drawing leaves the timer asleep.
TEST_F(QuietTest, OtherEventsLeaveItAsleep) {
    ManualClock clock;
    Design = DefaultDesign();
    Form1& f = form1();
    f.Show();
    typeKeys({{"5", "7", "50", "30"}});
    StartDrawing();
    clock.advance(500);
    ASSERT_TRUE(f.Timer1.Sleeping());
    (void)f.Picture1.Image();
    (void)f.Picture1.Point(10, 10);
    (void)f.CanvasSvg();
    Design.ppselcolor = 0x123456;
    clock.advance(2000);
    EXPECT_TRUE(f.Timer1.Sleeping());
    EXPECT_TRUE(f.Lines.complete());
}

// However long the joint cycle, the figure is complete once it is drawn.
TEST_F(QuietTest, EveryFigureCompletesWithinItsJointCycle) {
    Settling s;
    s.beforeTick(0, 0, {361, 433, 10, 10, 50, 50, 0xFF0000});
    // Cycles of 32,400 and 29,880 ticks after lead-ins of 8 and 1: together
    // 2,689,200, about 45 minutes.
    ASSERT_TRUE(s.ticksToComplete());
    EXPECT_EQ(*s.ticksToComplete(), 8 + 2689200 - 1);
    for (const KeyRow& row : kRows) {
        Settling r;
        r.beforeTick(0, 0, {std::atoi(row.keys.k[0]), std::atoi(row.keys.k[1]), 1, 1, 0, 0, 0});
        ASSERT_TRUE(r.ticksToComplete());
        EXPECT_EQ(*r.ticksToComplete(), row.settles) << row.keys.k[0] << " " << row.keys.k[1];
    }
}

// The timer sleeps as soon as every pixel the ticks to come would draw is on
// the canvas, long before the joint cycle where the lines repeat early.
TEST_F(QuietTest, SleepsAsSoonAsNothingCanChange) {
    struct Case {
        Keys keys;
        std::int64_t asleepBy;
    };
    const Case cases[] = {
        {{{"367", "373", "0", "0"}}, 1},       // one point
        {{{"1", "1", "0", "0"}}, 1},           //
        {{{"367", "373", "0", "40"}}, 22321},  // rays from the centre: the second angle's cycle
        {{{"367", "373", "40", "0"}}, 32401},  // points on a circle: the first angle's cycle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.k[0] << " " << c.keys.k[1] << " " << c.keys.k[2] << " "
                                        << c.keys.k[3]);
        DestroyWindows();
        ResetModule1();
        ManualClock clock;
        Design = DefaultDesign();
        Form1& f = form1();
        f.Show();
        typeKeys(c.keys);
        StartDrawing();
        clock.advance(c.asleepBy);
        EXPECT_TRUE(f.Timer1.Sleeping());
        ASSERT_TRUE(f.Settle.ticksToComplete());
        EXPECT_GT(*f.Settle.ticksToComplete(), c.asleepBy * 30) << "a joint cycle this short proves nothing";
    }
}

// Past its bound the work of finding the lines to come stops; the figure is
// then complete after its joint cycle, as a canvas that never fills shows.
TEST_F(QuietTest, ACostlyFigureFallsBackOnItsJointCycle) {
    Settling s;
    const Settling::Scene scene{361, 433, 999, 999, 0, 0, 0xFF0000, 300, 300};
    const Settling::Canvas neverFull{[](int, int) { return false; }, [](const Stroke&) { return true; }};
    int a1 = 0, a2 = 0;
    std::int64_t ticks = 0;
    bool complete = false;
    while (!complete && ticks < 3000000) {
        s.beforeTick(a1, a2, scene);
        a1 = StepAngle(a1, scene.key1);
        a2 = StepAngle(a2, scene.key2);
        complete = s.afterTick(neverFull);
        ++ticks;
        if (ticks == Settling::kMostUnits / Settling::kSliceUnits + 2) {
            EXPECT_TRUE(s.tracingGaveUp());
        }
    }
    EXPECT_TRUE(s.tracingGaveUp());
    EXPECT_TRUE(complete);
    EXPECT_EQ(ticks, 8 + 2689200 - 1);
}

// The popup's timer runs on after a popup closed in the middle of its
// unfolding, with nothing to do: it must not wake the program for that.
TEST_F(QuietTest, PopupTimerSleepsWhileNoPopupMoves) {
    ManualClock clock;
    startProgram();
    Form1& f = form1();
    Form3& p = form3();
    f.Show();
    f.Picture1_MouseUp(2, 0, 20, 20);
    clock.advance(2);
    ASSERT_EQ(int(PopupMode), 1);
    p.HidePopup();
    clock.advance(5);
    EXPECT_TRUE(p.Timer1.Enabled()) << "closing the popup leaves its timer on";
    EXPECT_TRUE(p.Timer1.Sleeping());
    // The next opening unfolds as ever.
    f.Picture1_MouseUp(2, 0, 20, 20);
    EXPECT_FALSE(p.Timer1.Sleeping());
    clock.advance(50);
    EXPECT_EQ(int(PopupMode), 0);
    EXPECT_FALSE(p.Timer1.Enabled()) << "unfolded to the end";
    EXPECT_EQ(p.Height(), (p.Label1(6).Top() + 21) * 15);
}

}  // namespace
