// The line record's memory after an hour of drawing: 3.6 million ticks of
// the main window's own tick, for a few keys, with the process's resident
// memory before and after. Keys up to 360 repeat, so the record stops
// growing; the cap bounds the rest.
//
// The ticks are called one after another, not paced by the timer: an hour
// of them takes seconds, and the record cannot tell the difference. One
// window draws for all keys in turn, as a user would; a record keeps the
// room it grew to after a clear, so a later key's growth shows only beyond
// that.
#include <QApplication>
#include <QDir>
#include <QString>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/forms/runtime.h"
#include "app/module1.h"
#include "app/windows.h"
#include "drawing/drawing.h"
#include "drawing/form1.h"
#include "drawing/line_record.h"

namespace {

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

void hour(int key1, int key2, int key3, int key4) {
    Form1& f = form1();
    const int keys[] = {key1, key2, key3, key4};
    for (int i = 1; i <= 4; ++i) f.Text1(i).setText(QString::number(keys[i - 1]));
    // Start clears the canvas and its record, as the user's Start does; the
    // timer itself stays off, the loop below is the timer.
    StartDrawing();
    f.Timer1.setEnabled(false);
    const long before = residentKiB();
    const auto t0 = std::chrono::steady_clock::now();
    constexpr long kTicks = 3600L * 1000;
    for (long tick = 0; tick < kTicks; ++tick) f.Timer1_Timer();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const long after = residentKiB();
    StopDrawing();
    std::printf(
        "keys %3d %3d %3d %3d: %7zu lines recorded%s, resident memory %6ld KiB -> %6ld KiB (+%ld KiB), %.2f us a "
        "tick\n",
        key1, key2, key3, key4, f.Lines.lines().size(), f.Lines.complete() ? "" : " (past the cap: bitmap only)",
        before, after, after - before, seconds * 1e6 / double(kTicks));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    forms::Runtime runtime(argc, argv);
    forms::testing::seams().messageBox = [](const forms::testing::MessageRecord&) {};
    forms::testing::seams().appPath = QDir::tempPath();
    Main();
    // The canvas at the size the drawing is usually watched at.
    Form1& f = form1();
    f.setVisible(true);
    f.setWidth((300 + 70) * 15);
    f.setHeight(3300 + 60 * 15);

    std::printf("an hour at 1000 ticks a second (cap %zu lines)\n", LineRecord::kCapacity);
    hour(5, 7, 50, 30);
    hour(1, 359, 60, 40);
    hour(359, 358, 70, 50);
    hour(999, 998, 60, 40);
    hour(7, 361, 60, 40);
    hour(361, 997, 90, 60);
    // The bound itself: a record filled to its cap with different lines.
    LineRecord full;
    const long before = residentKiB();
    for (std::size_t i = 0; i < LineRecord::kCapacity; ++i) full.add(float(i % 300), float(i / 300), 1.5f, 2.5f, 0xFF);
    std::printf("a full record: %zu lines, resident memory %ld KiB -> %ld KiB (+%ld KiB)\n", full.lines().size(),
                before, residentKiB(), residentKiB() - before);
    DestroyWindows();
    return 0;
}
