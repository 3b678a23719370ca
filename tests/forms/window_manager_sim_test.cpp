// The window geometry model driven through a simulated window manager: each
// behaviour seen on a real desktop is a switch (when the frame is told, its
// size, a passing frame, the maximised rectangle reported before the state,
// a frame reported a state late, as the toolkit reads it, a window
// manager under load), and every
// seed plays a start-up, restarts, a maximise and a close in its own order
// of reports, with stray repeats of old reports, bursts of requests carried
// through in another order or with one dropped, and the settle timer firing
// at any moment. Whatever the order, the user must see what every desktop
// owes: the first start's client 312x213 (or the outer minimum) centred with
// its frame, no creep over restarts, a maximised window saved with its
// normal rectangle, the window state read from the settings shown and saved
// again. The windows' order meets window managers that hand out the focus
// each by its own policy (new windows focused or judged by time, requests
// that name an input older than the active window's refused), with the
// program hearing of the focus late: a hovered key box takes the typing. A
// failing seed prints the steps that broke it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/forms/window_geometry.h"
#include "app/forms/window_order.h"

namespace forms {
void PrintTo(const PixelRect& r, std::ostream* os) {
    *os << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
}
}  // namespace forms

namespace {

using forms::Frame;
using forms::PixelRect;
using forms::TwipsPerPixel;
using forms::WindowGeometry;
using forms::WinState;

constexpr int ScreenW = 1024, ScreenH = 768;
constexpr int MinOuterH = 220, MinOuterW = 271;  // the main window's minimum, in pixels

enum class Told { AtOnce, LateBeforeTheMap, AfterTheMap };
// How a window manager under load carries out the requests queued since it
// last looked: all of them in order, in some other order, or one of them
// left out.
enum class Burst { InOrder, OutOfOrder, DropsOne };
const Burst kBursts[] = {Burst::InOrder, Burst::OutOfOrder, Burst::DropsOne};
const char* name(Burst b) {
    return b == Burst::InOrder ? "in order" : b == Burst::OutOfOrder ? "out of order" : "drops one";
}

struct Behaviour {
    const char* name;
    Told told;
    Frame frame;
    Frame maximisedFrame;
    bool passingFrame;     // frames in steps: a frame a pixel off comes first
    bool sizeBeforeState;  // reports the maximised rectangle before the state
    bool frameLags;        // the frame reported is the one of the state before, as the toolkit read it
    // Under load: once it has carried out the requests after the map,
    // puts the window back to an earlier size (the one it was mapped with,
    // or one asked on a passing frame) as it finishes framing it, and may
    // do so again after the program asked it away; and the user maximises before the reports settle, which
    // it does in steps (the height first, then the width with the frame
    // of the maximised state).
    bool underLoad = false;
    // Ignores a request to minimise a window that arrives before it has
    // framed the window, and then frames it normal.
    bool iconifyBeforeFramingLost = false;
    // Restores the window it has just minimised, once: the toolkit maps an
    // iconic window again as it shows it.
    bool restoresOnceAsItMinimises = false;
};

const Behaviour kBehaviours[] = {
    {"answers at once", Told::AtOnce, {1, 20, 1, 5}, {0, 19, 0, 0}, false, false, true, false, false, true},
    {"answers at once, borders kept when maximised", Told::AtOnce, {4, 26, 4, 4}, {4, 26, 4, 4}, false, true, false},
    {"answers after the first layout", Told::LateBeforeTheMap, {1, 22, 1, 4}, {0, 22, 0, 0}, false, false, true},
    {"never answers, frames in steps", Told::AfterTheMap, {1, 20, 1, 4}, {0, 19, 0, 3}, true, true, false, false, true},
    {"never answers", Told::AfterTheMap, {2, 24, 2, 2}, {0, 24, 0, 0}, false, false, true},
    {"no frame at all", Told::AtOnce, {0, 0, 0, 0}, {0, 0, 0, 0}, false, false, false},
    {"no frame, learnt after the map", Told::AfterTheMap, {0, 0, 0, 0}, {0, 0, 0, 0}, false, true, false, false, true},
    {"never answers, frames in steps, under load",
     Told::AfterTheMap,
     {1, 20, 1, 4},
     {0, 19, 0, 3},
     true,
     true,
     false,
     true,
     true},
};

std::string str(const PixelRect& r) {
    std::ostringstream o;
    o << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
    return o.str();
}
std::string str(const Frame& f) {
    std::ostringstream o;
    o << "{" << f.left << ", " << f.top << ", " << f.right << ", " << f.bottom << "}";
    return o.str();
}

// One run of the program under one window manager, with one seed.
class Desktop {
public:
    Desktop(const Behaviour& b, unsigned seed, Burst burst = Burst::InOrder) : b_(b), burst_(burst), rng_(seed) {}

