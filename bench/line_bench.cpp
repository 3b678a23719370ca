// What one line costs on a persistent surface, its request to repaint
// included, beside a bare QPainter::drawLine into a QImage in the same run.
// Prints nanoseconds per line for both and their ratio (target: at most 1.5).
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/forms/controls.h"
#include "app/forms/runtime.h"
#include "app/forms/window.h"

namespace {

// Times two ways of drawing over the same list of segments, worked out beforehand so that no
// trigonometry falls inside the clock. One template times both, so loop and call overhead are
// treated alike on each side. The forms surface goes first, inside a shown window; the bare
// painter follows on an image of the same size, opened once for all its lines.
struct Segment {
    float x1, y1, x2, y2;
};

// Rosette-like lines on a 300 by 200 surface: 30 pixels long, every angle.
std::vector<Segment> segments() {
    std::vector<Segment> out;
    const double k = 3.14 / 180;
    int a1 = 0, a2 = 0;
    for (int i = 0; i < 4096; ++i) {
        a1 = (a1 + 5) % 360;
        a2 = (a2 + 7) % 360;
        // The start is rounded to whole pixels, the end is not: the first pass has angles 5 and 7
        // and gives (210, 105) to about (239.8, 108.7). Radii 60 and 30 around (150, 100) keep
        // every line inside the surface.
        const float px = float(std::nearbyint(60 * std::cos(a1 * k) + 150));
        const float py = float(std::nearbyint(60 * std::sin(a1 * k) + 100));
        out.push_back({px, py, float(30 * std::cos(a2 * k) + px), float(30 * std::sin(a2 * k) + py)});
    }
    return out;
}

template <class F>
double nanosPerLine(const std::vector<Segment>& segs, F&& draw) {
    constexpr int kRounds = 200;
    double best = 1e30;
    for (int rep = 0; rep < 7; ++rep) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int r = 0; r < kRounds; ++r)
            for (const Segment& s : segs) draw(s);
        const auto t1 = std::chrono::steady_clock::now();
        // One repetition draws 200 * 4096 = 819,200 lines; the fastest of seven counts, as
        // interruptions only add time. An empty list would divide by zero.
        best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / (kRounds * segs.size()));
    }
    return best;
}

struct Canvas : forms::Window {
    Canvas() {
        setDesignSize(320, 220);
        surface.setWidth(300);
        surface.setHeight(200);
        surface.setBackColor(0);
    }
    forms::PictureBox surface{*this};
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    forms::InitToolkit();
    const auto segs = segments();

    Canvas canvas;
    canvas.Show();
    const double ours =
        nanosPerLine(segs, [&](const Segment& s) { canvas.surface.Line(s.x1, s.y1, s.x2, s.y2, 0xFF0000); });
    // Events still queued from the lines are handled here, outside both timings.
    QApplication::processEvents();

    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setPen(QColor(0, 0, 255));
    const double bare =
        nanosPerLine(segs, [&](const Segment& s) { painter.drawLine(QPointF(s.x1, s.y1), QPointF(s.x2, s.y2)); });
    painter.end();

    std::printf("forms Line (with repaint request): %8.1f ns/line\n", ours);
    std::printf("bare QPainter::drawLine:           %8.1f ns/line\n", bare);
    std::printf("ratio ours/bare: %.2f (target <= 1.50)\n", ours / bare);
    return 0;
}
