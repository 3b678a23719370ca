#include "drawing/settling.h"

#include <algorithm>
#include <numeric>

namespace {
constexpr int kStates = 65536;  // every 16-bit angle
}

int StepAngle(int angle, int key) {
    if (angle + key > 32767) angle %= 360;
    angle += key;
    if (angle >= 360) angle -= 360;
    return angle;
}

AngleWalk::AngleWalk(int start, int key) {
    // Within one turn and a key of at most one turn the angle never leaves
    // the turn: no lead-in, and a cycle of 360 / gcd(key, 360) ticks.
    if (start >= 0 && start < 360 && key >= 1 && key <= 360) {
        period_ = 360 / std::gcd(key, 360);
        path_.reserve(std::size_t(period_));
        for (int a = start, i = 0; i < period_; ++i, a = StepAngle(a, key)) path_.push_back(std::int16_t(a));
        return;
    }
    // Otherwise trace it: there are only 65536 angles, so the walk meets
    // itself within as many ticks.
    std::vector<std::int32_t> seenAt(kStates, -1);
    int a = start;
    for (std::int32_t i = 0;; ++i) {
        if (a < -32768 || a > 32767) return;  // overflow: never settles
        std::int32_t& seen = seenAt[std::size_t(a + 32768)];
        if (seen >= 0) {
            leadIn_ = seen;
            period_ = i - seen;
            return;
        }
        seen = i;
        path_.push_back(std::int16_t(a));
        a = StepAngle(a, key);
    }
}

int AngleWalk::after(std::int64_t ticks) const {
    if (ticks < leadIn_) return path_[std::size_t(ticks)];
    return path_[std::size_t(leadIn_ + (ticks - leadIn_) % period_)];
}

void Settling::beforeTick(int a1, int a2, const Scene& scene) {
    if (counting_ && scene == scene_ && (unsettled_ || (a1 == expected1_ && a2 == expected2_))) return;
    counting_ = true;
    unsettled_ = false;
    scene_ = scene;
    drawn_ = 0;
    needed_.reset();
    walk1_ = AngleWalk(a1, scene.key1);
    walk2_ = AngleWalk(a2, scene.key2);
    if (!walk1_.settles() || !walk2_.settles()) {
        // Not worth tracing again on every tick while nothing changes.
        unsettled_ = true;
        return;
    }
    // Tick i draws the angles i steps from the start; from the first tick
    // that is in both cycles, a whole joint cycle has to be drawn.
    const std::int64_t period = std::lcm(walk1_.period(), walk2_.period());
    const std::int64_t first = std::max<std::int64_t>({walk1_.leadIn(), walk2_.leadIn(), 1});
    if (first + period - 1 <= kLongestWait) needed_ = first + period - 1;
}

bool Settling::afterTick() {
    if (!counting_) return false;
    ++drawn_;
    if (unsettled_) return false;
    expected1_ = walk1_.after(drawn_);
    expected2_ = walk2_.after(drawn_);
    return needed_ && drawn_ >= *needed_;
}

std::pair<int, int> Settling::skip(std::int64_t ticks) {
    if (!counting_ || unsettled_) return {expected1_, expected2_};
    drawn_ += ticks;
    expected1_ = walk1_.after(drawn_);
    expected2_ = walk2_.after(drawn_);
    return {expected1_, expected2_};
}