    std::string steps() const { return log_.str(); }
    // The user maximises the window as soon as it shows.
    void quickUser() { quickUser_ = true; }

    // The outer rectangle the window manager has the window at.
    PixelRect outer() const {
        const Frame f = frameOn_ ? frame() : Frame{};
        return {client_.x - f.left, client_.y - f.top, client_.w + f.left + f.right, client_.h + f.top + f.bottom};
    }
    const PixelRect& client() const { return client_; }
    // The state the window manager shows the window in.
    WinState shownState() const { return WinState(state_); }
    // The program saw another state than it asked for, the user doing nothing.
    bool wavered() const { return wavered_; }

    // Main: the window is created with its design size and laid out once;
    // then the settings are read (nothing on a first start but the centring).
    void start(WindowGeometry& g, const std::optional<PixelRect>& settings) {
        log_ << "start " << (settings ? str(*settings) : "without settings") << "\n";
        g.designClient(312, 213);
        if (b_.told == Told::AtOnce) answer(g);
        g.frameAsked();
        react(g);
        if (settings) {
            ask(g, "left", &WindowGeometry::askLeft, settings->x);
            ask(g, "top", &WindowGeometry::askTop, settings->y);
            ask(g, "height", &WindowGeometry::askHeight, settings->h);
            ask(g, "width", &WindowGeometry::askWidth, settings->w);
        } else {
            g.askTop(float(ScreenH * TwipsPerPixel) / 2 - g.Height() / 2);
            g.askLeft(float(ScreenW * TwipsPerPixel) / 2 - g.Width() / 2);
            log_ << "centred\n";
            react(g);
        }
        if (b_.told == Told::LateBeforeTheMap) answer(g);
        react(g);
        map(g);
    }

    // Reads the settings file's lines in order, the window state last.
    void read(WindowGeometry& g, const std::optional<PixelRect>& settings, WinState state) {
        if (settings) {
            ask(g, "left", &WindowGeometry::askLeft, settings->x);
            ask(g, "top", &WindowGeometry::askTop, settings->y);
            ask(g, "height", &WindowGeometry::askHeight, settings->h);
            ask(g, "width", &WindowGeometry::askWidth, settings->w);
        }
        log_ << "window state " << int(state) << "\n";
        g.askState(state);
        if (state == WinState::Minimised && g.isMapped()) echoMinimised(g);
        react(g);
    }

    // A start that reads the settings before the map, or one that maps the
    // window at its design size first and reads them while the window
    // manager has yet to frame it.
    void start(WindowGeometry& g, const std::optional<PixelRect>& settings, WinState state, bool settingsAfterTheMap) {
        log_ << "start, settings read " << (settingsAfterTheMap ? "after" : "before") << " the map\n";
        g.designClient(312, 213);
        if (b_.told == Told::AtOnce) answer(g);
        g.frameAsked();
        react(g);
        if (!settingsAfterTheMap) read(g, settings, state);
        if (b_.told == Told::LateBeforeTheMap) answer(g);
        react(g);
        beginMap(g);
        if (settingsAfterTheMap) read(g, settings, state);
        frameIt(g);
        play(g);
    }

    // What the program's Resize handler does: the window springs back to
    // its minimum.
    void layout(WindowGeometry& g) {
        g.layoutBegins();
        if (g.Height() < float(MinOuterH * TwipsPerPixel)) g.askHeight(float(MinOuterH * TwipsPerPixel));
        if (g.Width() < float(MinOuterW * TwipsPerPixel)) g.askWidth(float(MinOuterW * TwipsPerPixel));
        g.layoutEnds();
    }

