#include "app/forms/timer.h"

#include "app/forms/types.h"

#include <QAbstractEventDispatcher>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace forms {

namespace {

constexpr int kMaxInterval = 65535;
constexpr std::int64_t kNsPerMs = 1000000;

// A periodic kernel timer: the first expiry one period from now, then every
// period after that on a fixed grid, so a late wake-up does not push the
// following ones back (which is what holds a re-armed 1 ms timer to about
// 900 ticks a second).
itimerspec periodOf(int ms) {
    itimerspec period{};
    period.it_interval.tv_sec = ms / 1000;
    period.it_interval.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    period.it_value = period.it_interval;
    return period;
}

testing::ManualClock* manualClock = nullptr;

// Every timer alive, in the order they were made: the manual clock ticks
// them in that order, and the event loop's hook looks for sleepers here.
std::vector<Timer::Impl*>& registry() {
    // Never destroyed: windows held in statics end their timers at exit,
    // after the statics of this file may have gone.
    static auto* timers = new std::vector<Timer::Impl*>;
    return *timers;
}

bool registered(const Timer::Impl* impl) {
    const auto& timers = registry();
    return std::find(timers.begin(), timers.end(), impl) != timers.end();
}

// The same monotonic clock the kernel timer runs on.
std::int64_t nowNs() {
    if (manualClock) return manualClock->now() * kNsPerMs;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void askSleepers();

// Sleepers are asked whenever the event loop is about to wait and when it
// wakes: that is when a handler may have changed what they depend on. One
// connection per dispatcher, made when the first timer goes to sleep.
void watchEventLoop() {
    static QPointer<QAbstractEventDispatcher> watched;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || watched == dispatcher) return;
    watched = dispatcher;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [] { askSleepers(); });
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, [] { askSleepers(); });
}

}  // namespace

struct Timer::Impl {
    explicit Impl(Timer& owner) : owner(owner) { registry().push_back(this); }
    ~Impl();

    Timer& owner;
    int interval = 0;
    bool enabled = false;

    // Made on first use: a timer that is never enabled costs no descriptor,
    // and the notifier needs the application's event dispatcher to exist.
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    // Only when no timer descriptor can be had (descriptors exhausted): Qt's
    // own timer is less regular, but the drawing goes on.
    std::unique_ptr<QTimer> fallback;

    bool inTick = false;
    // A tick watches this to find out whether its own handler destroyed the
    // timer, in which case there is nothing left to touch.
    std::shared_ptr<const bool> lifetime = std::make_shared<const bool>(true);

    bool sleeping = false;
    std::function<bool()> stillIdle;
    std::int64_t lastTickNs = 0;
    std::int64_t sleptSinceNs = 0;
    // Under a manual clock: when the next tick is due, in its milliseconds.
    std::int64_t nextDueMs = 0;

    bool running() const { return enabled && interval > 0; }
    bool armed() const { return running() && !sleeping; }
    void open();
    void disarm();
    void apply();
    std::int64_t endSleep();
    void onExpired();
    void deliver();
};

Timer::Impl::~Impl() {
    auto& timers = registry();
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
    // Inside its own tick the notifier (or fallback timer) is still emitting
    // the signal that got us here; it goes later, silenced and cut off.
    if (notifier) {
        notifier->setEnabled(false);
        QObject::disconnect(notifier.get(), nullptr, nullptr, nullptr);
        if (inTick)
            notifier.release()->deleteLater();
        else
            notifier.reset();
    }
    if (fd >= 0) ::close(fd);
    if (fallback) {
        fallback->stop();
        QObject::disconnect(fallback.get(), nullptr, nullptr, nullptr);
        if (inTick)
            fallback.release()->deleteLater();
        else
            fallback.reset();
    }
}

void Timer::Impl::open() {
    fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd >= 0) {
        notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        notifier->setEnabled(false);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this] { onExpired(); });
        return;
    }
    fallback = std::make_unique<QTimer>();
    fallback->setTimerType(Qt::PreciseTimer);
    QObject::connect(fallback.get(), &QTimer::timeout, fallback.get(), [this] { deliver(); });
}

void Timer::Impl::disarm() {
    // Disarming also clears the expiry count, so a wake-up that is already
    // on its way finds nothing to read and delivers nothing.
    if (notifier) {
        const itimerspec off{};
        ::timerfd_settime(fd, 0, &off, nullptr);
        notifier->setEnabled(false);
    }
    if (fallback) fallback->stop();
}

