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

// Without a frame there is nothing to learn.
WindowGeometry::WindowGeometry(bool framed)
    : framed_(framed), frameKnowledge_(framed ? FrameKnowledge::Unknown : FrameKnowledge::Known) {}

bool WindowGeometry::frameKnown() const {
    return frameKnowledge_ != FrameKnowledge::Unknown && frameKnowledge_ != FrameKnowledge::Asked;
}

void WindowGeometry::frameAsked() {
    if (frameKnowledge_ == FrameKnowledge::Unknown) frameKnowledge_ = FrameKnowledge::Asked;
}

void WindowGeometry::frameKept() {
    if (frameKnowledge_ == FrameKnowledge::SeenLate) frameKnowledge_ = FrameKnowledge::Seen;
}

WindowGeometry::Showing* WindowGeometry::showing() {
    if (auto* s = std::get_if<Shown>(&phase_)) return &s->showing;
    if (auto* l = std::get_if<LeavingMaximised>(&phase_)) return &l->showing;
    return nullptr;
}

void WindowGeometry::leaveMaximised(const PixelRect& maximised) {
    if (auto* s = std::get_if<Shown>(&phase_))
        phase_ = LeavingMaximised{std::move(s->showing), maximised};
    else if (auto* l = std::get_if<LeavingMaximised>(&phase_))
        l->maximised = maximised;
}

void WindowGeometry::leavingEnds() {
    if (auto* l = std::get_if<LeavingMaximised>(&phase_)) phase_ = Shown{std::move(l->showing)};
}

void WindowGeometry::designClient(int w, int h) {
    client_.w = std::max(1, w);
    client_.h = std::max(1, h);
    pinned_[2] = pinned_[3] = false;
    dirty_ = true;
}

