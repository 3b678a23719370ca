// The timer control. It raises Tick once per Interval milliseconds while it
// is Enabled; an Interval of 0 never ticks. The drawing relies on a 1 ms
// timer really ticking about a thousand times a second, so ticks follow
// absolute deadlines of the system clock instead of being re-armed from the
// previous (late) tick.
#pragma once

#include "app/forms/event.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace forms {

class Timer {
public:
    Timer();
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    int Interval() const;
    // 0..65535 ms; anything else is refused with ErrInvalidProperty and
    // leaves the timer as it was. While enabled, the period restarts now.
    void setInterval(int ms);

    bool Enabled() const;
    // Disabling takes effect at once: no tick arrives after it returns, even
    // one that fell due before. Enabling a disabled timer starts a fresh
    // period; enabling an enabled one changes nothing.
    void setEnabled(bool enabled);

    // One tick per due period. A tick that falls due while the handler is
    // still running (in a message box, say) is not delivered inside it, and
    // periods missed while the program was busy are dropped, not caught up.
    Event<> Tick;

    // For a handler whose further ticks can change nothing: the wake-ups
    // stop, while Enabled and Interval read as before. The sleep ends on
    // Wake, on any setEnabled(false) or setInterval, and as soon as
    // stillIdle (when given) answers false; it is asked whenever the event
    // loop is about to wait and whenever it wakes up. A timer that is not
    // running does not sleep.
    void Sleep(std::function<bool()> stillIdle = {});
    bool Sleeping() const;
    void Wake();
    // Raised as a sleep ends, before anything else changes, with the number
    // of ticks a punctual timer would have delivered since the last real
    // one; then ticks go on at Interval from now.
    Event<std::int64_t> Woken;

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

namespace testing {

// Time for the timers of a test. While one exists no timer touches the
// system clock: time stands still until the test moves it on, and every
// tick comes from advance(), so a run can be replayed to the millisecond.
class ManualClock {
public:
    // timersMaySleep false: Sleep is ignored, so every due tick is
    // delivered, as by a timer that never rests.
    explicit ManualClock(bool timersMaySleep = true);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    // Milliseconds since the clock was made.
    std::int64_t now() const { return now_; }
    bool timersMaySleep() const { return maySleep_; }
    // Moves time on one millisecond at a time. Before each step the
    // sleeping timers are asked whether they may go on sleeping, as the
    // event loop asks before it waits; then every timer due at the new time
    // ticks, in the order the timers were made.
    void advance(std::int64_t ms);

private:
    std::int64_t now_ = 0;
    bool maySleep_;
};

}  // namespace testing

}  // namespace forms
