// The order of the program's windows: which reaches the screen when, which
// takes the focus, what a message box belongs above. Fed the showing and
// hiding that the splash, the main window and the editor do.
#include <gtest/gtest.h>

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

    bool wantsShown() const override { return shown; }
    bool isMapped() const override { return mapped; }
    bool hasKeyboard() const override { return keyboard; }
    bool takesFocus() const override { return !minimised; }
    void followVisible() override {
        if (shown == mapped) return;
        mapped = shown;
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
    order.broughtUp(&main);
    order.broughtUp(&splash);
    EXPECT_EQ(order.onTop(), &splash);
    order.wentDown(&splash);
    EXPECT_EQ(order.onTop(), nullptr) << "a window gone is not above anything";
    order.broughtUp(&editor);
    order.forget(&editor);
    EXPECT_EQ(order.onTop(), nullptr);
}

}  // namespace
