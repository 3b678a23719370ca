// A rosette drawn into a file against the same rosette drawn in the window,
// in one run: vireta --render from exec to exit (a process of its own, on
// the offscreen platform it chooses itself), and the real main window on the
// offscreen platform from Start until its timer rests over the complete
// figure, ticking at 1 ms as a user watches it.
//
// Prints for each figure the median of the runs of both and the ratio,
// window time over render time.
//
//   render_bench [runs, default 5]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/forms/runtime.h"
#include "app/forms/timer.h"
#include "app/module1.h"
#include "app/windows.h"
#include "drawing/drawing.h"
#include "drawing/form1.h"

extern char** environ;

namespace {

struct Figure {
    const char* keys[4];
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Seconds from exec to exit; negative when the render failed.
double renderOnce(const Figure& fig, const std::string& out) {
    std::vector<std::string> args{VIRETA_BINARY, "--render",  fig.keys[0], fig.keys[1],
                                  fig.keys[2],   fig.keys[3], "-o",        out};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// Seconds from Start until the window's timer rests over the complete figure.
double windowOnce(const Figure& fig) {
    Form1& f = form1();
    if (f.Timer1.Enabled()) StopDrawing();
    for (int i = 1; i <= 4; ++i) f.Text1(i).setText(QString::fromLatin1(fig.keys[i - 1]));
    QElapsedTimer t;
    t.start();
    StartDrawing();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (f.Timer1.Sleeping() || t.elapsed() > 60000) loop.quit();
    });
    poll.start(1);
    loop.exec();
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    return f.Timer1.Sleeping() ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    forms::Runtime runtime(argc, argv);
    forms::testing::seams().messageBox = [](const forms::testing::MessageRecord&) {};
    QTemporaryDir dir;
    forms::testing::seams().appPath = dir.path();
    Main();
    form1().setVisible(true);

    const Figure figures[] = {{{"5", "7", "50", "30"}}, {{"999", "998", "100", "50"}}};
    std::printf("a complete rosette, median of %d runs\n", runs);
    std::printf("  %-18s %14s %14s %8s\n", "keys", "render (s)", "window (s)", "ratio");
    bool ok = true;
    for (const Figure& fig : figures) {
        std::vector<double> render, window;
        for (int i = 0; i < runs; ++i) {
            render.push_back(renderOnce(fig, dir.filePath(QStringLiteral("out.png")).toStdString()));
            window.push_back(windowOnce(fig));
        }
        const double r = median(render), w = median(window);
        ok = ok && *std::min_element(render.begin(), render.end()) > 0 &&
             *std::min_element(window.begin(), window.end()) > 0;
        const std::string keys = std::string(fig.keys[0]) + " " + fig.keys[1] + " " + fig.keys[2] + " " + fig.keys[3];
        std::printf("  %-18s %14.3f %14.3f %7.1fx\n", keys.c_str(), r, w, w / r);
    }
    DestroyWindows();
    if (!ok) std::printf("a run failed: the figures above are not to be trusted\n");
    return ok ? 0 : 1;
}
