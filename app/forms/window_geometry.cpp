#include "app/forms/window_geometry.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace forms {

namespace {
int pixels(float twips) { return detail::toPixel(double(twips) / TwipsPerPixel); }

std::map<int, Frame>& frames() {
    static std::map<int, Frame> known;
    return known;
}
}  // namespace

WindowGeometry::WindowGeometry(bool framed) : framed_(framed) {
    // Without a frame there is nothing to learn.
    frameKnown_ = !framed;
}

void WindowGeometry::designClient(int w, int h) {
    client_.w = std::max(1, w);
    client_.h = std::max(1, h);
    pinned_[2] = pinned_[3] = false;
    dirty_ = true;
}

void WindowGeometry::asked(int i) {
    if (i < 2) {
        placedOnAssumedFrame_[size_t(i)] = framed_ && !frameKnown_;
    } else if (framed_ && !frameKnown_ && layoutDepth_ > 0) {
        auto& before = provisional_[size_t(i)];
        if (!before) before = Decided{i == 2 ? outer_.w : outer_.h, i == 2 ? client_.w : client_.h, pinned_[size_t(i)]};
    } else {
        provisional_[size_t(i)].reset();
    }
    pinned_[size_t(i)] = true;
    dirty_ = true;
}

void WindowGeometry::askLeft(float twips) {
    asked(0);
    outer_.x = pixels(twips);
}
void WindowGeometry::askTop(float twips) {
    asked(1);
    outer_.y = pixels(twips);
}
void WindowGeometry::askWidth(float twips) {
    asked(2);
    outer_.w = std::max(1, pixels(twips));
}
void WindowGeometry::askHeight(float twips) {
    asked(3);
    outer_.h = std::max(1, pixels(twips));
}

void WindowGeometry::frameLearnt(const PixelRect& outerBefore) {
    // A size the layout chose to fit a frame it did not know is chosen
    // again: undone here, the layout runs again on the new client size.
    for (int i = 2; i < 4; ++i) {
        auto& before = provisional_[size_t(i)];
        if (!before) continue;
        (i == 2 ? outer_.w : outer_.h) = before->outer;
        (i == 2 ? client_.w : client_.h) = before->client;
        pinned_[size_t(i)] = before->pinned;
        before.reset();
    }
    // A place worked out from the size the window seemed to have (centred
    // on the screen) keeps the window's centre where the program put it.
    const PixelRect now = outerNormal();
    if (placedOnAssumedFrame_[0] && pinned_[0]) outer_.x -= (now.w - outerBefore.w) / 2;
    if (placedOnAssumedFrame_[1] && pinned_[1]) outer_.y -= (now.h - outerBefore.h) / 2;
    dirty_ = true;
}

void WindowGeometry::askState(WinState state) {
    if (state == state_) return;
    beforeReports_.reset();
    if (state == WinState::Normal && state_ == WinState::Maximised && mapped_ && maxKnown_) {
        restoring_ = true;
        leaving_ = maxClient_;
    }
    if (state != WinState::Normal) restoring_ = false;
    state_ = state;
}

PixelRect WindowGeometry::outerNormal() const {
    const Frame f = frame_;
    // At least one client pixel inside the frame.
    const PixelRect c = normalClient();
    return {pinned_[0] ? outer_.x : client_.x - f.left, pinned_[1] ? outer_.y : client_.y - f.top,
            c.w + f.left + f.right, c.h + f.top + f.bottom};
}

PixelRect WindowGeometry::normalClient() const {
    const Frame f = frame_;
    return {pinned_[0] ? outer_.x + f.left : client_.x, pinned_[1] ? outer_.y + f.top : client_.y,
            pinned_[2] ? std::max(1, outer_.w - f.left - f.right) : client_.w,
            pinned_[3] ? std::max(1, outer_.h - f.top - f.bottom) : client_.h};
}

Frame WindowGeometry::frame() const {
    if (!framed_) return {};
    return state_ == WinState::Maximised && maxKnown_ ? maxFrame_ : frame_;
}