    // The program's turn: it asks for what the model says is missing and
    // lays the window out again when its size changed.
    void react(WindowGeometry& g) {
        for (int round = 0; round < 6; ++round) {
            bool any = false;
            if (const auto r = g.nextRequest()) {
                log_ << "  asks " << str(*r) << "\n";
                if (g.isMapped())
                    queued_.push_back(*r);
                else
                    askedUnmapped_.push_back(*r);
                asked_ = *r;
                any = true;
            }
            if (g.resized()) {
                layout(g);
                any = true;
            }
            if (g.iconicDue()) {
                iconify(g);
                any = true;
            }
            if (!any) return;
        }
    }

    void map(WindowGeometry& g) {
        beginMap(g);
        frameIt(g);
        play(g);
    }

    // The map, and what comes of it before the window manager frames the
    // window.
    void beginMap(WindowGeometry& g) {
        g.mapped();
        client_ = asked_;
        log_ << "mapped at " << str(client_) << "\n";
        if (g.state() == WinState::Minimised) echoMinimised(g);
        react(g);
        if (b_.told == Told::AfterTheMap) {
            report(g, client_, std::nullopt);
            // The frame goes where the window was.
            if (b_.passingFrame) {
                const Frame p{b_.frame.left, b_.frame.top - 1, b_.frame.right, b_.frame.bottom + 1};
                report(g, {client_.x + p.left, client_.y + p.top, client_.w, client_.h}, p);
            }
            client_.x += b_.frame.left;
            client_.y += b_.frame.top;
        }
    }

    // Framed, the window is shown in the state asked for as it was mapped:
    // maximised as asked, or normal when a request to minimise was lost.
    void frameIt(WindowGeometry& g) {
        frameOn_ = true;
        had_ = {client_};
        // The window was made at the first size asked for it, and a window
        // manager that takes it in anew (an iconic window mapped again) may
        // put it back to that one.
        had_.insert(had_.end(), askedUnmapped_.begin(), askedUnmapped_.end());
        askedUnmapped_.clear();
        if (g.state() == WinState::Maximised && state_ == 0) {
            state_ = 2;
            log_ << "framed maximised\n";
            g.stateReported(WinState::Maximised);
            const Frame mf = b_.maximisedFrame;
            client_ = {mf.left, mf.top, ScreenW - mf.left - mf.right, ScreenH - mf.top - mf.bottom};
        } else if (echoed_ && state_ == 0) {
            log_ << "framed normal\n";
            echoed_ = false;
            g.stateReported(WinState::Normal);
            // Still minimised for the program: it lays nothing out for a
            // window it asked to be minimised.
            if (g.state() != WinState::Minimised) {
                log_ << "the program sees it normal\n";
                wavered_ = true;
            }
        }
        report(g, client_, frame());
    }

    // The window manager carries out what was asked, in order, with stray
    // repeats of older reports and the settle timer firing at any moment.
    void play(WindowGeometry& g) {
        for (int guard = 0; guard < 40; ++guard) {
            react(g);
            if (queued_.empty()) break;
            std::vector<PixelRect> burst;
            if (burst_ == Burst::InOrder) {
                burst.push_back(queued_.front());
                queued_.erase(queued_.begin());
            } else {
                burst.swap(queued_);
                if (burst_ == Burst::OutOfOrder && burst.size() > 1)
                    std::swap(burst[rng_() % (burst.size() - 1)], burst.back());
                if (burst_ == Burst::DropsOne && !dropped_ && burst.size() > 1 && chance(2)) {
                    dropped_ = true;
                    const auto gone = burst.begin() + long(rng_() % burst.size());
                    log_ << "  drops " << str(*gone) << "\n";
                    burst.erase(gone);
                }
            }
            for (const PixelRect& r : burst) {
                const PixelRect before = client_;
                if (state_ == 0) client_ = r;
                if (chance(4)) report(g, before, frame());
                report(g, client_, frame());
                if (state_ == 0) had_.push_back(client_);
            }
            if (b_.underLoad && backAgain_ && queued_.empty()) {
                backAgain_ = false;
                back(g);
            }
            if (b_.underLoad && !backToEarlier_ && queued_.empty()) {
                backToEarlier_ = true;
                backAgain_ = chance(2);
                back(g);
            }
            // The reports settle only once the window manager has finished.
            if (chance(6) && (!b_.underLoad || (backToEarlier_ && !backAgain_))) settle(g);
        }
        report(g, client_, frame());
        react(g);
        if (b_.underLoad && quickUser_) return;  // the user acts before the reports settle
        settle(g);
        react(g);
        // Asked once more after the settle: carried out as asked.
        while (!queued_.empty()) {
            if (state_ == 0) client_ = queued_.front();
            queued_.erase(queued_.begin());
            report(g, client_, frame());
        }
    }