void WindowGeometry::asked(int i) {
    if (i < 2) {
        placedOnAssumedFrame_[size_t(i)] = framed_ && !frameKnown();
    } else if (framed_ && !frameKnown() && layoutDepth_ > 0) {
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
    if (Showing* s = showing()) {
        s->beforeReports.reset();
        if (state == WinState::Minimised)
            s->minimising = Minimising{};
        else
            s->minimising.reset();
        // Shown maximised, asked back to normal: leaving the maximised state.
        if (state == WinState::Normal && state_ == WinState::Maximised && maximised_)
            leaveMaximised(maximised_->client);
    }
    if (state != WinState::Normal) leavingEnds();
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
    return state_ == WinState::Maximised && maximised_ ? maximised_->frame : frame_;
}

float WindowGeometry::Left() const {
    if (state_ == WinState::Maximised && maximised_)
        return float((maximised_->client.x - maximised_->frame.left) * TwipsPerPixel);
    return float(outerNormal().x * TwipsPerPixel);
}
float WindowGeometry::Top() const {
    if (state_ == WinState::Maximised && maximised_)
        return float((maximised_->client.y - maximised_->frame.top) * TwipsPerPixel);
    return float(outerNormal().y * TwipsPerPixel);
}
float WindowGeometry::Width() const {
    if (state_ == WinState::Maximised && maximised_)
        return float((maximised_->client.w + maximised_->frame.left + maximised_->frame.right) * TwipsPerPixel);
    return float(outerNormal().w * TwipsPerPixel);
}
float WindowGeometry::Height() const {
    if (state_ == WinState::Maximised && maximised_)
        return float((maximised_->client.h + maximised_->frame.top + maximised_->frame.bottom) * TwipsPerPixel);
    return float(outerNormal().h * TwipsPerPixel);
}
int WindowGeometry::clientWidth() const {
    if (state_ == WinState::Minimised) return 0;
    return state_ == WinState::Maximised && maximised_ ? maximised_->client.w : normalClient().w;
}
int WindowGeometry::clientHeight() const {
    if (state_ == WinState::Minimised) return 0;
    return state_ == WinState::Maximised && maximised_ ? maximised_->client.h : normalClient().h;
}

void WindowGeometry::frameAnswered(const Frame& f) {
    // Once the platform reported a frame, its word stands.
    if (!framed_ || frameSeen()) return;
    const PixelRect before = outerNormal();
    const bool differs = !frameKnown() && f != frame_;
    frame_ = f;
    frameKnowledge_ = FrameKnowledge::Known;
    dirty_ = true;
    if (differs) frameLearnt(before);
}

void WindowGeometry::mapped() {
    if (!showing()) phase_ = Shown{};
    Showing& s = *showing();
    s.beforeReports.reset();
    // The first reports of a fresh window may still tell of where the
    // platform had it before it saw the program's request.
    const PixelRect wanted = normalClient();
    s.outstanding = Outstanding{wanted};
    s.mappedSize = {wanted.w, wanted.h};
    s.lastReported.reset();
    // The window was made at a size asked before the map and overtaken
    // since: a window manager that takes it in anew (an iconic window the
    // toolkit maps again) may put it back to that one.
    s.overtaken.insert(s.overtaken.end(), askedUnmapped_.begin(), askedUnmapped_.end());
    askedUnmapped_.clear();
    if (state_ == WinState::Minimised) s.minimising = Minimising{};
}

void WindowGeometry::unmapped() {
    phase_ = Hidden{};
    placedOnAssumedFrame_ = {};
    frameKept();
    lastAsked_.reset();
}

void WindowGeometry::reported(const PixelRect& client, std::optional<Frame> frame) {
    // In the hidden phase: reports about a hidden window concern its last
    // showing.
    if (!showing()) return;
    if (!framed_) {
        // The program alone places and sizes it; only a place it never
        // gave is the platform's.
        if (!pinned_[0]) client_.x = client.x;
        if (!pinned_[1]) client_.y = client.y;
        return;
    }
    if (platformState_ == WinState::Minimised) return;
    if (platformState_ == WinState::Maximised) {
        // Maximised: the report is the maximised rectangle.
        Maximised m = maximised_.value_or(Maximised{});
        m.client = client;
        if (frame) m.frame = *frame;
        maximised_ = m;
        Showing& s = *showing();
        const auto area = [](const PixelRect& r) { return long(r.w) * r.h; };
        if (!s.maxLargest || area(client) > area(s.maxLargest->client)) s.maxLargest = Report{client, m.frame};
        s.maxLast = Report{client, frame};
        return;
    }
    // Just out of the maximised state, a frame other than the normal one is
    // the platform's late word about the state the window left: the
    // maximised frame as reported, or the one the window manager still has
    // on the window while the toolkit already reports the normal rectangle.
    if (frame && sinceSettled_.leftMaximised && maximised_ && frameKnown() && *frame != frame_) frame.reset();
    if (const auto* leaving = std::get_if<LeavingMaximised>(&phase_)) {
        // Leaving the maximised state: the maximised rectangle once more
        // changes nothing; any other ends the phase.
        if (client.w == leaving->maximised.w && client.h == leaving->maximised.h) return;
        leavingEnds();
        // The first frame ever reported in the normal state: a window first
        // shown maximised, under a window manager that told no frame before
        // the map. It is learnt as a late first frame is.
        if (frame && !frameKnown()) return reported(client, frame);
        // Back in the normal state: where the program wants it.
        Showing& s = *showing();
        if (client != normalClient() && (!s.outstanding || client != s.outstanding->client)) dirty_ = true;
        if (client == normalClient()) {
            s.outstanding.reset();
            dirty_ = false;
        }
        return;
    }
    // Shown in the normal state.
    Showing& s = *showing();
    // A frame put together in steps changes around a client of the same
    // size; a frame that changes with the size is a new state's first
    // report (a window manager that takes the borders off as it maximises
    // says so before it tells the state).
    const bool sameSize = s.lastReported && s.lastReported->first == client.w && s.lastReported->second == client.h;
    s.lastReported = {client.w, client.h};
    // The window manager has taken the window in: a minimise it ignored
    // before is asked again.
    if (frame && !frameSeen() && s.minimising) s.minimising->due = true;
    if (frame && (!frameSeen() || (frameKnowledge_ == FrameKnowledge::SeenLate && *frame != frame_ && sameSize))) {
        // The platform's first frame, or a correction of a first frame seen
        // late.
        const bool wasKnown = frameKnown();
        if (!frameSeen()) frameKnowledge_ = wasKnown ? FrameKnowledge::Seen : FrameKnowledge::SeenLate;
        const bool changed = !wasKnown || *frame != frame_;
        const PixelRect wantedBefore = normalClient();
        const PixelRect outerBefore = outerNormal();
        const Frame previous = frame_;
        frame_ = *frame;
        // What the platform decided stays its own; what the program asked
        // in outer terms is asked again with the real frame. A size asked
        // for and not yet answered is not the platform's decision.
        const bool sizeAsked =
            s.outstanding && (s.outstanding->client.w != client.w || s.outstanding->client.h != client.h);
        if (!pinned_[0]) client_.x = client.x;
        if (!pinned_[1]) client_.y = client.y;
        if (!pinned_[2] && !sizeAsked) client_.w = client.w;
        if (!pinned_[3] && !sizeAsked) client_.h = client.h;
        if (frameKnowledge_ == FrameKnowledge::SeenLate && *frame != previous) frameLearnt(outerBefore);
        if (changed || client != wantedBefore) {
            if (normalClient() != client) dirty_ = true;
            s.outstanding.reset();
            return;
        }
    } else if (frame && *frame != frame_) {
        // A frame that changes while shown: a window manager that takes the
        // borders off as it maximises, before it tells of the new state; or
        // another theme. Either way the window is where the platform says.
        if (!s.beforeReports) s.beforeReports = Normal{outer_, client_, frame_, pinned_};
        frame_ = *frame;
    }
    if (client == normalClient()) {
        // The platform has what the program wants.
        s.outstanding.reset();
        dirty_ = false;
        return;
    }
    // A request not yet sent stands: the report is about what came before.
    if (dirty_) return;
    // A frame learnt after the map brings a request for the size in it; a
    // window manager under load reports the size the window was mapped
    // with, framed, again and again before it carries the request out.
    const bool mappedSizeStill = frameKnowledge_ == FrameKnowledge::SeenLate && client.w == s.mappedSize.first &&
                                 client.h == s.mappedSize.second;
    if (s.outstanding && client != s.outstanding->client && (mappedSizeStill || ++s.outstanding->staleReports <= 3))
        return;
    // A window manager under load may carry out a burst of requests out of
    // order or drop the last, and one that frames a window late puts it back
    // to the size it was mapped with (decided on a frame assumed to be none)
    // as it finishes: the window then sits where, or at the size, the
    // program asked before, not where the user put it. That is never taken
    // for the user's doing: it is asked away at once, once, and again when
    // the reports settle.
    const PixelRect want = normalClient();
    const bool sizeWanted = client.w == want.w && client.h == want.h;
    if (std::any_of(s.overtaken.begin(), s.overtaken.end(), [&](const PixelRect& r) {
            return r == client || (!sizeWanted && r.w == client.w && r.h == client.h);
        })) {
        if (!sinceSettled_.overtakenAskedAgain) dirty_ = true;
        sinceSettled_.overtakenAskedAgain = true;
        return;
    }
    // Moved or resized by the user or the window manager: that is where the
    // window is now.
    s.outstanding.reset();
    if (!s.beforeReports) s.beforeReports = Normal{outer_, client_, frame_, pinned_};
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

void WindowGeometry::stateReported(WinState state, bool byWindowManager) {
    // A minimise asked for stands until the window manager has reported it
    // done and the reports have settled; the normal state reported meanwhile
    // is the window framed before the window manager took the request in,
    // or mapped once more by the toolkit (which restores an iconic window),
    // not the user's restore.
    bool stillMinimising = false;
    if (Showing* s = showing(); s && s->minimising) {
        if (state == WinState::Normal) {
            s->minimising->due = true;
            s->minimising->reported = false;
            stillMinimising = true;
        } else if (state == WinState::Maximised) {
            s->minimising.reset();
        } else if (byWindowManager) {
            s->minimising->reported = true;
        }
    }
    if (state == platformState_) return;
    frameKept();
    std::optional<Report> restored;
    if (Showing* s = showing()) {
        // Reports of a smaller rectangle last in the maximised state were
        // about the restored window, told before the state: the maximised
        // rectangle is the largest one, and the last report is taken again
        // in the normal state.
        if (platformState_ == WinState::Maximised && state == WinState::Normal && s->maxLargest && s->maxLast &&
            (s->maxLast->client.w != s->maxLargest->client.w || s->maxLast->client.h != s->maxLargest->client.h)) {
            maximised_ = Maximised{s->maxLargest->client, *s->maxLargest->frame};
            restored = s->maxLast;
        }
        s->maxLargest.reset();
        s->maxLast.reset();
        if (state == WinState::Maximised && s->beforeReports) {
            outer_ = s->beforeReports->outer;
            client_ = s->beforeReports->client;
            frame_ = s->beforeReports->frame;
            pinned_ = s->beforeReports->pinned;
        }
        s->beforeReports.reset();
        if (state == WinState::Normal && platformState_ == WinState::Maximised) {
            // Shown maximised, told normal: leaving the maximised state.
            if (maximised_) leaveMaximised(maximised_->client);
            // Back in the normal state: the program's rectangle, asked for
            // at once. A window first shown maximised has no other normal
            // rectangle with the window manager than the one it was mapped
            // with, before its frame was known, or none.
            dirty_ = true;
            sinceSettled_.leftMaximised = true;
        }
    }
    if (state != WinState::Normal) leavingEnds();
    platformState_ = state;
    state_ = stillMinimising ? WinState::Minimised : state;
    if (restored) reported(restored->client, restored->frame);
}

bool WindowGeometry::minimising() const {
    const auto* shown = std::get_if<Shown>(&phase_);
    const auto* leaving = std::get_if<LeavingMaximised>(&phase_);
    return (shown && shown->showing.minimising) || (leaving && leaving->showing.minimising);
}

bool WindowGeometry::iconicDue() {
    constexpr int MaxAsks = 5;
    Showing* s = showing();
    if (!s || !s->minimising || !s->minimising->due || s->minimising->asks >= MaxAsks) return false;
    s->minimising->due = false;
    ++s->minimising->asks;
    return true;
}

std::optional<PixelRect> WindowGeometry::nextRequest() {
    if (!dirty_) return std::nullopt;
    // A maximised or minimised window keeps the platform's rectangle; the
    // program's one is asked for once it is back in the normal state.
    Showing* s = showing();
    if (s && platformState_ != WinState::Normal) return std::nullopt;
    dirty_ = false;
    askedAgain_ = false;
    const PixelRect want = normalClient();
    if (lastAsked_ && *lastAsked_ != want) (s ? s->overtaken : askedUnmapped_).push_back(*lastAsked_);
    if (s) s->outstanding = Outstanding{want};
    lastAsked_ = want;
    return want;
}

std::optional<PixelRect> WindowGeometry::settled(const PixelRect& platformHas) {
    if (frameSeen()) placedOnAssumedFrame_ = {};
    Showing* s = showing();
    if (s) {
        s->beforeReports.reset();
        s->overtaken.clear();
        if (s->minimising && s->minimising->reported && platformState_ == WinState::Minimised)
            s->minimising.reset();
        else if (s->minimising)
            s->minimising->due = true;
    }
    frameKept();
    sinceSettled_ = {};
    // A window manager under load may apply a burst of requests out of
    // order or drop one (the popup, thirty requests a millisecond; a framed
    // window's request for the size in a frame learnt late): when the
    // reports have settled elsewhere than the program's last request, it is
    // asked once more, in the normal state of a shown window only. A window
    // moved by the user is where the program wants it, as the reports made
    // it so.
    if (askedAgain_ || !s || !placed() || state_ != WinState::Normal || platformState_ != WinState::Normal ||
        std::holds_alternative<LeavingMaximised>(phase_) || (framed_ && !frameSeen()))
        return std::nullopt;
    const PixelRect wanted = normalClient();
    if (platformHas == wanted) return std::nullopt;
    askedAgain_ = true;
    if (framed_) {
        s->outstanding = Outstanding{wanted};
        lastAsked_ = wanted;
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