float WindowGeometry::Left() const {
    if (state_ == WinState::Maximised && maxKnown_) return float((maxClient_.x - maxFrame_.left) * TwipsPerPixel);
    return float(outerNormal().x * TwipsPerPixel);
}
float WindowGeometry::Top() const {
    if (state_ == WinState::Maximised && maxKnown_) return float((maxClient_.y - maxFrame_.top) * TwipsPerPixel);
    return float(outerNormal().y * TwipsPerPixel);
}
float WindowGeometry::Width() const {
    if (state_ == WinState::Maximised && maxKnown_)
        return float((maxClient_.w + maxFrame_.left + maxFrame_.right) * TwipsPerPixel);
    return float(outerNormal().w * TwipsPerPixel);
}
float WindowGeometry::Height() const {
    if (state_ == WinState::Maximised && maxKnown_)
        return float((maxClient_.h + maxFrame_.top + maxFrame_.bottom) * TwipsPerPixel);
    return float(outerNormal().h * TwipsPerPixel);
}
int WindowGeometry::clientWidth() const {
    if (state_ == WinState::Minimised) return 0;
    return state_ == WinState::Maximised && maxKnown_ ? maxClient_.w : normalClient().w;
}
int WindowGeometry::clientHeight() const {
    if (state_ == WinState::Minimised) return 0;
    return state_ == WinState::Maximised && maxKnown_ ? maxClient_.h : normalClient().h;
}

void WindowGeometry::frameAnswered(const Frame& f) {
    if (!framed_ || frameSeen_) return;
    const PixelRect before = outerNormal();
    const bool differs = !frameKnown_ && f != frame_;
    frame_ = f;
    frameKnown_ = true;
    dirty_ = true;
    if (differs) frameLearnt(before);
}

void WindowGeometry::mapped() {
    mapped_ = true;
    beforeReports_.reset();
    // The first reports of a fresh window may still tell of where the
    // platform had it before it saw the program's request.
    pending_ = normalClient();
    mappedSize_ = {pending_->w, pending_->h};
    lastReported_.reset();
    staleReports_ = 0;
}

void WindowGeometry::unmapped() {
    mapped_ = false;
    placedOnAssumedFrame_ = {};
    frameLate_ = false;
    maxLargest_.reset();
    maxLast_.reset();
    beforeReports_.reset();
    pending_.reset();
    earlier_.clear();
    lastAsked_.reset();
    restoring_ = false;
}

