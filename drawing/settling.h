// When the rosette stops changing. The tick's rule sends each angle down a
// fixed walk that ends in a cycle (for keys up to 360 at once, for larger
// keys after the angle has grown and been folded back), so the lines the
// ticks draw from some tick on are known in advance: those of the rest of
// the lead-in and of one joint cycle of both angles. Once every pixel of
// those lines lies on the canvas in the drawing colour, and the line record
// already holds every one of them, no further tick can change anything.
// This is the arithmetic of that: which angles the walk reaches, which
// lines and pixels follow from them, and when that is all there already.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/forms/types.h"

// One tick's step of one angle: fold back into one turn before the step
// would leave 16 bits, add the key, take off one turn at 360 or more. A
// result outside 16 bits is the overflow the tick then raises.
int StepAngle(int angle, int key);

// The walk of one angle from a start: a lead-in, then a cycle.
class AngleWalk {
public:
    AngleWalk() = default;
    AngleWalk(int start, int key);

    // Ticks until the walk is in its cycle, and the cycle's length; nothing
    // when the walk leaves 16 bits (every tick then fails and draws nothing).
    bool settles() const { return period_ > 0; }
    std::int64_t leadIn() const { return leadIn_; }
    std::int64_t period() const { return period_; }
    // The angle after that many ticks from the start (settling walks only).
    int after(std::int64_t ticks) const;

private:
    std::vector<std::int16_t> path_;  // the lead-in, then one cycle
    std::int64_t leadIn_ = 0;
    std::int64_t period_ = 0;
};

// What the lines depend on, besides the angles.
struct LineScene {
    int key1 = 0, key2 = 0, key3 = 0, key4 = 0;
    int centerX = 0, centerY = 0;
    forms::Long colour = 0;
    // The canvas's whole image: lines that ran off a smaller one are cut.
    int width = 0, height = 0;
    friend bool operator==(const LineScene&, const LineScene&) = default;
};

// One tick's line for the angles it has just reached.
struct Stroke {
    forms::Int16 penX, penY;
    forms::Single x2, y2;
};
// Raises the overflow of a pen that leaves 16 bits, as the tick does.
Stroke StrokeAt(int angle1, int angle2, const LineScene& scene);

// Counts the ticks since whatever last changed what the ticks draw (the
// keys, the centre, the colour, the angles, or something else drawing on
// the canvas) and works out, a slice per tick, whether the ticks to come
// can still change the canvas or the line record.
class Settling {
public:
    using Scene = LineScene;

    // What the ticks would find, asked without touching anything.
    struct Canvas {
        // Whether a pixel of the image already holds the scene's colour.
        std::function<bool(int x, int y)> holds;
        // Whether the line record stays as it is when this line comes again.
        std::function<bool(const Stroke&)> keeps;
    };

    // The work of finding the lines and pixels to come, in units of about a
    // pixel of a traced line (a few for each angle and each pair of them),
    // some 10 to 20 ns each: at most this much per tick, which keeps the
    // tick within some 20 microseconds more while the tracing lasts...
    static constexpr std::int64_t kSliceUnits = 1024;
    // ...and at most this much for one figure, about a second of one core
    // spread over at least 65,536 ticks. A figure that needs more is left to
    // its joint cycle: it keeps ticking until it has drawn one whole
    // (ticksToComplete()), exactly as an uninterrupted run would draw it.
    static constexpr std::int64_t kMostUnits = std::int64_t(1) << 26;

    // Something else drew on the canvas: the next tick counts afresh.
    void disturb() { counting_ = false; }
    // Before a tick steps the angles a1, a2 in the given scene.
    void beforeTick(int a1, int a2, const Scene& scene);
    // After that tick drew its line: whether no further tick can change the
    // canvas or the record.
    bool afterTick(const Canvas& canvas);
    // Ticks not delivered: the angles they would have reached.
    std::pair<int, int> skip(std::int64_t ticks);

    const Scene& scene() const { return scene_; }
    // Ticks from the first counted one until a whole joint cycle has been
    // drawn, after which nothing can change, whatever the pixels; nothing
    // when the angles never settle.
    std::optional<std::int64_t> ticksToComplete() const { return needed_; }
    // Whether the lines to come were too costly to work out.
    bool tracingGaveUp() const { return phase_ == Phase::GaveUp; }

private:
    struct Pen {
        forms::Int16 x, y;
    };
    struct Offset {
        double dx, dy;
    };
    // The pairs of a joint cycle: for each class of ticks, every pen its
    // first angle reaches with every offset its second angle reaches.
    struct PairCursor {
        std::size_t lead = 0, cls = 0, pen = 0, offset = 0;
    };
    enum class Phase { Idle, Lead, Pens, Offsets, Pairs, Pixels, Record, Covered, GaveUp };

    void startTracing();
    bool trace(const Canvas& canvas, std::int64_t units);
    // The next line of the cycle's pairs from a cursor, or false at the end.
    bool nextPair(PairCursor& at, Stroke& line) const;
    Stroke pairLine(const Pen& pen, const Offset& offset) const;
    // Marks the line's pixels on the image; the work it took.
    std::int64_t plot(const Stroke& line);

    bool counting_ = false;
    bool unsettled_ = false;
    Scene scene_;
    AngleWalk walk1_, walk2_;
    std::int64_t drawn_ = 0;
    std::optional<std::int64_t> needed_;
    int expected1_ = 0, expected2_ = 0;

    Phase phase_ = Phase::Idle;
    std::int64_t spent_ = 0;
    std::int64_t first_ = 1;  // the first tick in both cycles
    std::int64_t at_ = 0;     // how far the phase got
    std::int64_t classes_ = 1;
    std::vector<std::pair<std::int16_t, std::int16_t>> lead_;
    std::vector<std::vector<Pen>> pens_;
    std::vector<std::vector<Offset>> offsets_;
    std::unordered_set<std::uint64_t> seen_;    // pairs and pens already listed
    std::unordered_set<std::uint64_t> traced_;  // lines already traced, by their pixels
    PairCursor pairs_, records_;
    std::vector<std::uint8_t> mask_;
    std::vector<std::uint32_t> pixels_;
    std::size_t nextPixel_ = 0;
};
