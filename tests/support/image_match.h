// How closely a picture drawn by a vector renderer matches a bitmap drawn
// line by line: the two rasterise lines a little differently.
#pragma once

#include <QImage>

namespace testsupport {

// The share of a's pixels that b has in the same colour within one pixel.
inline double MatchShare(const QImage& a, const QImage& b) {
    long matching = 0, total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            ++total;
            const QRgb c = a.pixel(x, y) & 0xFFFFFF;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    found = b.rect().contains(nx, ny) && (b.pixel(nx, ny) & 0xFFFFFF) == c;
                }
            matching += found;
        }
    return double(matching) / double(total);
}

}  // namespace testsupport