void WindowGeometry::reported(const PixelRect& client, std::optional<Frame> frame) {
    // Reports about a hidden window concern its last showing.
    if (!mapped_) return;
    if (!framed_) {
        // The program alone places and sizes it; only a place it never
        // gave is the platform's.
        if (!pinned_[0]) client_.x = client.x;
        if (!pinned_[1]) client_.y = client.y;
        return;
    }
    if (platformState_ == WinState::Minimised) return;
    if (platformState_ == WinState::Maximised) {
        maxClient_ = client;
        if (frame) maxFrame_ = *frame;
        maxKnown_ = true;
        const auto area = [](const PixelRect& r) { return long(r.w) * r.h; };
        if (!maxLargest_ || area(client) > area(maxLargest_->client)) maxLargest_ = Report{client, maxFrame_};
        maxLast_ = Report{client, frame};
        return;
    }
    // Just out of the maximised state, a frame other than the normal one is
    // the platform's late word about the state the window left: the
    // maximised frame as reported, or the one the window manager still has
    // on the window while the toolkit already reports the normal rectangle.
    if (frame && leftMaximised_ && maxKnown_ && frameKnown_ && *frame != frame_) frame.reset();
    if (restoring_) {
        if (client.w == leaving_.w && client.h == leaving_.h) return;
        restoring_ = false;
        // The first frame ever reported in the normal state: a window first
        // shown maximised, under a window manager that told no frame before
        // the map. It is learnt as a late first frame is.
        if (frame && !frameKnown_) return reported(client, frame);
        // Back in the normal state: where the program wants it.
        if (client != normalClient() && (!pending_ || client != *pending_)) dirty_ = true;
        if (client == normalClient()) {
            pending_.reset();
            dirty_ = false;
        }
        return;
    }
    // A frame put together in steps changes around a client of the same
    // size; a frame that changes with the size is a new state's first
    // report (a window manager that takes the borders off as it maximises
    // says so before it tells the state).
    const bool sameSize = lastReported_ && lastReported_->first == client.w && lastReported_->second == client.h;
    lastReported_ = {client.w, client.h};
    if (frame && (!frameSeen_ || (frameLate_ && *frame != frame_ && sameSize))) {
        if (!frameSeen_) frameLate_ = !frameKnown_;
        frameSeen_ = true;
        const bool changed = !frameKnown_ || *frame != frame_;
        const PixelRect wantedBefore = normalClient();
        const PixelRect outerBefore = outerNormal();
        const Frame previous = frame_;
        frame_ = *frame;
        frameKnown_ = true;
        // What the platform decided stays its own; what the program asked
        // in outer terms is asked again with the real frame. A size asked
        // for and not yet answered is not the platform's decision.
        const bool sizeAsked = pending_ && (pending_->w != client.w || pending_->h != client.h);
        if (!pinned_[0]) client_.x = client.x;
        if (!pinned_[1]) client_.y = client.y;
        if (!pinned_[2] && !sizeAsked) client_.w = client.w;
        if (!pinned_[3] && !sizeAsked) client_.h = client.h;
        if (frameLate_ && *frame != previous) frameLearnt(outerBefore);
        if (changed || client != wantedBefore) {
            if (normalClient() != client) dirty_ = true;
            pending_.reset();
            return;
        }
    } else if (frame && *frame != frame_) {
        // A frame that changes while shown: a window manager that takes the
        // borders off as it maximises, before it tells of the new state; or
        // another theme. Either way the window is where the platform says.
        if (!beforeReports_) beforeReports_ = Normal{outer_, client_, frame_, pinned_};
        frame_ = *frame;
    }
    if (client == normalClient()) {
        // The platform has what the program wants.
        pending_.reset();
        dirty_ = false;
        return;
    }
    // A request not yet sent stands: the report is about what came before.
    if (dirty_) return;
    // A frame learnt after the map brings a request for the size in it; a
    // window manager under load reports the size the window was mapped
    // with, framed, again and again before it carries the request out.
    const bool mappedSizeStill = frameLate_ && client.w == mappedSize_.first && client.h == mappedSize_.second;
    if (pending_ && client != *pending_ && (mappedSizeStill || ++staleReports_ <= 3)) return;
    // A window manager under load may carry out a burst of requests out of
    // order or drop the last, and one that frames a window late puts it back
    // to the size it was mapped with (decided on a frame assumed to be none)
    // as it finishes: the window then sits where, or at the size, the
    // program asked before, not where the user put it. That is never taken
    // for the user's doing: it is asked away at once, once, and again when
    // the reports settle.
    const PixelRect want = normalClient();
    const bool sizeWanted = client.w == want.w && client.h == want.h;
    if (std::any_of(earlier_.begin(), earlier_.end(), [&](const PixelRect& r) {
            return r == client || (!sizeWanted && r.w == client.w && r.h == client.h);
        })) {
        if (!reasked_) dirty_ = true;
        reasked_ = true;
        return;
    }
    // Moved or resized by the user or the window manager: that is where the
    // window is now.
    pending_.reset();
    if (!beforeReports_) beforeReports_ = Normal{outer_, client_, frame_, pinned_};
    const Frame f = frame_;
    if (pinned_[0])
        outer_.x = client.x - f.left;
    else
        client_.x = client.x;
    if (pinned_[1])
        outer_.y = client.y - f.top;
    else
        client_.y = client.y;
    if (pinned_[2])
        outer_.w = client.w + f.left + f.right;
    else
        client_.w = client.w;
    if (pinned_[3])
        outer_.h = client.h + f.top + f.bottom;
    else
        client_.h = client.h;
}

