// The line record's memory after an hour of drawing: 3.6 million ticks of
// the drawing rule, simulated, for a few keys, with the process's resident
// memory before and after. Keys up to 360 repeat, so the record stops
// growing; the cap bounds the rest.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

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
    LineRecord record;
    const double k = 3.14 / 180;
    int a1 = 0, a2 = 0;
    const long before = residentKiB();
    for (long tick = 0; tick < 3600L * 1000; ++tick) {
        // The engine's rule, with its wrap before 16 bits would overflow.
        if (a1 + key1 > 32767) a1 %= 360;
        if (a2 + key2 > 32767) a2 %= 360;
        a1 += key1;
        a2 += key2;
        if (a1 >= 360) a1 -= 360;
        if (a2 >= 360) a2 -= 360;
        const float px = float(std::nearbyint(key3 * std::cos(a1 * k) + 150));
        const float py = float(std::nearbyint(key3 * std::sin(a1 * k) + 100));
        record.add(px, py, float(key4 * std::cos(a2 * k) + px), float(key4 * std::sin(a2 * k) + py), 0xFF0000);
    }
    const long after = residentKiB();
    std::printf("keys %3d %3d %3d %3d: %7zu lines recorded%s, resident memory %6ld KiB -> %6ld KiB (+%ld KiB)\n", key1,
                key2, key3, key4, record.lines().size(), record.complete() ? "" : " (past the cap: bitmap only)",
                before, after, after - before);
}

}  // namespace

int main() {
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
    return 0;
}
