#include "app/forms/timer.h"

#include "app/forms/types.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using forms::Timer;
using namespace std::chrono_literals;
using Nanoseconds = std::chrono::nanoseconds;

// The program's idle time: the event loop runs for about this long.
void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// A busy handler elsewhere: the thread is blocked, no events are processed,
// and the kernel timer goes on expiring.
void stall(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

// When each tick came, measured on the same monotonic clock the timer runs on.
struct TickLog {
    QElapsedTimer clock;
    std::vector<Nanoseconds> at;

    TickLog() { clock.start(); }
    Nanoseconds now() const { return Nanoseconds(clock.nsecsElapsed()); }
    void attach(Timer& timer) {
        timer.Tick = [this] { at.push_back(now()); };
    }
    long countFrom(Nanoseconds from, Nanoseconds to) const {
        return std::count_if(at.begin(), at.end(), [&](Nanoseconds t) { return t >= from && t <= to; });
    }
};

int openDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

TEST(Timer, StartsDisabledWithNoInterval) {
    Timer timer;
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 0);
}

TEST(Timer, OneMillisecondIntervalTicksFarMoreOftenThanACoarseTimerCould) {
    Timer timer;
    int ticks = 0;
    timer.Tick = [&] { ++ticks; };
    timer.setInterval(1);
    timer.setEnabled(true);
    runEventsFor(500);
    // A timer with the usual 15 ms granularity manages about 33 here; the
    // bound is loose so that a loaded machine cannot fail it.
    EXPECT_GT(ticks, 200);
}

