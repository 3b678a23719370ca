// The window geometry model fed with the sequences that real window managers
// send: frames known before the map or only after it, answers that arrive
// late or out of order, maximising before the first normal showing, reports
// about a window already hidden. After each sequence the program must read
// the geometry it asked for (or the one the user gave the window), and the
// model must ask the platform for what is still missing.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/forms/window_geometry.h"

namespace {

using forms::Frame;
using forms::PixelRect;
using forms::WindowGeometry;

// Frames as window managers put them around a sizable window.
constexpr Frame Titled{1, 22, 1, 4};
// The four numbers are the left, top, right and bottom borders. This one takes 8 pixels of width
// and 30 of height, so an outer 314x239 leaves a client of 306x209, where Titled (2 and 26) would
// leave 312x213.
constexpr Frame Thick{4, 26, 4, 4};
// No side or bottom borders: a client of 1024x746 at (0, 22) makes an outer rectangle of exactly
// 1024x768 at (0, 0).
constexpr Frame MaximisedTitled{0, 22, 0, 0};
// A window manager that answers no frame request and reparents a window in
// steps: for a moment the frame is a pixel off, and the maximised frame has
// no borders.
constexpr Frame Stepped{1, 20, 1, 4};
// Top and bottom add up to 24 as in Stepped, so the client size is the same under both frames and
// only its place differs: an outer top of 274 puts the client at 293 here and at 294 under
// Stepped.
constexpr Frame SteppedPassing{1, 19, 1, 5};
// Adds nothing to the width and 22 to the height. Taken by mistake for a normal window's frame, it
// would turn a client of 398x276 into 398x298 instead of the 400x300 that Stepped gives.
constexpr Frame SteppedMaximised{0, 19, 0, 3};

using Step = std::function<void(WindowGeometry&)>;

// Takes client pixels, unlike the requests below, which are outer and in twips. As in the other
// step makers, the argument is captured by value, because the step runs later in check(), when
// this call has long returned.
Step design(int w, int h) {
    return [=](WindowGeometry& g) { g.designClient(w, h); };
}
// The program's requests, in outer pixels (given to the model as twips).
Step left(int px) {
    // 15 twips make a pixel, so left(100) asks for 1500. Whole pixels leave nothing to round here;
    // rounding has its own test at the end.
    return [=](WindowGeometry& g) { g.askLeft(float(px * 15)); };
}
// The outer top: the client lies lower by the frame's top, so top(264) under Titled puts the
// client at 286.
Step top(int px) {
    return [=](WindowGeometry& g) { g.askTop(float(px * 15)); };
}
// The outer width: width(400) under Titled or Stepped leaves a client 398 wide.
Step width(int px) {
    return [=](WindowGeometry& g) { g.askWidth(float(px * 15)); };
}
// The outer height, whose meaning for the client depends on the frame: height(220) gives a client
// of 220 while no frame is known, and 194 once Titled is.
Step height(int px) {
    return [=](WindowGeometry& g) { g.askHeight(float(px * 15)); };
}
// States by their numbers: 0 normal, 1 minimised, 2 maximised.
Step askState(int s) {
    // The program's wish. What the platform says of the state comes through state() below, and the
    // cases use the two in different orders, or only one of them.
    return [=](WindowGeometry& g) { g.askState(forms::WinState(s)); };
}
// The program's Resize handler, asking what it asks.
Step layout(std::vector<Step> asks) {
    // The bracket tells the model that these requests were worked out from the sizes it showed at
    // that moment. When a frame is learnt late, a height asked inside it gives way to the design's
    // client, while the same height asked outside it stands.
    return [=](WindowGeometry& g) {
        g.layoutBegins();
        for (const Step& s : asks) s(g);
        g.layoutEnds();
    };
}
// The platform's side.
Step answer(Frame f) {
    // Frame{} is an answer too: it says that there is no frame, and what was decided without one
    // then stays as it is.
    return [=](WindowGeometry& g) { g.frameAnswered(f); };
}
// Carries no geometry itself; the place and size follow in report().
Step map() {
    return [](WindowGeometry& g) { g.mapped(); };
}
// From here on, reports concern the showing that has ended and must not overwrite what the program
// asks for the next one.
Step unmap() {
    return [](WindowGeometry& g) { g.unmapped(); };
}
// The rectangle is the client's, in screen pixels, not the outer one. Leaving the frame out means
// that the platform said nothing about it, which is not the same as Frame{}, a report of no
// borders.
Step report(PixelRect client, std::optional<Frame> f = std::nullopt) {
    return [=](WindowGeometry& g) { g.reported(client, f); };
}
// The platform's word on the state. It may come after the rectangle or the frame that belongs to
// it, so the model has to sort out which state an earlier report was about.
Step state(int s) {
    return [=](WindowGeometry& g) { g.stateReported(forms::WinState(s)); };
}
// Makes what was reported so far the window's normal place. Without it, reports just before
// state(2) are taken for part of the maximising and are undone on restoring.
Step settled() {
    return [](WindowGeometry& g) { g.settled(); };
}
// The platform carries out what the model asks next, as a window manager
// that obeys does, and reports it with the frame given.
Step obey(std::optional<Frame> f) {
    // If the model has nothing to ask, nothing is reported either. Passing no frame imitates a
    // platform that carries out the request before it knows the borders.
    return [=](WindowGeometry& g) {
        if (auto r = g.nextRequest()) g.reported(*r, f);
    };
}
// Takes the request out, without an answer yet.
Step sent() {
    // The result is dropped on purpose: asking for it is what marks the request as sent, so a case
    // ending in this step usually expects no further request.
    return [](WindowGeometry& g) { g.nextRequest(); };
}

struct Expect {
    PixelRect outer;  // Left, Top, Width, Height in pixels
    // Kept apart from the outer size because one does not always follow from the other: a
    // minimised window has a client of 0x0 but still reads its normal outer size, such as 314x239.
    int clientW, clientH;
    // The frame the model goes by, which may differ from the last one reported, as when a
    // maximised frame still arrives after restoring.
    Frame frame;
    // A client rectangle, so the frame is already taken off: outer (100, 100) 314x239 under Thick
    // is asked for as (104, 126) 306x209. Empty means that nothing is missing.
    std::optional<PixelRect> next;  // what the model asks the platform next
};

// The cases fill the members by position, so their order matters.
struct Case {
    std::string name;
    bool framed;
    std::vector<Step> steps;
    Expect expect;
};

// Each case runs on a fresh model, so no request or frame leaks into the next. The floats can be
// compared exactly, since small whole multiples of 15 have no rounding error.
void check(const Case& c) {
    SCOPED_TRACE(c.name);
    WindowGeometry g(c.framed);
    for (const Step& s : c.steps) s(g);
    const Expect& e = c.expect;
    EXPECT_EQ(g.Left(), float(e.outer.x * 15));
    EXPECT_EQ(g.Top(), float(e.outer.y * 15));
    EXPECT_EQ(g.Width(), float(e.outer.w * 15));
    EXPECT_EQ(g.Height(), float(e.outer.h * 15));
    EXPECT_EQ(g.clientWidth(), e.clientW);
    EXPECT_EQ(g.clientHeight(), e.clientH);
    EXPECT_EQ(g.frame(), e.frame);
    // Must stay last: nextRequest() takes the request out and so changes the model that the lines
    // above read.
    EXPECT_EQ(g.nextRequest(), e.next);
}

// Only what the program asked for is held to outer pixels. In the third case the height of 220 was
// asked, so under Titled the client shrinks to 194 and moves to 274 + 22 = 296. The width was not
// asked, so the client keeps its 312 and the outer width grows to 314.
TEST(WindowGeometry, FirstShowing) {
    // In the passing frame case the request is worked out from the outer place asked for, 274 + 20
    // = 294, and not from the reported 293. Building on reports would move the window a little
    // with each frame.
    const Case cases[] = {
        {"frame answered before the map: the design's client and the outer size around it",
         true,
         {design(312, 213), answer(Titled), map(), report({0, 0, 312, 213}, Titled)},
         {{-1, -22, 314, 239}, 312, 213, Titled, std::nullopt}},
        {"centred before the map with the frame answered; the platform reports its own place first",
         true,
         {design(312, 213), answer(Titled), top(264), left(355), obey(std::nullopt), map(),
          report({0, 0, 312, 213}, Titled), report({356, 286, 312, 213}, Titled)},
         {{355, 264, 314, 239}, 312, 213, Titled, std::nullopt}},
        {"no frame known before the map: the outer request is asked again with the real frame",
         true,
         {design(312, 213), height(220), top(274), obey(std::nullopt), map(), report({0, 274, 312, 220}),
          report({0, 274, 312, 220}, Titled)},
         {{-1, 274, 314, 220}, 312, 194, Titled, PixelRect{0, 296, 312, 194}}},
        {"no frame known before the map, and the first one reported is a passing one: corrected, not crept",
         true,
         {design(312, 213), left(356), top(274), width(314), height(220), obey(std::nullopt), map(),
          report({356, 274, 314, 220}), report({357, 275, 314, 220}, SteppedPassing), obey(SteppedPassing),
          report({356, 274, 312, 196}, Stepped), report({357, 293, 312, 196}, Stepped)},
         {{356, 274, 314, 220}, 312, 196, Stepped, PixelRect{357, 294, 312, 196}}},
        {"the real frame differs from the one answered: asked again with the real one",
         true,
         {design(312, 213), answer(Titled), left(100), top(100), width(314), height(239), obey(std::nullopt), map(),
          report({101, 122, 312, 213}, Thick)},
         {{100, 100, 314, 239}, 306, 209, Thick, PixelRect{104, 126, 306, 209}}},
        {"a frameless window is its client from the first showing",
         false,
         {design(287, 317), left(368), top(225)},
         {{368, 225, 287, 317}, 287, 317, Frame{}, PixelRect{368, 225, 287, 317}}},
        {"a frameless window ignores frames it is told of",
         false,
         {design(287, 317), answer(Titled), map(), report({0, 0, 287, 317}, Titled)},
         {{0, 0, 287, 317}, 287, 317, Frame{}, PixelRect{0, 0, 287, 317}}},
    };
    for (const Case& c : cases) check(c);
}

// Without a frame, 312x220 at (356, 274) has its centre at (512, 384), the middle of the screen.
// Stepped around the design's client makes 314x237, so the place becomes 512 - 157 = 355 and 384 -
// 118.5, rounded to 266. With Titled the height is 239 and the top 265.
TEST(WindowGeometry, AFrameLearntLateRedoesWhatWasDecidedWithoutIt) {
    // The first start on a 1024x768 screen with no frame known: the layout
    // springs the outer height of 213 to the minimum of 220, and the window
    // is centred on that outer size.
    const std::vector<Step> firstStart{design(312, 213), layout({height(220)}), top(274), left(356),
                                       obey(std::nullopt)};
    // Copies the start, so that each case can add its own ending without changing it for the
    // others.
    auto with = [&](std::vector<Step> more) {
        std::vector<Step> all = firstStart;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // The expected place is the same whether the passing frame came first or not, so the centre
    // has to be kept from the first decision and not taken anew from a rounded place.
    const Case cases[] = {
        {"the frame reported after the map: the design's client inside it, centred where it was",
         true,
         with({map(), report({356, 274, 312, 220}), report({357, 294, 312, 220}, Stepped)}),
         {{355, 266, 314, 237}, 312, 213, Stepped, PixelRect{356, 286, 312, 213}}},
        {"a passing frame first, then the real one: the centre stays",
         true,
         with({map(), report({356, 274, 312, 220}), report({357, 293, 312, 220}, SteppedPassing), obey(SteppedPassing),
               report({356, 285, 312, 213}, Stepped)}),
         {{355, 266, 314, 237}, 312, 213, Stepped, PixelRect{356, 286, 312, 213}}},
        {"the real frame reported before the size asked on the passing one is carried out",
         true,
         with({map(), report({356, 274, 312, 220}), report({357, 293, 312, 220}, SteppedPassing), sent(),
               report({357, 294, 312, 220}, Stepped)}),
         {{355, 266, 314, 237}, 312, 213, Stepped, PixelRect{356, 286, 312, 213}}},
        {"the answer found only at the map",
         true,
         with({answer(Titled)}),
         {{355, 265, 314, 239}, 312, 213, Titled, PixelRect{356, 287, 312, 213}}},
        {"no frame after all: what the layout decided stands",
         true,
         with({answer(Frame{})}),
         {{356, 274, 312, 220}, 312, 220, Frame{}, PixelRect{356, 274, 312, 220}}},
        {"a size the settings gave afterwards is the program's own, not the layout's",
         true,
         {design(312, 213), layout({height(220)}), left(100), top(80), width(400), height(300), obey(std::nullopt),
          map(), report({100, 80, 400, 300}), report({101, 100, 400, 300}, Stepped)},
         {{100, 80, 400, 300}, 398, 276, Stepped, PixelRect{101, 100, 398, 276}}},
    };
    for (const Case& c : cases) check(c);
}

// The model has to tell late answers from a real refusal. Reports that match an earlier request,
// or the size the window was mapped with, are waited out; a place that was never asked for and is
// reported again and again, such as (41, 62), is accepted and gives the outer (40, 40).
TEST(WindowGeometry, LateAndStrayReports) {
    // In the hidden window case the late report of (11, 32) must not undo the place asked after
    // unmap(): outer (200, 150) under Titled is still to be asked for as (201, 172).
    const Case cases[] = {
        {"a frameless window grown a pixel at a time is far ahead of the reports",
         false,
         {design(1, 1), left(50), top(60), obey(std::nullopt), map(), width(2), sent(), width(3), sent(), height(2),
          sent(), report({50, 60, 2, 1}), report({50, 60, 3, 1})},
         {{50, 60, 3, 2}, 3, 2, Frame{}, std::nullopt}},
        {"a framed window's late answer to an earlier request does not undo the later one",
         true,
         {design(312, 213), answer(Titled), left(10), top(10), obey(Titled), map(), report({11, 32, 312, 213}, Titled),
          width(400), sent(), width(500), sent(), report({11, 32, 398, 213}, Titled)},
         {{10, 10, 500, 239}, 498, 213, Titled, std::nullopt}},
        {"the user resizes a shown window: the program reads the new size",
         true,
         {design(312, 213), answer(Titled), left(10), top(10), obey(Titled), map(), report({11, 32, 312, 213}, Titled),
          report({11, 32, 400, 300}, Titled)},
         {{10, 10, 402, 326}, 400, 300, Titled, std::nullopt}},
        {"a window manager that keeps its own idea: taken after a few reports",
         true,
         {design(312, 213), answer(Titled), left(10), top(10), obey(std::nullopt), map(),
          report({41, 62, 312, 213}, Titled), sent(), report({41, 62, 312, 213}, Titled),
          report({41, 62, 312, 213}, Titled), report({41, 62, 312, 213}, Titled), report({41, 62, 312, 213}, Titled)},
         {{40, 40, 314, 239}, 312, 213, Titled, std::nullopt}},
        {"the frame learnt late, the size asked with it not yet carried out: reports of the mapped size are not "
         "the window manager's own idea",
         true,
         {design(312, 213), left(355), top(266), width(314), height(237), obey(std::nullopt), map(),
          report({355, 266, 314, 237}), report({356, 286, 314, 237}, Stepped), sent(),
          report({356, 286, 314, 237}, Stepped), report({356, 286, 314, 237}, Stepped),
          report({356, 286, 314, 237}, Stepped), report({356, 286, 314, 237}, Stepped),
          report({356, 286, 314, 237}, Stepped)},
         {{355, 266, 314, 237}, 312, 213, Stepped, std::nullopt}},
        {"reports about a hidden window concern its last showing",
         true,
         {design(312, 213), answer(Titled), left(10), top(10), obey(Titled), map(), report({11, 32, 312, 213}, Titled),
          unmap(), left(200), top(150), report({11, 32, 312, 213}, Titled)},
         {{200, 150, 314, 239}, 312, 213, Titled, PixelRect{201, 172, 312, 213}}},
        {"hidden before the window manager mapped it: nothing reported counts",
         true,
         {design(312, 213), answer(Titled), left(10), top(10), obey(std::nullopt), map(), unmap(),
          report({0, 0, 312, 213}, Thick)},
         {{10, 10, 314, 239}, 312, 213, Titled, std::nullopt}},
    };
    for (const Case& c : cases) check(c);
}

// This settled() takes the rectangle where the window really ended up, and returns what to ask for
// once more, or nothing.
TEST(WindowGeometry, AFramelessWindowLeftElsewhereIsAskedOnceMorePerRequest) {
    // The popup unfolding: a window manager under load dropped the last
    // request of a burst.
    WindowGeometry g(false);
    // With no frame, client and outer pixels are the same, so the numbers below can be compared
    // directly.
    g.designClient(1, 1);
    // 750 twips are 50 pixels, and the 900 below are 60.
    g.askLeft(750);
    g.askTop(900);
    g.nextRequest();
    g.mapped();
    // 2 pixels wide, then 3. Both requests are taken out before any report arrives, which makes
    // the burst.
    g.askWidth(30);
    g.nextRequest();
    g.askWidth(45);
    g.nextRequest();
    // Answers the first request of the burst only; the one for 3 pixels is the one that got lost.
    g.reported({50, 60, 2, 1}, std::nullopt);
    // The window stopped at 2 pixels while 3 were wanted, so the wanted rectangle comes back.
    EXPECT_EQ(g.settled({50, 60, 2, 1}), (PixelRect{50, 60, 3, 1}));
    // Same input, but the one repetition is used up. Without that limit, a window manager that
    // refuses the size would be asked forever.
    EXPECT_EQ(g.settled({50, 60, 2, 1}), std::nullopt) << "asked once, not again and again";
    // A new request, 4 pixels wide, allows one repetition again.
    g.askWidth(60);
    g.nextRequest();
    EXPECT_EQ(g.settled({50, 60, 3, 1}), (PixelRect{50, 60, 4, 1})) << "once more after the next request";
    EXPECT_EQ(g.settled({50, 60, 4, 1}), std::nullopt);

    // Asked for 1500 twips, 100 pixels, but found at 0: the same kind of mismatch, which a framed
    // window leaves as it is.
    WindowGeometry framed(true);
    framed.designClient(312, 213);
    framed.askLeft(1500);
    framed.nextRequest();
    framed.mapped();
    EXPECT_EQ(framed.settled({0, 0, 312, 213}), std::nullopt) << "a framed window is where its manager puts it";
}

// The normal rectangle has to survive the maximised one, whichever of state, frame and rectangle
// is reported first. Here it is outer (100, 80) 400x300, which under Titled is the client (101,
// 102) 398x274 that the restoring cases ask for.
TEST(WindowGeometry, MaximisedAndRestored) {
    // The settings place the hidden window, then maximise it; it is shown
    // maximised before it was ever shown in the normal state.
    const std::vector<Step> settings{design(312, 213), answer(Titled), left(100),   top(80),
                                     height(300),      width(400),     askState(2), obey(std::nullopt)};
    // The settings already contain askState(2), so an ending needs only the platform's map() and
    // state(2) to be shown maximised.
    auto with = [&](std::vector<Step> more) {
        std::vector<Step> all = settings;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // A frame that changes in the normal state, after the first showing, leaves the client in
    // place and moves the outer edges: (101, 102) 312x213 under Thick reads (97, 76) 320x243. If
    // state(2) follows such a change, it counts as part of the maximising, and so does a height
    // the program asked in between: 220 is dropped and 239 comes back.
    const Case cases[] = {
        {"restored at the program's word while the window manager still frames it maximised (its frame not yet "
         "reported): the normal rectangle stands",
         true,
         {design(312, 213), answer(Stepped), left(100), top(80), width(400), height(300), obey(std::nullopt), map(),
          report({101, 100, 398, 276}, Stepped), state(2), report({101, 100, 1024, 749}, Stepped),
          report({0, 19, 1024, 749}, Stepped), askState(0), state(0), report({101, 100, 398, 276}, SteppedMaximised),
          report({101, 100, 398, 276}, SteppedMaximised)},
         {{100, 80, 400, 300}, 398, 276, Stepped, std::nullopt}},
        {"maximised: the geometry and the frame are those of the maximised window",
         true,
         with({map(), state(2), report({0, 22, 1024, 746}, MaximisedTitled)}),
         {{0, 0, 1024, 768}, 1024, 746, MaximisedTitled, std::nullopt}},
        {"maximised but not reported yet: the normal rectangle",
         true,
         with({map(), state(2)}),
         {{100, 80, 400, 300}, 398, 274, Titled, std::nullopt}},
        {"set back to normal by the program: at once the restored rectangle, whatever comes late",
         true,
         with({map(), state(2), report({0, 22, 1024, 746}, MaximisedTitled), askState(0), state(0),
               report({0, 22, 1024, 746}, MaximisedTitled)}),
         {{100, 80, 400, 300}, 398, 274, Titled, PixelRect{101, 102, 398, 274}}},
        {"restored, with the maximised frame still reported for a while",
         true,
         with({map(), state(2), report({0, 22, 1024, 746}, MaximisedTitled), askState(0), state(0), sent(),
               report({101, 102, 398, 274}, MaximisedTitled), report({101, 102, 398, 274}, MaximisedTitled)}),
         {{100, 80, 400, 300}, 398, 274, Titled, std::nullopt}},
        {"restored by a window manager that keeps the maximised size: the normal rectangle is asked for",
         true,
         with({map(), state(2), report({0, 22, 1024, 746}, MaximisedTitled), state(0), sent(),
               report({0, 22, 1024, 746}, MaximisedTitled), report({101, 102, 398, 274}, Titled)}),
         {{100, 80, 400, 300}, 398, 274, Titled, std::nullopt}},
        {"restored by the window manager somewhere else: the program's place is asked for again",
         true,
         with({map(), state(2), report({0, 22, 1024, 746}, MaximisedTitled), state(0), sent(),
               report({0, 22, 1024, 746}, MaximisedTitled), report({5, 27, 398, 274}, Titled)}),
         {{100, 80, 400, 300}, 398, 274, Titled, PixelRect{101, 102, 398, 274}}},
        {"maximised by a window manager that reports the rectangle before the state",
         true,
         {design(312, 213), answer(Titled), left(100), top(80), obey(Titled), map(),
          report({101, 102, 312, 213}, Titled), report({0, 0, 1024, 768}, Titled), report({0, 22, 1024, 746}, Titled),
          state(2), askState(0)},
         {{100, 80, 314, 239}, 312, 213, Titled, std::nullopt}},
        {"maximised by a window manager that takes the borders off before it tells of the state",
         true,
         {design(312, 213), answer(Titled), left(100), top(80), obey(Titled), map(),
          report({101, 102, 312, 213}, Titled), report({0, 22, 1024, 746}, MaximisedTitled), state(2),
          report({0, 22, 1024, 746}, MaximisedTitled)},
         {{0, 0, 1024, 768}, 1024, 746, MaximisedTitled, std::nullopt}},
        {"... and its normal rectangle is the program's again once restored",
         true,
         {design(312, 213), answer(Titled), left(100), top(80), obey(Titled), map(),
          report({101, 102, 312, 213}, Titled), report({0, 22, 1024, 746}, MaximisedTitled), state(2),
          report({0, 22, 1024, 746}, MaximisedTitled), state(0), report({101, 102, 312, 213}, Titled)},
         {{100, 80, 314, 239}, 312, 213, Titled, std::nullopt}},
        {"a frame changed while shown in the normal state: the window is where the platform says",
         true,
         {design(312, 213), answer(Titled), left(100), top(80), obey(Titled), map(),
          report({101, 102, 312, 213}, Titled), report({101, 102, 312, 213}, Thick)},
         {{97, 76, 320, 243}, 312, 213, Thick, std::nullopt}},
        {"the program's answer to the reports before the state is undone with them",
         true,
         {design(312, 213), answer(Titled), left(100), top(80), obey(Titled), map(),
          report({101, 102, 312, 213}, Titled), report({101, 102, 312, 213}, Frame{0, 20, 0, 0}), height(220), sent(),
          state(2), report({0, 20, 1024, 748}, Frame{0, 20, 0, 0}), askState(0)},
         {{100, 80, 314, 239}, 312, 213, Titled, std::nullopt}},
        {"a window moved by the user, settled, then maximised: restored where the user put it",
         true,
         {design(312, 213), answer(Titled), left(100), top(80), obey(Titled), map(),
          report({101, 102, 312, 213}, Titled), report({301, 202, 312, 213}, Titled), settled(), state(2),
          report({0, 22, 1024, 746}, MaximisedTitled), askState(0)},
         {{300, 180, 314, 239}, 312, 213, Titled, std::nullopt}},
        {"first shown maximised, no frame known; restored rectangle and frame reported before the state",
         true,
         {design(312, 213), left(356), top(274), width(314), height(220), askState(2), obey(std::nullopt), state(2),
          map(), report({356, 274, 314, 220}), report({356, 274, 1024, 726}, SteppedMaximised),
          report({0, 19, 1024, 726}, SteppedMaximised), report({1, 20, 1024, 726}, Stepped),
          report({1, 20, 314, 220}, Stepped), report({356, 274, 314, 220}, Stepped), state(0)},
         {{356, 274, 314, 220}, 312, 196, Stepped, PixelRect{357, 294, 312, 196}}},
        {"a move asked while maximised waits for the normal state",
         true,
         with({map(), state(2), report({0, 22, 1024, 746}, MaximisedTitled), left(300)}),
         {{0, 0, 1024, 768}, 1024, 746, MaximisedTitled, std::nullopt}},
        {"minimised: no client area, the normal rectangle",
         true,
         {design(312, 213), answer(Titled), left(10), top(10), obey(Titled), map(), state(1),
          report({0, 0, 1, 1}, Frame{})},
         {{10, 10, 314, 239}, 0, 0, Titled, std::nullopt}},
    };
    for (const Case& c : cases) check(c);
}

// resized() clears what it reports, so a second call without a change in between gives false. The
// order of the calls below is therefore part of the test.
TEST(WindowGeometry, ResizeIsRaisedOncePerChange) {
    WindowGeometry g(true);
    g.designClient(312, 213);
    EXPECT_TRUE(g.resized()) << "the first showing lays the window out";
    EXPECT_FALSE(g.resized());
    // No outer size was asked yet, so the frame goes around the client and 312x213 stays.
    g.frameAnswered(Titled);
    EXPECT_FALSE(g.resized()) << "a frame learnt before the map leaves the client as designed";
    // Now the outer height is fixed, and under Titled the client drops from 213 to 194.
    g.askHeight(3300);  // 220 pixels outer
    EXPECT_TRUE(g.resized());
    // The client becomes 0x0, which counts as a change of size, and so does its return in the
    // normal state.
    g.askState(forms::WinState::Minimised);
    EXPECT_TRUE(g.resized()) << "minimised";
    g.askState(forms::WinState::Normal);
    EXPECT_TRUE(g.resized());
    // Nothing changes in size here; forgetting alone makes the next call report a resize.
    g.forgetResize();
    EXPECT_TRUE(g.resized()) << "loaded afresh";
}

// The remembered frames belong to the class and not to one model, so they are cleared first and
// last to keep this test and others independent of the order they run in.
TEST(WindowGeometry, FramesAreRememberedByStyle) {
    WindowGeometry::forgetFrames();
    EXPECT_FALSE(WindowGeometry::rememberedFrame(1));
    WindowGeometry::rememberFrame(1, Titled);
    // A second style, to show that it does not replace the frame kept for the first.
    WindowGeometry::rememberFrame(5, Thick);
    EXPECT_EQ(WindowGeometry::rememberedFrame(1), Titled);
    EXPECT_EQ(WindowGeometry::rememberedFrame(5), Thick);
    WindowGeometry::forgetFrames();
}

// Halves go to the even pixel: 5527.5 / 15 = 368.5 gives 368, 5542.5 / 15 = 369.5 gives 370, and
// -3.5 gives -4. Adding a half and cutting off would give 369 for the first.
TEST(WindowGeometry, TwipsRoundToWholePixels) {
    WindowGeometry g(false);
    g.designClient(10, 10);
    const struct {
        float twips;
        int pixels;
    } cases[] = {{5527.5f, 368}, {5542.5f, 370}, {1507, 100}, {-45, -3}, {-52.5f, -4}};
    for (const auto& c : cases) {
        g.askLeft(c.twips);
        // The program reads back the rounded place and not the number it gave: 5527.5 comes back
        // as 368 * 15 = 5520.
        EXPECT_EQ(g.Left(), float(c.pixels * 15)) << c.twips;
    }
}

}  // namespace
