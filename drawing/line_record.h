// Every line drawn on the canvas since it was last cleared, so that the
// drawing can also leave as a vector picture. Rosettes repeat: a line that
// is already recorded (same end points, same colour) is not kept twice, as
// long as no line of another colour was drawn since.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <unordered_set>
#include <vector>

#include "app/forms/types.h"

class LineRecord {
public:
    struct Line {
        float x1, y1, x2, y2;
        forms::Long colour;
        friend bool operator==(const Line&, const Line&) = default;
    };

    // For keys up to 360 both angles stay within one turn, so there are at
    // most 360 by 360 different lines; keys beyond that wander through
    // more, and past this many the picture leaves as a bitmap alone.
    static constexpr std::size_t kCapacity = 360 * 360;

    void add(float x1, float y1, float x2, float y2, forms::Long colour);
    // Whether add() would leave the record as it is.
    bool keeps(float x1, float y1, float x2, float y2, forms::Long colour) const;
    void clear();
    // False once more different lines were drawn than the record holds.
    bool complete() const { return !overflowed_; }
    const std::vector<Line>& lines() const { return lines_; }

private:
    struct Hash {
        std::size_t operator()(const Line& l) const noexcept;
    };
    std::vector<Line> lines_;
    std::unordered_set<Line, Hash> seen_;
    bool overflowed_ = false;
};

// The canvas as SVG: its size as the view box, the background, the bevel's
// four edges and every recorded line in drawing order, crisp.
QByteArray CanvasSvg(int width, int height, forms::Long background, forms::Long bottomRight, forms::Long topLeft,
                     const LineRecord& record);