    void maximise(WindowGeometry& g) {
        log_ << "the user maximises\n";
        normalBefore_ = client_;
        const Frame mf = b_.maximisedFrame;
        const PixelRect max{mf.left, mf.top, ScreenW - mf.left - mf.right, ScreenH - mf.top - mf.bottom};
        if (b_.underLoad) {
            const Frame nf = b_.frame;
            report(g, {client_.x, client_.y, client_.w, ScreenH - nf.top - nf.bottom}, nf);
            report(g, {client_.x, nf.top, client_.w, ScreenH - nf.top - nf.bottom}, nf);
            report(g, max, mf);
            if (!queued_.empty()) {
                // A request that reaches it while it maximises: it carries
                // it out and gives up the maximising.
                client_ = queued_.back();
                queued_.clear();
                log_ << "the request carried out, the window left normal\n";
                report(g, client_, nf);
                return;
            }
        } else if (b_.sizeBeforeState) {
            report(g, max, frame());
        }
        state_ = 2;
        log_ << "state 2\n";
        g.stateReported(WinState::Maximised);
        client_ = max;
        const Frame told = b_.frameLags ? b_.frame : frame();
        report(g, max, told);
        if (chance(2)) report(g, max, told);
        react(g);
        settle(g);
    }

    // The user restores the minimised window from the task bar.
    void restore(WindowGeometry& g) {
        log_ << "the user restores\n";
        state_ = 0;
        g.stateReported(WinState::Normal);
        report(g, client_, frame());
        settle(g);
        react(g);
        report(g, client_, frame());
        react(g);
    }

    // SaveSettings: back to the normal state, then the rectangle is read,
    // after whatever the toolkit reports at once.
    PixelRect close(WindowGeometry& g) {
        log_ << "closed\n";
        const forms::WinState was = g.state();
        g.askState(WinState::Normal);
        if (was == WinState::Maximised) {
            g.stateReported(WinState::Normal);
            log_ << "state 0\n";
            const Frame late = b_.frameLags ? b_.maximisedFrame : b_.frame;
            // The toolkit reports the normal rectangle it remembers at once.
            const int repeats = 1 + int(rng_() % 2);
            for (int i = 0; i < repeats; ++i) report(g, normalBefore_, late);
        }
        return saved(g);
    }

    static PixelRect saved(const WindowGeometry& g) {
        return {int(g.Left()) / TwipsPerPixel, int(g.Top()) / TwipsPerPixel, int(g.Width()) / TwipsPerPixel,
                int(g.Height()) / TwipsPerPixel};
    }

private:
    Frame frame() const { return state_ == 2 ? b_.maximisedFrame : b_.frame; }

    // The toolkit tells the program's own minimise back at once, before the
    // window manager has seen it.
    void echoMinimised(WindowGeometry& g) {
        log_ << "  the toolkit says minimised\n";
        echoed_ = true;
        g.stateReported(WinState::Minimised, false);
    }
    void iconify(WindowGeometry& g) {
        if (state_ == 1) return;
        if (b_.iconifyBeforeFramingLost && !frameOn_) {
            log_ << "  asks to minimise: not framed yet, ignored\n";
            return;
        }
        log_ << "  asks to minimise: minimised\n";
        state_ = 1;
        echoed_ = false;
        g.stateReported(WinState::Minimised);
        if (b_.restoresOnceAsItMinimises && !restoredOnce_) {
            restoredOnce_ = true;
            log_ << "  mapped again by the toolkit: restored\n";
            state_ = 0;
            g.stateReported(WinState::Normal);
            report(g, client_, frame());
        }
    }

