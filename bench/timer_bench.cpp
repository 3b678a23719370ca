// How close the runtime's 1 ms timer comes to a thousand ticks a second, next
// to Qt's own precise timer in the same process, and what it costs in CPU
// time while it runs and while it is stopped.
//
//   timer_bench [seconds per phase, default 5]

#include "app/forms/timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Phase {
    long ticks = 0;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double longestGapMs = 0;

    double ticksPerSecond() const { return double(ticks) / wallSeconds; }
    double cpuPerSecond() const { return cpuSeconds / wallSeconds; }
};

// Runs the event loop for the given time with start() switching a timer on;
// the timer's handler calls the returned tick().
class Measure {
public:
    void tick() {
        const qint64 now = clock_.nsecsElapsed();
        if (phase_.ticks > 0) phase_.longestGapMs = std::max(phase_.longestGapMs, double(now - last_) / 1e6);
        last_ = now;
        ++phase_.ticks;
    }

    Phase run(int seconds, const std::function<void()>& start, const std::function<void()>& stop) {
        phase_ = {};
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        const double cpuBefore = cpuSeconds();
        clock_.start();
        start();
        loop.exec();
        stop();
        phase_.wallSeconds = double(clock_.nsecsElapsed()) / 1e9;
        phase_.cpuSeconds = cpuSeconds() - cpuBefore;
        return phase_;
    }

private:
    QElapsedTimer clock_;
    qint64 last_ = 0;
    Phase phase_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    Measure measure;

    forms::Timer ours;
    ours.Tick = [&] { measure.tick(); };
    ours.setInterval(1);
    const Phase runtime = measure.run(
        seconds, [&] { ours.setEnabled(true); }, [&] { ours.setEnabled(false); });

    QTimer plain;
    plain.setTimerType(Qt::PreciseTimer);
    plain.setInterval(1);
    QObject::connect(&plain, &QTimer::timeout, [&] { measure.tick(); });
    const Phase qt = measure.run(
        seconds, [&] { plain.start(); }, [&] { plain.stop(); });

    // Our timer has been running and holds its descriptor: this is the
    // stopped state of a window whose drawing has ended.
    const Phase idle = measure.run(
        seconds, [] {}, [] {});

    std::printf("1 ms timer over %d s per phase (limit 1000 ticks/s)\n", seconds);
    std::printf("  %-22s %10s %14s %12s\n", "", "ticks/s", "longest gap ms", "CPU s/s");
    std::printf("  %-22s %10.1f %14.2f %12.4f\n", "forms::Timer", runtime.ticksPerSecond(), runtime.longestGapMs,
                runtime.cpuPerSecond());
    std::printf("  %-22s %10.1f %14.2f %12.4f\n", "QTimer PreciseTimer", qt.ticksPerSecond(), qt.longestGapMs,
                qt.cpuPerSecond());
    std::printf("  %-22s %10s %14s %12.4f\n", "forms::Timer disabled", "-", "-", idle.cpuPerSecond());
    std::printf("ratio forms::Timer / QTimer: %.3f\n", runtime.ticksPerSecond() / qt.ticksPerSecond());
    std::printf("forms::Timer %s the target of 990 ticks/s\n", runtime.ticksPerSecond() >= 990 ? "meets" : "misses");
    if (idle.ticks != 0) std::printf("error: %ld ticks while disabled\n", idle.ticks);
    return idle.ticks == 0 ? 0 : 1;
}
