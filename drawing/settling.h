// When the rosette stops changing. The tick's rule sends each angle down a
// fixed walk that ends in a cycle (for keys up to 360 at once, for larger
// keys after the angle has grown and been folded back); once the lines of a
// whole cycle of both angles lie on the canvas in one colour, every further
// tick draws a line that is already there, pixel for pixel. This is the
// arithmetic of that: which angles the walk reaches, and when the figure is
// complete.
#pragma once

#include <cstdint>
#include <optional>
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

// Counts the ticks since whatever last changed what the ticks draw: the
// keys, the centre, the colour, the angles, or something else drawing on
// the canvas.
class Settling {
public:
    // What the lines depend on, besides the angles.
    struct Scene {
        int key1 = 0, key2 = 0, key3 = 0, key4 = 0;
        int centerX = 0, centerY = 0;
        forms::Long colour = 0;
        // The canvas's size: lines that ran off a smaller one are cut.
        int width = 0, height = 0;
        friend bool operator==(const Scene&, const Scene&) = default;
    };

    // Longer than this (ten minutes at 1 ms) is not worth waiting for: such
    // a figure keeps ticking.
    static constexpr std::int64_t kLongestWait = 600000;

    // Something else drew on the canvas: the next tick counts afresh.
    void disturb() { counting_ = false; }
    // Before a tick steps the angles a1, a2 in the given scene.
    void beforeTick(int a1, int a2, const Scene& scene);
    // After that tick drew its line: whether the figure is now complete.
    bool afterTick();
    // Ticks not delivered: the angles they would have reached.
    std::pair<int, int> skip(std::int64_t ticks);

    const Scene& scene() const { return scene_; }
    // Ticks from the first counted one until the figure is complete;
    // nothing when it is too long to wait for or never comes.
    std::optional<std::int64_t> ticksToComplete() const { return needed_; }

private:
    bool counting_ = false;
    bool unsettled_ = false;
    Scene scene_;
    AngleWalk walk1_, walk2_;
    std::int64_t drawn_ = 0;
    std::optional<std::int64_t> needed_;
    int expected1_ = 0, expected2_ = 0;
};