    void answer(WindowGeometry& g) {
        log_ << "frame answered " << str(b_.frame) << "\n";
        g.frameAnswered(b_.frame);
    }
    void ask(WindowGeometry& g, const char* what, void (WindowGeometry::*set)(float), int px) {
        (g.*set)(float(px * TwipsPerPixel));
        log_ << what << " " << px << "\n";
        react(g);
    }
    void report(WindowGeometry& g, const PixelRect& c, std::optional<Frame> f) {
        log_ << "  reports " << str(c) << (f ? " frame " + str(*f) : std::string(" no frame")) << "\n";
        g.reported(c, f);
        react(g);
    }
    void settle(WindowGeometry& g) {
        log_ << "  settled\n";
        if (const auto r = g.settled(client_)) {
            log_ << "  asks again " << str(*r) << "\n";
            queued_.push_back(*r);
            asked_ = *r;
        }
    }
    bool chance(unsigned one_in) { return rng_() % one_in == 0; }

    const Behaviour& b_;
    Burst burst_;
    bool dropped_ = false;  // one request in a run
    std::mt19937 rng_;
    std::ostringstream log_;
    PixelRect client_;
    PixelRect asked_;
    PixelRect normalBefore_;
    std::vector<PixelRect> queued_;
    // Back to the size of a rectangle the window had before the last one.
    void back(WindowGeometry& g) {
        std::vector<PixelRect> sizes;
        for (const PixelRect& r : had_)
            if (r.w != client_.w || r.h != client_.h) sizes.push_back(r);
        if (sizes.empty()) return;
        const PixelRect& r = sizes[rng_() % sizes.size()];
        client_.w = r.w;
        client_.h = r.h;
        log_ << "back to an earlier size\n";
        report(g, client_, frame());
    }