TEST(Timer, NeverTicksUnlessEnabledWithAPositiveInterval) {
    struct Case {
        const char* name;
        std::function<void(Timer&)> setUp;
    };
    const Case cases[] = {
        {"enabled with interval 0", [](Timer& t) { t.setEnabled(true); }},
        {"interval 1, never enabled", [](Timer& t) { t.setInterval(1); }},
        {"enabled, then interval set to 0",
         [](Timer& t) {
             t.setInterval(1);
             t.setEnabled(true);
             t.setInterval(0);
         }},
        {"enabled, then disabled",
         [](Timer& t) {
             t.setInterval(1);
             t.setEnabled(true);
             t.setEnabled(false);
         }},
        // The expiries are already counted in the kernel when the timer is
        // stopped; none of them may come through afterwards.
        {"disabled after expiries fell due",
         [](Timer& t) {
             t.setInterval(1);
             t.setEnabled(true);
             stall(5ms);
             t.setEnabled(false);
         }},
        {"interval set to 0 after expiries fell due",
         [](Timer& t) {
             t.setInterval(1);
             t.setEnabled(true);
             stall(5ms);
             t.setInterval(0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Timer timer;
        int ticks = 0;
        timer.Tick = [&] { ++ticks; };
        c.setUp(timer);
        runEventsFor(50);
        EXPECT_EQ(ticks, 0);
    }
}

TEST(Timer, HandlerThatDisablesItsTimerGetsNoFurtherTicks) {
    Timer timer;
    int ticks = 0;
    timer.Tick = [&] {
        if (++ticks == 3) timer.setEnabled(false);
    };
    timer.setInterval(1);
    timer.setEnabled(true);
    runEventsFor(100);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.Enabled());
}

TEST(Timer, SwitchingFromOneToHundredMillisecondsInsideATickSlowsItDown) {
    Timer timer;
    TickLog log;
    Nanoseconds switchedAt{};
    constexpr std::size_t ticksBeforeSwitch = 5;
    timer.Tick = [&] {
        log.at.push_back(log.now());
        if (log.at.size() == ticksBeforeSwitch) {
            switchedAt = log.now();
            timer.setInterval(100);
        }
    };
    timer.setInterval(1);
    timer.setEnabled(true);
    runEventsFor(560);

    ASSERT_GT(log.at.size(), ticksBeforeSwitch) << "no tick after the switch";
    const std::size_t ticksAfterSwitch = log.at.size() - ticksBeforeSwitch;
    // At most five periods of 100 ms fit in what is left of the window; at
    // 1 ms it would be hundreds.
    EXPECT_LE(ticksAfterSwitch, 6u);
    EXPECT_EQ(timer.Interval(), 100);
    // The new period counts from the switch, not from an older deadline.
    EXPECT_GE(log.at[ticksBeforeSwitch] - switchedAt, 99ms);
}

TEST(Timer, ChangingTheIntervalOrEnablingAgainStartsAFreshPeriod) {
    struct Case {
        const char* name;
        std::function<void(Timer&)> restart;
    };
    const Case cases[] = {
        {"interval set again while enabled", [](Timer& t) { t.setInterval(100); }},
        {"disabled and enabled again",
         [](Timer& t) {
             t.setEnabled(false);
             t.setEnabled(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Timer timer;
        TickLog log;
        log.attach(timer);
        timer.setInterval(100);
        timer.setEnabled(true);
        stall(150ms);  // one expiry is due and waiting
        const Nanoseconds restartedAt = log.now();
        c.restart(timer);
        runEventsFor(300);
        ASSERT_FALSE(log.at.empty()) << "no tick after the restart";
        EXPECT_GE(log.at.front() - restartedAt, 99ms);
    }
}

TEST(Timer, DeliversOneTickPerWakeUpInsteadOfCatchingUp) {
    Timer timer;
    TickLog log;
    log.attach(timer);
    timer.setInterval(1);
    timer.setEnabled(true);
    stall(40ms);  // about forty periods pass unseen
    const Nanoseconds resumedAt = log.now();
    runEventsFor(10);
    ASSERT_FALSE(log.at.empty());
    // One tick for the missed periods, then about one per millisecond; a
    // catch-up would put some forty ticks into the first moment.
    EXPECT_LE(log.countFrom(resumedAt, resumedAt + 5ms), 7);
}

TEST(Timer, NoReentrantTickWhileTheHandlerRunsANestedEventLoop) {
    Timer timer;
    Timer other;
    int depth = 0;
    int deepest = 0;
    int ticks = 0;
    bool nested = false;
    int otherTicksWhileNested = 0;
    timer.Tick = [&] {
        ++depth;
        deepest = std::max(deepest, depth);
        if (++ticks == 1) {
            nested = true;
            runEventsFor(50);  // a modal message box, say
            nested = false;
        }
        --depth;
    };
    other.Tick = [&] {
        if (nested) ++otherTicksWhileNested;
    };
    for (Timer* t : {&timer, &other}) {
        t->setInterval(1);
        t->setEnabled(true);
    }
    runEventsFor(150);
    EXPECT_EQ(deepest, 1);
    // The nested loop really ran events (or the check above proves nothing).
    EXPECT_GT(otherTicksWhileNested, 0);
    // Once the handler returned, its timer ticks again.
    EXPECT_GT(ticks, 1);
}

TEST(Timer, ReEnabledFromElsewhereWhileItsHandlerRunsWaitsForTheHandler) {
    // The popup's last blink disables its timer and shows a message box; the
    // user may open the popup again meanwhile, which sets the timer going.
    Timer timer;
    Timer other;
    int depth = 0;
    int deepest = 0;
    int ticks = 0;
    bool reEnabled = false;
    timer.Tick = [&] {
        ++depth;
        deepest = std::max(deepest, depth);
        if (++ticks == 1) {
            timer.setEnabled(false);
            runEventsFor(50);
        }
        --depth;
    };
    other.Tick = [&] {
        if (depth == 1 && !reEnabled) {
            reEnabled = true;
            timer.setInterval(1);
            timer.setEnabled(true);
        }
    };
    timer.setInterval(1);
    timer.setEnabled(true);
    other.setInterval(5);
    other.setEnabled(true);
    runEventsFor(150);
    ASSERT_TRUE(reEnabled);
    EXPECT_EQ(deepest, 1);
    EXPECT_GT(ticks, 1);
}

TEST(Timer, HandlerThatFailsDoesNotStopItsTimer) {
    Timer timer;
    int ticks = 0;
    timer.Tick = [&] {
        ++ticks;
        forms::Raise(forms::ErrOverflow);
    };
    timer.setInterval(1);
    timer.setEnabled(true);
    runEventsFor(50);
    EXPECT_GT(ticks, 1);
    EXPECT_TRUE(timer.Enabled());
}

TEST(Timer, HandlerMayDestroyItsOwnTimer) {
    auto timer = std::make_unique<Timer>();
    int ticks = 0;
    timer->Tick = [&] {
        ++ticks;
        timer.reset();
    };
    timer->setInterval(1);
    timer->setEnabled(true);
    runEventsFor(30);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(timer, nullptr);
}

TEST(Timer, RefusesIntervalsOutsideItsRange) {
    struct Case {
        int ms;
        bool accepted;
    };
    const Case cases[] = {{0, true}, {65535, true}, {-1, false}, {65536, false}, {INT_MIN, false}, {INT_MAX, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        Timer timer;
        timer.setInterval(100);
        timer.setEnabled(true);
        if (c.accepted) {
            EXPECT_NO_THROW(timer.setInterval(c.ms));
            EXPECT_EQ(timer.Interval(), c.ms);
        } else {
            try {
                timer.setInterval(c.ms);
                ADD_FAILURE() << "accepted";
            } catch (const forms::RuntimeError& e) {
                EXPECT_EQ(e.Number(), forms::ErrInvalidProperty);
            }
            EXPECT_EQ(timer.Interval(), 100);
        }
        EXPECT_TRUE(timer.Enabled());
    }
}

TEST(Timer, HoldsADescriptorOnlyOnceEnabledAndReleasesItWhenDestroyed) {
    const int before = openDescriptors();
    {
        Timer timer;
        timer.setInterval(1);
        EXPECT_EQ(openDescriptors(), before);
        timer.setEnabled(true);
        EXPECT_EQ(openDescriptors(), before + 1);
        // Stopping and starting again reuses what it has.
        timer.setEnabled(false);
        timer.setEnabled(true);
        EXPECT_EQ(openDescriptors(), before + 1);
    }
    EXPECT_EQ(openDescriptors(), before);
}

TEST(Timer, KeepsTickingWhenNoTimerDescriptorCanBeHad) {
    {
        // The same steps once while descriptors are plentiful, Qt's timer
        // too: a build with UndefinedBehaviorSanitizer checks the type of an
        // object the first time it meets that type, and the check needs
        // descriptors of its own.
        Timer warm;
        warm.Tick = [] {};
        warm.setInterval(1);
        warm.setEnabled(true);
        runEventsFor(5);
        warm.setEnabled(false);
        QTimer qt;
        qt.setTimerType(Qt::PreciseTimer);
        QObject::connect(&qt, &QTimer::timeout, &qt, [] {});
        qt.start(1);
        runEventsFor(5);
        qt.stop();
    }
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // The lowest free descriptor number becomes the limit: the next
    // descriptor anyone asks for is refused.
    const int probe = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    ASSERT_GE(probe, 0);
    ::close(probe);
    rlimit exhausted = saved;
    exhausted.rlim_cur = rlim_t(probe);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &exhausted), 0);

    Timer timer;
    int ticks = 0;
    int depth = 0;
    int deepest = 0;
    timer.Tick = [&] {
        ++depth;
        deepest = std::max(deepest, depth);
        if (++ticks == 1) runEventsFor(20);
        --depth;
    };
    timer.setInterval(1);
    timer.setEnabled(true);
    const int descriptors = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    if (descriptors >= 0) ::close(descriptors);
    ASSERT_LT(descriptors, 0) << "the limit did not hold, the test shows nothing";

    runEventsFor(100);
    EXPECT_GT(ticks, 10);
    EXPECT_EQ(deepest, 1);

    timer.setEnabled(false);
    const int stoppedAt = ticks;
    runEventsFor(30);
    EXPECT_EQ(ticks, stoppedAt);
}

// A sleeping timer stays enabled but delivers nothing; woken, it reports
// the ticks it skipped, a thousand a second at 1 ms, and ticks on.
TEST(Timer, SleepingDeliversNothingAndWakesWithTheTicksItSkipped) {
    Timer timer;
    int ticks = 0;
    std::int64_t reported = -1;
    timer.Tick = [&] { ++ticks; };
    timer.Woken = [&](std::int64_t skipped) { reported = skipped; };
    timer.setInterval(1);
    timer.setEnabled(true);
    runEventsFor(20);
    QElapsedTimer outer, inner;
    outer.start();
    timer.Sleep();
    inner.start();
    const int before = ticks;
    runEventsFor(200);
    EXPECT_EQ(ticks, before);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1);
    const qint64 atLeast = inner.elapsed();
    timer.Wake();
    const qint64 atMost = outer.elapsed();
    EXPECT_GE(reported, atLeast - 1);
    EXPECT_LE(reported, atMost);
    runEventsFor(50);
    EXPECT_GT(ticks, before);
}

// Whatever the sleeper depends on may change in any handler: it is asked
// again each time the event loop runs, and wakes as soon as it says no.
TEST(Timer, ASleeperWakesWhenItsConditionFailsInTheEventLoop) {
    Timer timer;
    int ticks = 0;
    bool idle = true;
    timer.Tick = [&] { ++ticks; };
    timer.setInterval(1);
    timer.setEnabled(true);
    runEventsFor(10);
    timer.Sleep([&] { return idle; });
    runEventsFor(50);
    EXPECT_TRUE(timer.Sleeping());
    QTimer::singleShot(10, [&] { idle = false; });
    runEventsFor(30);
    EXPECT_FALSE(timer.Sleeping());
    const int woken = ticks;
    runEventsFor(50);
    EXPECT_GT(ticks, woken);
}

// Stopping or re-timing a sleeper wakes it first, while it still reads as
// it did, so that its owner can catch up with the old settings.
TEST(Timer, StoppingOrRetimingASleeperWakesItFirst) {
    const std::function<void(Timer&)> changes[] = {
        [](Timer& t) { t.setEnabled(false); },
        [](Timer& t) { t.setInterval(5); },
    };
    for (const auto& change : changes) {
        forms::testing::ManualClock clock;
        Timer timer;
        std::vector<std::int64_t> woken;
        timer.Woken = [&](std::int64_t skipped) {
            EXPECT_TRUE(timer.Enabled());
            EXPECT_EQ(timer.Interval(), 2);
            woken.push_back(skipped);
        };
        timer.setInterval(2);
        timer.setEnabled(true);
        clock.advance(4);
        timer.Sleep();
        clock.advance(7);
        change(timer);
        EXPECT_EQ(woken, std::vector<std::int64_t>{3}) << "7 ms at 2 ms a tick";
        EXPECT_FALSE(timer.Sleeping());
    }
}

}  // namespace
