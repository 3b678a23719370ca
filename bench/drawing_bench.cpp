// The drawing tick, the program's hot path: the real main window drawing a
// rosette beside a naive loop (a QTimer at 1 ms, a QPainter opened per
// tick, update() of the line's rectangle, one repaint per tick), both on
// the offscreen platform in the same run.
//
// Prints for both: ticks delivered per second (limit 1000), CPU share while
// drawing, and for the real window the CPU share while idle. With
// --instructions it runs each again under callgrind and prints
// instructions per tick (stable on a noisy machine; needs valgrind).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>
#include <valgrind/callgrind.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "app/forms/runtime.h"
#include "app/module1.h"
#include "app/windows.h"
#include "bench/naive_loop.h"
#include "drawing/drawing.h"
#include "drawing/form1.h"

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A real event loop (no busy polling), checked every few milliseconds.
template <class Done>
void runLoopUntil(Done done, int checkMs = 5) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done()) loop.quit();
    });
    check.start(checkMs);
    loop.exec();
}

struct Run {
    double ticksPerSecond = 0;
    double cpuShare = 0;
};

// Runs the event loop until `ticks` ticks or `seconds` have passed.
template <class Start, class Stop>
Run measure(Start start, Stop stop, int& counter, int ticks, double seconds, bool instrument) {
    QElapsedTimer wall;
    counter = 0;
    const double cpu0 = cpuSeconds();
    wall.start();
    if (instrument) CALLGRIND_TOGGLE_COLLECT;
    start();
    runLoopUntil([&] { return counter >= ticks || wall.elapsed() >= seconds * 1000; });
    stop();
    if (instrument) CALLGRIND_TOGGLE_COLLECT;
    const double elapsed = wall.nsecsElapsed() / 1e9;
    return {counter / elapsed, (cpuSeconds() - cpu0) / elapsed};
}

int counter = 0;

void setUpReal() {
    Main();
    Form1& f = form1();
    f.setVisible(true);
    f.setWidth((300 + 70) * 15);
    f.setHeight(3300 + 60 * 15);
    // Keys whose figure keeps forming for half a minute: a finished one
    // lets the timer sleep (quiet_bench measures that), which is not the
    // cost of drawing.
    const char* keys[] = {"7", "361", "50", "30"};
    for (int i = 1; i <= 4; ++i) f.Text1(i).setText(QString::fromLatin1(keys[i - 1]));
    f.Timer1.Tick = [&f] {
        f.Timer1_Timer();
        ++counter;
    };
}

Run runReal(int ticks, double seconds, bool instrument) {
    return measure([] { StartDrawing(); }, [] { StopDrawing(); }, counter, ticks, seconds, instrument);
}

Run runNaive(NaiveLoop& c, int ticks, double seconds, bool instrument) {
    c.onTick = [] { ++counter; };
    return measure([&] { c.start(); }, [&] { c.stop(); }, counter, ticks, seconds, instrument);
}

double idleShare(double seconds) {
    QElapsedTimer wall;
    const double cpu0 = cpuSeconds();
    wall.start();
    // Checked rarely, so that the measurement itself does not wake the
    // process more than the program does.
    runLoopUntil([&] { return wall.elapsed() >= seconds * 1000; }, 500);
    return (cpuSeconds() - cpu0) / (wall.nsecsElapsed() / 1e9);
}

// Instructions per tick of one mode, from a child run under callgrind that
// collects only while drawing.
double instructionsPerTick(const char* self, const char* mode, int ticks) {
    const QString out = QDir::temp().filePath(
        QStringLiteral("vireta-callgrind-%1-%2.out").arg(mode).arg(QCoreApplication::applicationPid()));
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("valgrind"), {QStringLiteral("--tool=callgrind"), QStringLiteral("--collect-atstart=no"),
                                         QStringLiteral("--callgrind-out-file=") + out, QString::fromLocal8Bit(self),
                                         QStringLiteral("--child"), QString::fromLatin1(mode), QString::number(ticks)});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) return -1;
    QFile f(out);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    double total = -1;
    int delivered = ticks;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        if (line.startsWith("totals:") || line.startsWith("summary:"))
            total = line.split(' ').value(1).trimmed().toDouble();
    }
    f.remove();
    const QByteArray report = p.readAllStandardOutput();
    if (int at = report.indexOf("ticks="); at >= 0) delivered = report.mid(at + 6).trimmed().toInt();
    return delivered > 0 && total > 0 ? total / delivered : -1;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    forms::Runtime runtime(argc, argv);
    forms::testing::seams().messageBox = [](const forms::testing::MessageRecord&) {};
    forms::testing::seams().appPath = QDir::tempPath();

    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) {
        const int ticks = std::atoi(argv[3]);
        if (std::strcmp(argv[2], "real") == 0) {
            setUpReal();
            runReal(ticks, 600, true);
        } else {
            NaiveLoop c;
            c.show();
            runNaive(c, ticks, 600, true);
        }
        std::printf("ticks=%d\n", counter);
        DestroyWindows();
        return 0;
    }

    const double seconds = 5;
    setUpReal();
    const Run real = runReal(1 << 30, seconds, false);
    const double idle = idleShare(3);
    DestroyWindows();
    NaiveLoop naive;
    naive.show();
    const Run naiveRun = runNaive(naive, 1 << 30, seconds, false);

    std::printf("real window: %7.1f ticks/s (limit 1000), CPU %5.1f%% of a core while drawing, %5.2f%% idle\n",
                real.ticksPerSecond, real.cpuShare * 100, idle * 100);
    std::printf("naive loop:  %7.1f ticks/s (limit 1000), CPU %5.1f%% of a core while drawing\n",
                naiveRun.ticksPerSecond, naiveRun.cpuShare * 100);

    if (argc >= 2 && std::strcmp(argv[1], "--instructions") == 0) {
        const double ours = instructionsPerTick(argv[0], "real", 3000);
        const double theirs = instructionsPerTick(argv[0], "naive", 3000);
        std::printf("instructions per tick: real %.0f, naive %.0f, ratio %.2f (target <= 0.65)\n", ours, theirs,
                    ours / theirs);
    }
    return 0;
}