void WindowGeometry::stateReported(WinState state) {
    if (state == platformState_) return;
    frameLate_ = false;
    // Reports of a smaller rectangle last in the maximised state were about
    // the restored window, told before the state: the maximised rectangle
    // is the largest one, and the last report is taken again in the normal
    // state.
    std::optional<Report> restored;
    if (platformState_ == WinState::Maximised && state == WinState::Normal && maxLargest_ && maxLast_ &&
        (maxLast_->client.w != maxLargest_->client.w || maxLast_->client.h != maxLargest_->client.h)) {
        maxClient_ = maxLargest_->client;
        maxFrame_ = *maxLargest_->frame;
        restored = maxLast_;
    }
    maxLargest_.reset();
    maxLast_.reset();
    if (state == WinState::Maximised && beforeReports_) {
        outer_ = beforeReports_->outer;
        client_ = beforeReports_->client;
        frame_ = beforeReports_->frame;
        pinned_ = beforeReports_->pinned;
    }
    beforeReports_.reset();
    if (state == WinState::Normal && platformState_ == WinState::Maximised && maxKnown_ && mapped_) {
        restoring_ = true;
        leaving_ = maxClient_;
    }
    // Back in the normal state: the program's rectangle, asked for at once.
    // A window first shown maximised has no other normal rectangle with
    // the window manager than the one it was mapped with, before its frame
    // was known, or none.
    if (state == WinState::Normal && platformState_ == WinState::Maximised && mapped_) {
        dirty_ = true;
        leftMaximised_ = true;
    }
    if (state != WinState::Normal) restoring_ = false;
    platformState_ = state;
    state_ = state;
    if (restored) reported(restored->client, restored->frame);
}

std::optional<PixelRect> WindowGeometry::nextRequest() {
    if (!dirty_) return std::nullopt;
    // A maximised or minimised window keeps the platform's rectangle; the
    // program's one is asked for once it is back in the normal state.
    if (mapped_ && platformState_ != WinState::Normal) return std::nullopt;
    dirty_ = false;
    askedAgain_ = false;
    const PixelRect want = normalClient();
    if (mapped_ && lastAsked_ && *lastAsked_ != want) earlier_.push_back(*lastAsked_);
    lastAsked_ = want;
    pending_ = want;
    staleReports_ = 0;
    return want;
}

std::optional<PixelRect> WindowGeometry::settled(const PixelRect& platformHas) {
    if (frameSeen_) placedOnAssumedFrame_ = {};
    beforeReports_.reset();
    frameLate_ = false;
    leftMaximised_ = false;
    earlier_.clear();
    reasked_ = false;
    // A window manager under load may apply a burst of requests out of
    // order or drop one (the popup, thirty requests a millisecond; a framed
    // window's request for the size in a frame learnt late): when the
    // reports have settled elsewhere than the program's last request, it is
    // asked once more. A window moved by the user is where the program
    // wants it, as the reports made it so.
    if (askedAgain_ || !mapped_ || !placed() || state_ != WinState::Normal || platformState_ != WinState::Normal ||
        restoring_ || (framed_ && !frameSeen_))
        return std::nullopt;
    const PixelRect wanted = normalClient();
    if (platformHas == wanted) return std::nullopt;
    askedAgain_ = true;
    if (framed_) {
        pending_ = lastAsked_ = wanted;
        staleReports_ = 0;
    }
    return wanted;
}

bool WindowGeometry::resized() {
    const int w = clientWidth(), h = clientHeight();
    if (w == notedW_ && h == notedH_ && state_ == notedState_) return false;
    notedW_ = w;
    notedH_ = h;
    notedState_ = state_;
    return true;
}

void WindowGeometry::rememberFrame(int styleKey, const Frame& f) { frames()[styleKey] = f; }
std::optional<Frame> WindowGeometry::rememberedFrame(int styleKey) {
    auto it = frames().find(styleKey);
    if (it == frames().end()) return std::nullopt;
    return it->second;
}
void WindowGeometry::forgetFrames() { frames().clear(); }

}  // namespace forms
