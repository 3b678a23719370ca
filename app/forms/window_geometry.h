// The geometry of one top-level window: what the program asked for and what
// the platform reported, reconciled in one place. The program speaks of the
// outer rectangle (frame included) in twips; the platform speaks of the
// client rectangle in pixels and of the frame around it, late and in its own
// order. No toolkit type appears here, so that the rules can be fed the event
// sequences of real window managers in a plain test.
#pragma once

#include <array>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "app/forms/units.h"

namespace forms {

// The frame around a client area, in pixels.
struct Frame {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Frame&) const = default;
};

// The state a window is shown in; its numbers are the program's own
// (WindowState 0, 1, 2).
enum class WinState { Normal = 0, Minimised = 1, Maximised = 2 };

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};

class WindowGeometry {
public:
    // A window without a frame of its own is placed and sized by the
    // program alone: its outer rectangle is its client rectangle.
    explicit WindowGeometry(bool framed);

    // ---- the program's side

    // The client size the window was designed with: its size until the
    // program asks for an outer one.
    void designClient(int w, int h);
    // Outer twips, as the program assigns them.
    void askLeft(float twips);
    void askTop(float twips);
    void askWidth(float twips);
    void askHeight(float twips);
    void askState(WinState state);

    float Left() const;
    float Top() const;
    float Width() const;
    float Height() const;
    // Client size in pixels; zero while minimised.
    int clientWidth() const;
    int clientHeight() const;
    WinState state() const { return state_; }
    // The frame of the window in its present state; none while unknown.
    Frame frame() const;

    // ---- the platform's side

    // The frame the window will have, known before it is mapped: answered
    // by the window manager, or learnt from a window of the same style.
    void frameAnswered(const Frame& f);
    // Whether the frame is still to be asked for before the map: once.
    bool frameWanted() const { return frameKnowledge_ == FrameKnowledge::Unknown; }
    void frameAsked();
    // Asked for and not known yet: an answer may still come before the map.
    bool frameAwaited() const { return frameKnowledge_ == FrameKnowledge::Asked; }
    // The program's Resize handler runs (nested runs too): while the frame
    // is not known, the sizes it asks for are decided on a frame assumed to
    // be none, and decided again once the real one is known.
    void layoutBegins() { ++layoutDepth_; }
    void layoutEnds() { --layoutDepth_; }
    void mapped();
    void unmapped();
    bool isMapped() const { return !std::holds_alternative<Hidden>(phase_); }
    // Where the platform says the client area is, and the frame around it
    // when the platform knows one (a window manager frames a window some
    // time after it is mapped).
    void reported(const PixelRect& client, std::optional<Frame> frame);
    // The state the platform reports. A minimised state told by the toolkit
    // alone (its own echo of the program's request, before the window
    // manager has done anything) is not the window manager's word:
    // byWindowManager is false then.
    void stateReported(WinState state, bool byWindowManager = true);
    // Whether to ask the platform now, once more, to minimise the window. A
    // window manager that has not taken a window in yet (one that frames
    // windows late) ignores the request and then frames the window normal:
    // a minimise the program asked for stands until the window manager
    // reports the window minimised, and is asked again on the map, when the
    // window manager reports the window framed or normal, and when the
    // reports settle; a few times at most. Once reported minimised and the
    // reports settled, a window the user restores stays restored.
    bool iconicDue();
    // A minimise asked for is still to be done.
    bool minimising() const;
    // No report came for a while: the moves and resizes reported last were
    // the window's own, not the first steps of a new state. Whatever the
    // program asked in reply to them stands or falls with them. The platform
    // has the client at platformHas; the answer is what to ask once more.
    std::optional<PixelRect> settled(const PixelRect& platformHas);
    void settled() { settled(normalClient()); }

    // ---- what to ask the platform next

    // The client rectangle to ask for, once per change; nothing when the
    // platform already has what the program wants.
    std::optional<PixelRect> nextRequest();
    // The client rectangle the window is meant to have in the normal state.
    PixelRect normalClient() const;
    // Whether anyone gave the window a place yet (else the platform places it).
    bool placed() const { return pinned_[0] || pinned_[1]; }
    // Whether the client size or the state changed since the last call:
    // each change raises Resize once. forgetResize() makes the next call
    // true, as for a window loaded afresh.
    bool resized();
    void forgetResize() { notedW_ = notedH_ = -1; }

    // Frames of windows already mapped, by a key of their style: a window
    // shown later in the same style gets the same frame.
    static void rememberFrame(int styleKey, const Frame& f);
    static std::optional<Frame> rememberedFrame(int styleKey);
    static void forgetFrames();

private:
    // What the program knows of the frame, in the order it learns it. A
    // window without a frame of its own knows its frame (none) from the
    // start.
    enum class FrameKnowledge {
        Unknown,  // not asked yet
        Asked,    // asked of the window manager before the map, no answer yet
        Known,    // answered before the map, or learnt from a window of the same style
        // First reported by the platform of a window already mapped, and
        // not known before: the platform's word about a window still being
        // framed. A window manager that reparents it in steps reports a
        // frame or two that it does not keep; until the reports settle (or
        // the state changes, or the window is hidden) a change of frame
        // corrects the first one rather than moving the window.
        SeenLate,
        Seen,  // reported by the platform of a mapped window
    };
    bool frameKnown() const;
    bool frameSeen() const {
        return frameKnowledge_ == FrameKnowledge::SeenLate || frameKnowledge_ == FrameKnowledge::Seen;
    }
    // The reports settled, the state changed or the window was hidden: a
    // frame seen late is the window's frame from now on.
    void frameKept();

