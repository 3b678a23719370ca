// What a rosette costs once it is finished, beside what it costs while it
// still forms and beside a plain QTimer loop that draws with QPainter: the
// real main window on the offscreen platform, each phase a few seconds of a
// real event loop with nothing else to wake it.
//
// Prints per phase: drawing ticks per second, wake-ups of the program's
// thread per second (its voluntary context switches: each return from a
// wait is one) and the CPU share of one core. Targets: at least 990 ticks/s
// while forming, the long figure included; once finished, and for a figure
// of one point after a second, 0 ticks/s and under 0.1% of a core.
//
//   quiet_bench [seconds per phase, default 5]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/forms/runtime.h"
#include "app/module1.h"
#include "app/windows.h"
#include "bench/naive_loop.h"
#include "drawing/drawing.h"
#include "drawing/form1.h"

namespace {

struct Usage {
    double cpu = 0;
    long wakeUps = 0;
    static Usage now() {
        rusage self{}, thread{};
        getrusage(RUSAGE_SELF, &self);
        getrusage(RUSAGE_THREAD, &thread);
        auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        return {seconds(self.ru_utime) + seconds(self.ru_stime), thread.ru_nvcsw};
    }
};

struct Phase {
    double ticksPerSecond = 0;
    double wakeUpsPerSecond = 0;
    double cpuShare = 0;
};

long ticks = 0;

// One wait for the whole phase: the measurement adds a single wake-up.
Phase measure(double seconds) {
    ticks = 0;
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    const Usage before = Usage::now();
    QElapsedTimer wall;
    wall.start();
    loop.exec();
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    const Usage after = Usage::now();
    return {double(ticks) / elapsed, double(after.wakeUps - before.wakeUps) / elapsed,
            (after.cpu - before.cpu) / elapsed};
}

void settle(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void startReal(const char* k1, const char* k2, const char* k3, const char* k4) {
    Form1& f = form1();
    const char* keys[] = {k1, k2, k3, k4};
    for (int i = 1; i <= 4; ++i) f.Text1(i).setText(QString::fromLatin1(keys[i - 1]));
    StartDrawing();
}

void print(const char* name, const Phase& p) {
    std::printf("  %-34s %9.1f %11.1f %9.3f%%\n", name, p.ticksPerSecond, p.wakeUpsPerSecond, p.cpuShare * 100);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    forms::Runtime runtime(argc, argv);
    forms::testing::seams().messageBox = [](const forms::testing::MessageRecord&) {};
    forms::testing::seams().appPath = QDir::tempPath();
    const double seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    Main();
    Form1& f = form1();
    f.setVisible(true);
    f.setWidth((300 + 70) * 15);
    f.setHeight(3300 + 60 * 15);
    f.Timer1.Tick = [&f] {
        ++ticks;
        f.Timer1_Timer();
    };

    // 7 and 361 take 32,407 ticks to complete: still forming throughout.
    startReal("7", "361", "60", "40");
    const Phase forming = measure(seconds);
    StopDrawing();

    // 5 and 7 are complete after 360 ticks; a second is plenty.
    startReal("5", "7", "50", "30");
    settle(1);
    const bool asleep = f.Timer1.Sleeping();
    const Phase finished = measure(seconds);
    const bool stillOn = f.Timer1.Enabled() && ButtonCaption == QStringLiteral("Stop");
    StopDrawing();
    const Phase stopped = measure(seconds);

    // One point, whose joint cycle is a million ticks: asleep after the
    // first.
    startReal("367", "373", "0", "0");
    settle(1);
    const bool pointAsleep = f.Timer1.Sleeping();
    const Phase point = measure(seconds);
    StopDrawing();

    // 361 and 371 repeat only after 1,587,607 ticks, about 26 minutes, and
    // the canvas fills some minutes before that: this phase sees it form,
    // tracing the lines to come at first.
    startReal("361", "371", "100", "50");
    const Phase longForming = measure(seconds);
    // The lines to come are worked out within some 20,000 ticks; after that
    // the tick is back to its plain cost.
    settle(std::max(0.0, 25 - seconds));
    const Phase longTraced = measure(seconds);
    StopDrawing();
    DestroyWindows();

    NaiveLoop plain;
    plain.onTick = [] { ++ticks; };
    plain.show();
    settle(0.2);
    plain.start();
    const Phase qtLoop = measure(seconds);
    plain.stop();

    std::printf("drawing at 1 ms, %.0f s per phase\n", seconds);
    std::printf("  %-34s %9s %11s %10s\n", "", "ticks/s", "wake-ups/s", "CPU");
    print("forming (7 361 60 40)", forming);
    print("finished (5 7 50 30, after 1 s)", finished);
    print("stopped", stopped);
    print("one point (367 373 0 0, after 1 s)", point);
    print("long figure forming (361 371 100 50)", longForming);
    print("the same, from 25 s on", longTraced);
    print("plain QTimer + QPainter loop", qtLoop);
    std::printf("timer asleep once finished: %s; on one point: %s; still drawing by every property: %s\n",
                asleep ? "yes" : "no", pointAsleep ? "yes" : "no", stillOn ? "yes" : "no");
    std::printf("CPU while forming against the plain loop: %.2f; the long figure: %.2f, from 25 s on %.2f\n",
                forming.cpuShare / qtLoop.cpuShare, longForming.cpuShare / qtLoop.cpuShare,
                longTraced.cpuShare / qtLoop.cpuShare);
    const bool ok = forming.ticksPerSecond >= 990 && finished.ticksPerSecond == 0 && finished.cpuShare < 0.001 &&
                    point.ticksPerSecond == 0 && point.cpuShare < 0.001 && longForming.ticksPerSecond >= 990 &&
                    longTraced.ticksPerSecond >= 990;
    std::printf("targets (>= 990 ticks/s forming; 0 ticks/s and < 0.1%% CPU finished or one point): %s\n",
                ok ? "met" : "missed");
    return 0;
}
