// The timer control. It raises Tick once per Interval milliseconds while it
// is Enabled; an Interval of 0 never ticks. The drawing relies on a 1 ms
// timer really ticking about a thousand times a second, so ticks follow
// absolute deadlines of the system clock instead of being re-armed from the
// previous (late) tick.
#pragma once

#include "app/forms/event.h"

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

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace forms