    std::vector<PixelRect> had_;            // the window's rectangles since it was made
    std::vector<PixelRect> askedUnmapped_;  // asked while it was not mapped
    bool backToEarlier_ = false;
    bool backAgain_ = false;
    bool quickUser_ = false;
    bool frameOn_ = false;
    bool echoed_ = false;  // minimised by the toolkit's word alone
    bool wavered_ = false;
    bool restoredOnce_ = false;
    int state_ = 0;
};

constexpr unsigned kSeeds = 200;

// Runs a case on every simulated desktop: each behaviour, each way of
// carrying out bursts, `seeds` seeds, the frames learnt forgotten between
// runs; stops at the first run that fails.
template <typename Case>
void onEveryDesktop(unsigned seeds, Case&& run) {
    for (const Burst burst : kBursts)
        for (const Behaviour& b : kBehaviours)
            for (unsigned seed = 0; seed < seeds; ++seed) {
                WindowGeometry::forgetFrames();
                Desktop d(b, seed, burst);
                run(d, b, burst, seed);
                if (::testing::Test::HasFailure()) return;
            }
}

TEST(SimulatedWindowManagers, FirstStartIsTheDesignCentredWithItsFrameAndRestartsDoNotCreep) {
    onEveryDesktop(kSeeds, [](Desktop& d, const Behaviour& b, Burst burst, unsigned seed) {
        WindowGeometry first(true);
        d.start(first, std::nullopt);
        const Frame f = b.frame;
        const PixelRect outer = d.outer();
        const std::string where =
            std::string(b.name) + ", " + name(burst) + ", seed " + std::to_string(seed) + ":\n" + d.steps();
        EXPECT_EQ(d.client().w, 312) << where;
        EXPECT_EQ(d.client().h, std::max(213, MinOuterH - f.top - f.bottom)) << where;
        EXPECT_LE(std::abs(2 * outer.x + outer.w - ScreenW), 2) << where;
        EXPECT_LE(std::abs(2 * outer.y + outer.h - ScreenH), 2) << where;
        EXPECT_EQ(Desktop::saved(first), outer) << "the program reads where the window is\n" << where;
        if (::testing::Test::HasFailure()) return;

        PixelRect saved = d.close(first);
        for (int run = 1; run <= 3; ++run) {
            Desktop again(b, seed * 7 + unsigned(run), burst);
            WindowGeometry g(true);
            again.start(g, saved);
            EXPECT_EQ(again.outer(), saved)
                << "restart " << run << ", " << b.name << ", " << name(burst) << ", seed " << seed << ":\n"
                << again.steps();
            EXPECT_EQ(again.close(g), saved)
                << "restart " << run << ", " << b.name << ", " << name(burst) << ", seed " << seed << ":\n"
                << again.steps();
            if (::testing::Test::HasFailure()) return;
        }
    });
}

TEST(SimulatedWindowManagers, AMaximisedWindowIsSavedWithItsNormalRectangle) {
    const PixelRect place{100, 80, 400, 300};
    onEveryDesktop(kSeeds, [&](Desktop& d, const Behaviour& b, Burst burst, unsigned seed) {
        WindowGeometry g(true);
        d.quickUser();
        d.start(g, place);
        d.maximise(g);
        const std::string where = std::string(b.name) + ", " + name(burst) + ", seed " + std::to_string(seed) + ":\n";
        EXPECT_EQ(g.state(), WinState::Maximised) << where << d.steps();
        EXPECT_EQ(d.close(g), place) << where << d.steps();
    });
}

TEST(SimulatedWindowManagers, TheWindowStateReadFromTheSettingsIsShownAndSavedAgain) {
    const PixelRect place{100, 80, 400, 300};
    for (const bool afterTheMap : {false, true}) {
        for (const WinState state : {WinState::Normal, WinState::Minimised, WinState::Maximised}) {
            onEveryDesktop(kSeeds / 4, [&](Desktop& d, const Behaviour& b, Burst burst, unsigned seed) {
                WindowGeometry g(true);
                d.start(g, place, state, afterTheMap);
                const std::string where = std::string(b.name) + ", " + name(burst) + ", state " +
                                          std::to_string(int(state)) + ", seed " + std::to_string(seed) + ":\n" +
                                          d.steps();
                EXPECT_EQ(d.shownState(), state) << where;
                // What SaveSettings reads before it restores the window.
                EXPECT_EQ(g.state(), state) << where;
                EXPECT_FALSE(d.wavered()) << where;
                if (state == WinState::Minimised) {
                    // Restored, it is never minimised again by a
                    // request of the start-up.
                    d.restore(g);
                    EXPECT_EQ(d.shownState(), WinState::Normal) << where << d.steps();
                    EXPECT_EQ(g.state(), WinState::Normal) << where << d.steps();
                }
            });
            if (HasFailure()) return;
        }
    }
}

// ---- the keyboard

struct FocusBehaviour {
    const char* name;
    bool focusesNewWindows;  // else a window mapped is judged by the time it was shown with
    bool refusesOlderInput;  // a request naming an input older than the active window's is refused
};

const FocusBehaviour kFocusBehaviours[] = {
    {"focuses new windows, grants every request", true, false},
    {"focuses new windows, refuses requests that name older input", true, true},
    {"refuses focus to windows that did not ask at a user's input", false, true},
};

class FocusDesktop;

// A window of the program, as the order sees it; what it believes about the
// keyboard is what the window manager told it, as late as that came.
class SimWindow : public forms::OrderedWindow {
public:
    SimWindow(FocusDesktop& d, std::string name) : d_(d), name_(std::move(name)) {}
    bool shown = false;
    bool mapped = false;
    bool minimised = false;
    bool wantsShown() const override { return shown; }
    bool isMapped() const override { return mapped; }
    bool hasKeyboard() const override;
    bool takesFocus() const override { return !minimised; }
    void followVisible() override;
    void askFocus(std::uint32_t inputTime) override;
    const std::string& name() const { return name_; }

private:
    FocusDesktop& d_;
    std::string name_;
};

// The splash shown again from the main window's icon; the user hovers key
// box 1 and types. Between them, the event loop runs, the pointer passes
// over either window, and the window manager's word of who has the focus
// reaches the program, each at its own moment.
class FocusDesktop {
public:
    FocusDesktop(const FocusBehaviour& b, unsigned seed) : b_(b), rng_(seed) {
        main.shown = main.mapped = true;
        active_ = believed_ = &main;
    }

    SimWindow splash{*this, "splash"}, main{*this, "main"};
    forms::WindowOrder order;
    std::string keyBox;  // what key box 1 holds
    std::string steps() const { return log_.str(); }

    void run() {
        press(main, "clicks the icon");
        // The click's handler: the splash shown again.
        splash.shown = true;
        order.shown(&splash);
        for (unsigned n = rng_() % 3; n > 0; --n) motion(main);
        pass();
        for (unsigned n = rng_() % 4; n > 0; --n) {
            if (chance(2)) deliver();
            motion(chance(2) ? splash : main);
        }
        if (chance(2)) deliver();
        // The hover's handler: key box 1 takes the focus, and with it its
        // window the keyboard (once per box hovered).
        motion(main, "hovers key box 1");
        boxFocused_ = true;
        order.keyboardWanted(&main);
        while (!told_.empty()) deliver();
        type("7");
    }

