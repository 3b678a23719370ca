#include "drawing/settling.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "app/forms/raster.h"

namespace {
constexpr int kStates = 65536;  // every 16-bit angle
// 3.14, not pi: a full turn is 6.28 radians, as the figures were always
// drawn.
constexpr double kRadiansPerDegree = 3.14 / 180;
// Larger images are not worth a mask of their own: such a canvas waits for
// the joint cycle.
constexpr std::int64_t kLargestImage = std::int64_t(1) << 26;

std::int64_t floorMod(std::int64_t a, std::int64_t m) { return ((a % m) + m) % m; }

std::uint64_t packed(int a, int b, int c, int d) {
    return std::uint64_t(std::uint16_t(a)) << 48 | std::uint64_t(std::uint16_t(b)) << 32 |
           std::uint64_t(std::uint16_t(c)) << 16 | std::uint64_t(std::uint16_t(d));
}

bool fits16(int v) { return v >= -32768 && v <= 32767; }
}  // namespace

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

Stroke StrokeAt(int angle1, int angle2, const LineScene& scene) {
    const double k = kRadiansPerDegree;
    Stroke s;
    s.penX = forms::CInt(scene.key3 * std::cos(angle1 * k) + scene.centerX);
    s.penY = forms::CInt(scene.key3 * std::sin(angle1 * k) + scene.centerY);
    s.x2 = forms::Single(scene.key4 * std::cos(angle2 * k) + int(s.penX));
    s.y2 = forms::Single(scene.key4 * std::sin(angle2 * k) + int(s.penY));
    return s;
}

void Settling::beforeTick(int a1, int a2, const Scene& scene) {
    if (counting_ && scene == scene_ && (unsettled_ || (a1 == expected1_ && a2 == expected2_))) return;
    counting_ = true;
    unsettled_ = false;
    scene_ = scene;
    drawn_ = 0;
    needed_.reset();
    phase_ = Phase::Idle;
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
    first_ = std::max<std::int64_t>({walk1_.leadIn(), walk2_.leadIn(), 1});
    needed_ = first_ + period - 1;
    startTracing();
}

bool Settling::afterTick(const Canvas& canvas) {
    if (!counting_) return false;
    ++drawn_;
    if (unsettled_) return false;
    expected1_ = walk1_.after(drawn_);
    expected2_ = walk2_.after(drawn_);
    if (needed_ && drawn_ >= *needed_) return true;
    return trace(canvas, kSliceUnits);
}

std::pair<int, int> Settling::skip(std::int64_t ticks) {
    if (!counting_ || unsettled_) return {expected1_, expected2_};
    drawn_ += ticks;
    expected1_ = walk1_.after(drawn_);
    expected2_ = walk2_.after(drawn_);
    return {expected1_, expected2_};
}

// The lines to come are those of every tick of the lead-in and every pair
// of angles of one joint cycle. Tick first + m of the cycle pairs entry
// (o1 + m) mod p1 of the first cycle with (o2 + m) mod p2 of the second,
// so entry i meets entry j exactly when i - o1 and j - o2 agree modulo
// gcd(p1, p2): each class of that agreement pairs all its pens with all
// its offsets. A pen depends on the first angle alone and an offset on the
// second alone; a key of 0 makes one of them the same for every angle, and
// then one class holds them all.
void Settling::startTracing() {
    phase_ = Phase::Lead;
    spent_ = 0;
    at_ = 1;
    lead_.clear();
    seen_.clear();
    traced_.clear();
    pairs_ = records_ = {};
    pixels_.clear();
    nextPixel_ = 0;
    const bool penFixed = scene_.key3 == 0, endFixed = scene_.key4 == 0;
    classes_ = penFixed || endFixed ? 1 : std::gcd(walk1_.period(), walk2_.period());
    pens_.assign(std::size_t(classes_), {});
    offsets_.assign(std::size_t(classes_), {});
    const std::int64_t area = std::int64_t(std::max(scene_.width, 0)) * std::max(scene_.height, 0);
    if (area > kLargestImage) {
        phase_ = Phase::GaveUp;
        return;
    }
    mask_.assign(std::size_t(area), 0);
}

Stroke Settling::pairLine(const Pen& pen, const Offset& offset) const {
    return {pen.x, pen.y, forms::Single(offset.dx + int(pen.x)), forms::Single(offset.dy + int(pen.y))};
}

bool Settling::nextPair(PairCursor& at, Stroke& line) const {
    if (at.lead < lead_.size()) {
        line = StrokeAt(lead_[at.lead].first, lead_[at.lead].second, scene_);
        ++at.lead;
        return true;
    }
    while (at.cls < pens_.size()) {
        const auto& pens = pens_[at.cls];
        const auto& offsets = offsets_[at.cls];
        if (at.pen < pens.size() && at.offset < offsets.size()) {
            line = pairLine(pens[at.pen], offsets[at.offset]);
            if (++at.offset == offsets.size()) {
                at.offset = 0;
                ++at.pen;
            }
            return true;
        }
        ++at.cls;
        at.pen = at.offset = 0;
    }
    return false;
}

