// The order of the program's windows: which reaches the screen when, which
// takes the focus, what a message box belongs above. Fed the showing and
// hiding that the splash, the main window and the editor do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "app/forms/window_order.h"

namespace {

using forms::OrderedWindow;
using forms::WindowOrder;

// A window whose platform side maps at once and records what happened.
class Fake : public OrderedWindow {
public:
    Fake(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    bool shown = false;
    bool mapped = false;
    bool keyboard = false;
    bool minimised = false;
    WindowOrder* order = nullptr;  // told of each map and unmap, as a window tells it

    bool wantsShown() const override { return shown; }
    bool isMapped() const override { return mapped; }
    bool hasKeyboard() const override { return keyboard; }
    bool takesFocus() const override { return !minimised; }
    const std::string& name() const { return name_; }
    std::vector<std::uint32_t> focusAsks;  // the input each focus request named
    void askFocus(std::uint32_t inputTime) override { focusAsks.push_back(inputTime); }
    void followVisible() override {
        if (shown == mapped) return;
        mapped = shown;
        if (order && mapped) order->broughtUp(this);
        if (order && !mapped) order->wentDown(this);
        log_.push_back((mapped ? "map " : "unmap ") + name_);
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

struct OrderTest : ::testing::Test {
    std::vector<std::string> log;
    WindowOrder order;
    Fake splash{"splash", log}, main{"main", log}, editor{"editor", log};

    void show(Fake& w) {
        w.shown = true;
        if (!w.mapped) order.shown(&w);
    }
    void hide(Fake& w) {
        w.shown = false;
        if (w.mapped && order.hidden(&w)) w.followVisible();
    }
};

TEST_F(OrderTest, AWindowShownAndHiddenBeforeTheLoopRunsIsNeverMapped) {
    show(splash);
    show(main);
    hide(main);  // Main shows the main window and hides it again at once
    EXPECT_EQ(order.mapPending(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"map splash"}));
}

TEST_F(OrderTest, TheWindowThatHadTheKeyboardGoesOnceTheOneShownHasTheFocus) {
    // The popup (here the editor) has the keyboard; its command shows
    // another window, then the popup is hidden.
    show(main);
    show(editor);
    order.mapPending();
    editor.keyboard = true;
    log.clear();
    show(splash);
    hide(editor);
    EXPECT_EQ(log, std::vector<std::string>{}) << "both wait for the pass";
    EXPECT_EQ(order.mapPending(), &splash);
    EXPECT_EQ(log, std::vector<std::string>{"map splash"}) << "the window that had the keyboard is still up";
    EXPECT_FALSE(order.focusArrived(&main)) << "not the window that was to take the focus";
    EXPECT_TRUE(order.focusArrived(&splash));
    order.handOverNow();
    EXPECT_EQ(log.back(), "unmap editor");

    // Without a window shown first, a window hidden goes at once.
    editor.shown = true;
    editor.mapped = true;
    hide(editor);
    EXPECT_FALSE(editor.mapped);
}

TEST_F(OrderTest, AWindowShownAgainBeforeItsUnmapStays) {
    show(main);
    show(editor);
    order.mapPending();
    editor.keyboard = true;
    show(splash);
    editor.shown = false;
    order.hidden(&editor);
    ASSERT_EQ(order.mapPending(), &splash);
    editor.shown = true;
    order.shownAgain(&editor);
    order.handOverNow();
    EXPECT_TRUE(editor.mapped);
    EXPECT_EQ(log.back(), "map splash");
}

TEST_F(OrderTest, AMinimisedWindowTakesNoFocusAndAMessageBoxBelongsAboveTheWindowBroughtUpLast) {
    main.minimised = true;
    show(main);
    EXPECT_EQ(order.mapPending(), nullptr);
    // A control of it taking the focus does not bring it back.
    order.keyboardWanted(&main);
    EXPECT_TRUE(main.focusAsks.empty());
    order.broughtUp(&main);
    order.broughtUp(&splash);
    EXPECT_EQ(order.onTop(), &splash);
    order.wentDown(&splash);
    EXPECT_EQ(order.onTop(), nullptr) << "a window gone is not above anything";
    order.broughtUp(&editor);
    order.forget(&editor);
    EXPECT_EQ(order.onTop(), nullptr);
}

// Any showing and hiding before a message box opens (a broken settings.ini
// at start), with the event loop running at any moment between: under a
// window manager that stacks and focuses each window as it maps, even over
// a modal box, the box ends up on top, focused, above a window that is up.
TEST_F(OrderTest, AMessageBoxOpenedAfterAnyShowingIsOnTopAndFocused) {
    Fake* windows[] = {&splash, &main, &editor};
    for (unsigned seed = 0; seed < 300; ++seed) {
        std::mt19937 rng(seed);
        WindowOrder fresh;
        std::swap(order, fresh);
        for (Fake* w : windows) {
            w->shown = w->mapped = w->keyboard = false;
            w->order = &order;
        }
        log.clear();
        std::string steps;
        for (int step = 0, n = 1 + int(rng() % 8); step < n; ++step) {
            Fake& w = *windows[rng() % 3];
            switch (rng() % 4) {
                case 0:
                case 1:
                    show(w);
                    steps += "show " + w.name() + "; ";
                    break;
                case 2:
                    hide(w);
                    steps += "hide " + w.name() + "; ";
                    break;
                default:
                    order.mapPending();
                    steps += "pass; ";
            }
        }
        OrderedWindow* taker = nullptr;
        OrderedWindow* above = order.boxOpens(taker);
        log.push_back("map box");
        // The event loop runs on under the box.
        order.mapPending();
        order.handOverNow();

        std::vector<std::string> stack;  // bottom first; the last mapped has the focus
        std::string focused;
        for (const std::string& e : log) {
            const std::string name = e.substr(e.find(' ') + 1);
            std::erase(stack, name);
            if (e.starts_with("map ")) {
                stack.push_back(name);
                focused = name;
            }
        }
        const std::string where = "seed " + std::to_string(seed) + ": " + steps;
        EXPECT_EQ(stack.back(), "box") << where;
        EXPECT_EQ(focused, "box") << where;
        if (above) {
            EXPECT_TRUE(above->wantsShown() && above->isMapped()) << where;
        }
        if (HasFailure()) return;
    }
}

}  // namespace