    // The window manager's side.
    bool believes(const SimWindow& w) const { return believed_ == &w; }
    void mapped(SimWindow& w) {
        // The window carries the time of the last input the program had.
        userTime_[&w] = lastInput_;
        log_ << "  " << w.name() << " mapped\n";
        if (b_.focusesNewWindows) focus(w, "focuses the new window");
    }
    void unmapped(SimWindow& w) {
        log_ << "  " << w.name() << " unmapped\n";
        if (active_ == &w) active_ = nullptr;
    }
    void asked(SimWindow& w, std::uint32_t t) {
        if (!w.mapped) return;
        const std::uint32_t theirs = active_ ? userTime_[active_] : 0;
        if (b_.refusesOlderInput && active_ && active_ != &w && t < theirs) {
            log_ << "  refuses " << w.name() << " the focus: input at " << t << ", " << active_->name() << "'s at "
                 << theirs << "\n";
            return;
        }
        focus(w, "gives " + w.name() + " the focus, input at " + std::to_string(t));
    }

private:
    void focus(SimWindow& w, const std::string& why) {
        log_ << "  " << why << "\n";
        active_ = &w;
        told_.push_back(&w);
    }
    // The window manager's word of the focus reaches the program.
    void deliver() {
        if (told_.empty()) return;
        SimWindow* w = told_.front();
        told_.erase(told_.begin());
        log_ << "the program hears " << w->name() << " has the focus\n";
        believed_ = w;
        order.focusCame(w);
    }
    void pass() {
        log_ << "the event loop runs\n";
        order.mapPending();
    }
    std::uint32_t input() {
        lastInput_ += 1 + rng_() % 50;
        order.userInput(lastInput_);
        return lastInput_;
    }
    void press(SimWindow& w, const std::string& what) {
        const std::uint32_t t = input();
        userTime_[&w] = t;
        log_ << "the user " << what << " at " << t << "\n";
    }
    void motion(SimWindow& w, const std::string& what = "moves the pointer") {
        const std::uint32_t t = input();
        log_ << "the user " << what << " over " << w.name() << " at " << t << "\n";
    }
    void type(const std::string& text) {
        const std::uint32_t t = input();
        log_ << "the user types " << text << " at " << t << " into " << (active_ ? active_->name() : "nothing") << "\n";
        if (!active_) return;
        userTime_[active_] = t;
        if (active_ == &main && boxFocused_) keyBox += text;
    }
    bool chance(unsigned one_in) { return rng_() % one_in == 0; }

    const FocusBehaviour& b_;
    std::mt19937 rng_;
    std::ostringstream log_;
    std::uint32_t lastInput_ = 1000;
    std::map<const SimWindow*, std::uint32_t> userTime_;
    SimWindow* active_ = nullptr;    // by the window manager
    SimWindow* believed_ = nullptr;  // by the program
    std::vector<SimWindow*> told_;   // focus changes on their way to the program
    bool boxFocused_ = false;
};

bool SimWindow::hasKeyboard() const { return d_.believes(*this); }
void SimWindow::followVisible() {
    if (shown == mapped) return;
    mapped = shown;
    if (mapped)
        d_.mapped(*this);
    else
        d_.unmapped(*this);
}
void SimWindow::askFocus(std::uint32_t inputTime) { d_.asked(*this, inputTime); }

TEST(SimulatedWindowManagers, AHoveredKeyBoxTakesTheTyping) {
    for (const FocusBehaviour& b : kFocusBehaviours) {
        for (unsigned seed = 0; seed < kSeeds; ++seed) {
            FocusDesktop d(b, seed);
            d.run();
            const std::string where = std::string(b.name) + ", seed " + std::to_string(seed) + ":\n" + d.steps();
            EXPECT_EQ(d.keyBox, "7") << where;
            EXPECT_TRUE(d.splash.mapped) << "hovering leaves the splash up\n" << where;
            if (HasFailure()) return;
        }
    }
}

}  // namespace
