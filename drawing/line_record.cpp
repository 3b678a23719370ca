#include "drawing/line_record.h"

#include <QString>

#include <bit>
#include <cmath>

std::size_t LineRecord::Hash::operator()(const Line& l) const noexcept {
    std::size_t h = std::hash<std::uint32_t>()(std::uint32_t(l.colour));
    for (float v : {l.x1, l.y1, l.x2, l.y2}) h = h * 1000003u ^ std::bit_cast<std::uint32_t>(v);
    return h;
}

void LineRecord::add(float x1, float y1, float x2, float y2, forms::Long colour) {
    if (overflowed_) return;
    const Line line{x1, y1, x2, y2, colour};
    // A line drawn again in the colour it already has changes no pixel, so
    // long as no other colour came in between: a line drawn over it in
    // another colour since then lies under it again now, and the picture
    // must keep that order.
    if (!lines_.empty() && lines_.back().colour != colour) seen_.clear();
    if (seen_.count(line)) return;
    if (lines_.size() >= kCapacity) {
        // The vector picture could no longer be complete: drop it whole
        // rather than offer a figure with lines missing.
        overflowed_ = true;
        lines_ = {};
        seen_ = {};
        return;
    }
    lines_.push_back(line);
    seen_.insert(line);
}

bool LineRecord::keeps(float x1, float y1, float x2, float y2, forms::Long colour) const {
    if (overflowed_) return true;
    return !lines_.empty() && lines_.back().colour == colour && seen_.count(Line{x1, y1, x2, y2, colour});
}

void LineRecord::clear() {
    lines_.clear();
    seen_.clear();
    overflowed_ = false;
}

namespace {

QByteArray hexColour(forms::Long c) {
    return QStringLiteral("#%1%2%3")
        .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toLatin1();
}

// Pixel (x, y) of the canvas covers the square from x to x + 1; a line
// through pixel centres lies half a pixel in.
QByteArray coord(double v) { return QByteArray::number(std::round((v + 0.5) * 1000) / 1000, 'g', 10); }

QByteArray rect(int x, int y, int w, int h, forms::Long c) {
    return "<rect x=\"" + QByteArray::number(x) + "\" y=\"" + QByteArray::number(y) + "\" width=\"" +
           QByteArray::number(w) + "\" height=\"" + QByteArray::number(h) + "\" fill=\"" + hexColour(c) + "\"/>\n";
}

}  // namespace

QByteArray CanvasSvg(int width, int height, forms::Long background, forms::Long bottomRight, forms::Long topLeft,
                     const LineRecord& record) {
    QByteArray svg;
    svg.reserve(int(128 + record.lines().size() * 96));
    const QByteArray w = QByteArray::number(width), h = QByteArray::number(height);
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + w + "\" height=\"" + h +
           "\" viewBox=\"0 0 " + w + " " + h + "\" shape-rendering=\"crispEdges\">\n";
    svg += rect(0, 0, width, height, background);
    // The bevel is painted when the canvas is cleared, so lines lie over it.
    svg += rect(0, 0, width - 1, 1, topLeft);
    svg += rect(0, 0, 1, height - 1, topLeft);
    svg += rect(0, height - 1, width, 1, bottomRight);
    svg += rect(width - 1, 0, 1, height, bottomRight);
    svg += "<g fill=\"none\" stroke-width=\"1\" stroke-linecap=\"square\">\n";
    for (const LineRecord::Line& l : record.lines()) {
        svg += "<line x1=\"" + coord(std::nearbyint(l.x1)) + "\" y1=\"" + coord(std::nearbyint(l.y1)) + "\" x2=\"" +
               coord(std::nearbyint(l.x2)) + "\" y2=\"" + coord(std::nearbyint(l.y2)) + "\" stroke=\"" +
               hexColour(l.colour) + "\"/>\n";
    }
    svg += "</g>\n";
    svg += "</svg>\n";
    return svg;
}