void Timer::Impl::apply() {
    if (!armed() || manualClock) {
        disarm();
        if (manualClock && armed()) nextDueMs = manualClock->now() + interval;
        return;
    }
    if (!notifier && !fallback) open();
    if (notifier) {
        const itimerspec period = periodOf(interval);
        ::timerfd_settime(fd, 0, &period, nullptr);
        // During a tick the notifier stays off; the tick turns it back on
        // when its handler returns.
        notifier->setEnabled(!inTick);
    } else {
        fallback->start(interval);
    }
}

// The ticks a punctual timer would have given while this one slept.
std::int64_t Timer::Impl::endSleep() {
    sleeping = false;
    stillIdle = {};
    const std::int64_t slept = nowNs() - sleptSinceNs;
    return slept > 0 && interval > 0 ? slept / (std::int64_t(interval) * kNsPerMs) : 0;
}

void Timer::Impl::onExpired() {
    // Due while our own handler still runs (inside a message box, say): no
    // re-entrant tick, and no more wake-ups until the handler is back. The
    // expiry stays unread, so the tick follows as soon as it returns.
    if (inTick) {
        notifier->setEnabled(false);
        return;
    }
    std::uint64_t expirations = 0;
    // Nothing to read means the timer was disarmed or re-armed since the
    // wake-up was queued: that tick is void. The count itself is ignored on
    // purpose: however many periods passed, one tick per wake-up.
    if (::read(fd, &expirations, sizeof expirations) != sizeof expirations) return;
    deliver();
}

void Timer::Impl::deliver() {
    if (!armed() || inTick) return;
    lastTickNs = nowNs();
    // Undone on the way out, also when End unwinds through a nested tick.
    struct TickScope {
        Impl& d;
        std::weak_ptr<const bool> alive;
        explicit TickScope(Impl& d) : d(d), alive(d.lifetime) { d.inTick = true; }
        ~TickScope() {
            if (alive.expired()) return;
            d.inTick = false;
            // Wake-ups that came in meanwhile switched the notifier off. (Qt's
            // own timer, the fallback, never fires into a slot still running.)
            if (d.notifier && d.armed() && !manualClock) d.notifier->setEnabled(true);
        }
    } scope(*this);
    owner.Tick.raise();
}

namespace {

void askSleepers() {
    // A sleeper's Woken handler may end or make timers: go by a copy.
    const std::vector<Timer::Impl*> timers = registry();
    for (Timer::Impl* t : timers) {
        if (!registered(t) || !t->sleeping || !t->stillIdle) continue;
        if (!t->stillIdle()) t->owner.Wake();
    }
}

}  // namespace

Timer::Timer() : d_(std::make_unique<Impl>(*this)) {}

Timer::~Timer() = default;

int Timer::Interval() const { return d_->interval; }

void Timer::setInterval(int ms) {
    if (ms < 0 || ms > kMaxInterval) Raise(ErrInvalidProperty);
    if (d_->sleeping) Woken.raise(d_->endSleep());
    d_->interval = ms;
    d_->apply();
}

bool Timer::Enabled() const { return d_->enabled; }

void Timer::setEnabled(bool enabled) {
    if (enabled == d_->enabled) return;
    if (d_->sleeping) Woken.raise(d_->endSleep());
    d_->enabled = enabled;
    d_->apply();
}

void Timer::Sleep(std::function<bool()> stillIdle) {
    if (!d_->running() || d_->sleeping) return;
    if (manualClock && !manualClock->timersMaySleep()) return;
    d_->sleeping = true;
    d_->stillIdle = std::move(stillIdle);
    // From inside a tick the sleep counts from that tick, which a punctual
    // timer would have delivered on time.
    d_->sleptSinceNs = d_->inTick ? d_->lastTickNs : nowNs();
    d_->disarm();
    if (!manualClock) watchEventLoop();
}

bool Timer::Sleeping() const { return d_->sleeping; }

void Timer::Wake() {
    if (!d_->sleeping) return;
    const std::int64_t missed = d_->endSleep();
    Woken.raise(missed);
    // The handler may have changed the timer itself; whatever it left is
    // what runs now.
    if (!d_->sleeping) d_->apply();
}

namespace testing {

ManualClock::ManualClock(bool timersMaySleep) : maySleep_(timersMaySleep) {
    manualClock = this;
    for (Timer::Impl* t : registry()) t->apply();
}

ManualClock::~ManualClock() {
    manualClock = nullptr;
    for (Timer::Impl* t : registry()) t->apply();
}

void ManualClock::advance(std::int64_t ms) {
    for (std::int64_t step = 0; step < ms; ++step) {
        askSleepers();
        ++now_;
        const std::vector<Timer::Impl*> timers = registry();
        for (Timer::Impl* t : timers) {
            if (!registered(t) || !t->armed() || t->nextDueMs > now_) continue;
            t->nextDueMs = now_ + t->interval;
            t->deliver();
        }
    }
}

}  // namespace testing

}  // namespace forms
