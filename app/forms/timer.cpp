#include "app/forms/timer.h"

#include "app/forms/types.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <memory>

namespace forms {

namespace {

constexpr int kMaxInterval = 65535;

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

}  // namespace

struct Timer::Impl {
    explicit Impl(Timer& owner) : owner(owner) {}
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

    bool running() const { return enabled && interval > 0; }
    void open();
    void apply();
    void onExpired();
    void deliver();
};

Timer::Impl::~Impl() {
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

void Timer::Impl::apply() {
    if (!running()) {
        // Disarming also clears the expiry count, so a wake-up that is
        // already on its way finds nothing to read and delivers nothing.
        if (notifier) {
            const itimerspec off{};
            ::timerfd_settime(fd, 0, &off, nullptr);
            notifier->setEnabled(false);
        }
        if (fallback) fallback->stop();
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
    if (!running() || inTick) return;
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
            if (d.notifier && d.running()) d.notifier->setEnabled(true);
        }
    } scope(*this);
    owner.Tick.raise();
}

Timer::Timer() : d_(std::make_unique<Impl>(*this)) {}

Timer::~Timer() = default;

int Timer::Interval() const { return d_->interval; }

void Timer::setInterval(int ms) {
    if (ms < 0 || ms > kMaxInterval) Raise(ErrInvalidProperty, QStringLiteral("Invalid property value"));
    d_->interval = ms;
    d_->apply();
}

bool Timer::Enabled() const { return d_->enabled; }

void Timer::setEnabled(bool enabled) {
    if (enabled == d_->enabled) return;
    d_->enabled = enabled;
    d_->apply();
}

}  // namespace forms