std::int64_t Settling::plot(const Stroke& line) {
    const int x1 = forms::LinePixel(line.penX), y1 = forms::LinePixel(line.penY);
    const int x2 = forms::LinePixel(line.x2), y2 = forms::LinePixel(line.y2);
    // Lines with the same end pixels set the same pixels.
    if (fits16(x2) && fits16(y2) && !traced_.insert(packed(x1, y1, x2, y2)).second) return 4;
    const int w = scene_.width, h = scene_.height;
    std::int64_t steps = 0;
    forms::TraceLine(x1, y1, x2, y2, [&](int x, int y) {
        ++steps;
        if (unsigned(x) >= unsigned(w) || unsigned(y) >= unsigned(h)) return;
        const std::uint32_t index = std::uint32_t(y) * std::uint32_t(w) + std::uint32_t(x);
        if (mask_[index]) return;
        mask_[index] = 1;
        pixels_.push_back(index);
    });
    return steps + 8;
}

bool Settling::trace(const Canvas& canvas, std::int64_t units) {
    const std::int64_t p1 = walk1_.period(), p2 = walk2_.period();
    const std::int64_t o1 = floorMod(first_ - walk1_.leadIn(), p1), o2 = floorMod(first_ - walk2_.leadIn(), p2);
    const bool penFixed = scene_.key3 == 0, endFixed = scene_.key4 == 0;
    auto next = [&](Phase phase) {
        phase_ = phase;
        at_ = 0;
        seen_.clear();
    };
    try {
        while (units > 0) {
            switch (phase_) {
                case Phase::Idle:
                case Phase::GaveUp:
                    return false;
                case Phase::Covered:
                    return true;
                case Phase::Lead:
                    // Each tick before the cycles, once per different line.
                    if (at_ >= first_) {
                        next(Phase::Pens);
                        break;
                    }
                    {
                        const int a1 = penFixed ? 0 : walk1_.after(at_), a2 = endFixed ? 0 : walk2_.after(at_);
                        if (seen_.insert(packed(0, 0, a1, a2)).second) lead_.emplace_back(a1, a2);
                    }
                    ++at_;
                    units -= 4;
                    spent_ += 4;
                    break;
                case Phase::Pens:
                    if (penFixed || at_ >= p1) {
                        if (penFixed) {
                            const Stroke s = StrokeAt(0, 0, scene_);
                            pens_[0].push_back({s.penX, s.penY});
                        }
                        next(Phase::Offsets);
                        break;
                    }
                    {
                        const Stroke s = StrokeAt(walk1_.after(walk1_.leadIn() + at_), 0, scene_);
                        const std::int64_t cls = classes_ == 1 ? 0 : floorMod(at_ - o1, classes_);
                        if (seen_.insert(packed(int(cls), 0, s.penX, s.penY)).second)
                            pens_[std::size_t(cls)].push_back({s.penX, s.penY});
                    }
                    ++at_;
                    units -= 4;
                    spent_ += 4;
                    break;
                case Phase::Offsets:
                    if (endFixed || at_ >= p2) {
                        if (endFixed) offsets_[0].push_back({0.0, 0.0});
                        next(Phase::Pairs);
                        break;
                    }
                    {
                        const int a = walk2_.after(walk2_.leadIn() + at_);
                        const std::int64_t cls = classes_ == 1 ? 0 : floorMod(at_ - o2, classes_);
                        offsets_[std::size_t(cls)].push_back({scene_.key4 * std::cos(a * kRadiansPerDegree),
                                                              scene_.key4 * std::sin(a * kRadiansPerDegree)});
                    }
                    ++at_;
                    units -= 2;
                    spent_ += 2;
                    break;
                case Phase::Pairs: {
                    Stroke line;
                    if (!nextPair(pairs_, line)) {
                        next(Phase::Pixels);
                        traced_ = {};
                        break;
                    }
                    const std::int64_t cost = plot(line);
                    units -= cost;
                    spent_ += cost;
                    break;
                }
                case Phase::Pixels:
                    // Pixels and lines once there stay there while the count goes
                    // on, so neither check ever looks at one twice.
                    if (nextPixel_ == pixels_.size()) {
                        next(Phase::Record);
                        break;
                    }
                    if (!canvas.holds(int(pixels_[nextPixel_] % std::uint32_t(scene_.width)),
                                      int(pixels_[nextPixel_] / std::uint32_t(scene_.width))))
                        return false;
                    ++nextPixel_;
                    units -= 1;
                    break;
                case Phase::Record: {
                    PairCursor at = records_;
                    Stroke line;
                    if (!nextPair(at, line)) {
                        phase_ = Phase::Covered;
                        return true;
                    }
                    if (!canvas.keeps(line)) return false;
                    records_ = at;
                    units -= 1;
                    break;
                }
            }
            if (spent_ > kMostUnits) {
                phase_ = Phase::GaveUp;
                return false;
            }
        }
    } catch (const forms::RuntimeError&) {
        // A pen off 16 bits: the tick that reaches it fails as ever; the
        // figure is left to its joint cycle.
        phase_ = Phase::GaveUp;
    }
    return false;
}