    struct Report {
        PixelRect client;
        std::optional<Frame> frame;
    };
    // The normal rectangle before the reports that moved or resized the
    // window last: a window manager that maximises a window may report
    // the new rectangle before the new state, and then those reports were
    // not about the normal rectangle after all.
    struct Normal {
        PixelRect outer, client;
        Frame frame;
        std::array<bool, 4> pinned;
    };
    // A request sent to the platform and not yet answered: reports of other
    // rectangles meanwhile are answers to earlier requests, up to a few of
    // them.
    struct Outstanding {
        PixelRect client;
        int staleReports = 0;
    };
    // A minimise asked and not yet done: whether the request is due again,
    // how often it was sent, and whether the window manager has reported
    // the window minimised since.
    struct Minimising {
        bool due = true;
        int asks = 0;
        bool reported = false;
    };
    // What the program learns in one showing of the window, from its map to
    // its unmap; reports about a hidden window concern its last showing.
    struct Showing {
        std::pair<int, int> mappedSize;                   // the client size the window was mapped with
        std::optional<std::pair<int, int>> lastReported;  // the client size reported last
        std::optional<Outstanding> outstanding;
        // Requests superseded by a later one since the reports last settled.
        std::vector<PixelRect> overtaken;
        std::optional<Normal> beforeReports;
        // The largest rectangle reported in the maximised state, and the
        // report last received in it: a window manager may report the
        // restored rectangle and frame before it tells that the window left
        // the state.
        std::optional<Report> maxLargest;
        std::optional<Report> maxLast;
        std::optional<Minimising> minimising;
    };
    // The phases of the window on the screen. The state the platform last
    // told (platformState_) goes with them; it is told of hidden windows too.
    struct Hidden {};
    struct Shown {
        Showing showing;
    };
    // Leaving the maximised state, the platform reports the maximised
    // rectangle for an event or two more: those reports are not the normal
    // rectangle. The phase ends with the first report of another size.
    struct LeavingMaximised {
        Showing showing;
        PixelRect maximised;
    };
    using Phase = std::variant<Hidden, Shown, LeavingMaximised>;
    Showing* showing();
    // In a shown phase: to leaving the maximised state, whose rectangle was
    // maximised; and back to shown.
    void leaveMaximised(const PixelRect& maximised);
    void leavingEnds();

    PixelRect outerNormal() const;
    // Coordinate i (x, y, w, h) asked for by the program.
    void asked(int i);
    // The real frame is now known, and the window's outer rectangle was
    // outerBefore on the frame assumed until then.
    void frameLearnt(const PixelRect& outerBefore);

    bool framed_;
    WinState state_ = WinState::Normal;          // as the program sees it
    WinState platformState_ = WinState::Normal;  // as the platform last said
    Phase phase_;
    // Each coordinate is held where it was last decided: by the program in
    // outer terms (pinned) or by the design or the platform in client
    // terms. A frame learnt late then moves the client of a pinned one and
    // the outer rectangle of the others.
    PixelRect outer_;
    PixelRect client_;
    std::array<bool, 4> pinned_{};  // x, y, w, h
    Frame frame_;
    FrameKnowledge frameKnowledge_;
    // Decisions made on an assumed frame: sizes the layout asked for (with
    // what stood before, restored when the real frame differs), and places
    // the program gave, which keep the window's centre when its outer size
    // turns out different.
    struct Decided {
        int outer = 0, client = 0;
        bool pinned = false;
    };
    int layoutDepth_ = 0;
    std::array<std::optional<Decided>, 4> provisional_{};
    std::array<bool, 2> placedOnAssumedFrame_{};
    // The rectangle and frame of the maximised window, as last reported:
    // what the window has whenever it is maximised again, until the
    // platform says otherwise.
    struct Maximised {
        PixelRect client;
        Frame frame;
    };
    std::optional<Maximised> maximised_;
    // What happened since the reports last settled: the window left the
    // maximised state (a frame other than the normal one is then the
    // platform's late word about the state it left), and a request found
    // overtaken was asked again (once).
    struct SinceSettled {
        bool leftMaximised = false;
        bool overtakenAskedAgain = false;
    };
    SinceSettled sinceSettled_;
    // The request sent last in this showing (or before it), and whether the
    // settled reports asked it once more since the program's last request.
    std::optional<PixelRect> lastAsked_;
    std::vector<PixelRect> askedUnmapped_;  // requests overtaken before the map
    bool askedAgain_ = false;
    bool dirty_ = false;  // the program wants a rectangle the platform was not asked for
    int notedW_ = -1, notedH_ = -1;
    WinState notedState_ = WinState::Normal;
};

}  // namespace forms
