// Which window reaches the screen when, which takes the focus, and which
// is on top: the order of the program's top-level windows, kept apart from
// their geometry and from the toolkit, so that the rules can be fed the
// program's showing and hiding in a plain test.
//
// The rules: a window shown is mapped when the event loop next runs, and
// not at all when it is hidden again before that; windows shown and hidden
// meanwhile follow in the order the program asked. A window hidden while it
// had the keyboard, right after another one was shown, goes once the window
// shown has the focus (or after a while): a window manager gives the focus
// back to the window that had it before the one that goes, and not to the
// one shown meanwhile. A message box opened now belongs above the window
// the program brought up last.
//
// The keyboard: a window that maps taking the focus, and a window up whose
// control takes the focus while another window has the keyboard, ask the
// window manager for it, naming the user's input that caused it. A window
// manager that guards against focus stealing weighs that time against the
// input the active window last had: a request that names an older input,
// or none, is refused.
#pragma once

#include <cstdint>
#include <vector>

namespace forms {

// One top-level window as the order sees it.
class OrderedWindow {
public:
    virtual bool wantsShown() const = 0;  // Visible, as the program set it
    virtual bool isMapped() const = 0;
    virtual bool hasKeyboard() const = 0;
    // Shown in a state that takes the focus as it maps (not minimised).
    virtual bool takesFocus() const = 0;
    // Maps or unmaps the platform window now, as wantsShown says.
    virtual void followVisible() = 0;
    // Asks the window manager for the focus, in answer to the user's input
    // at inputTime (the server's clock; 0 before any input).
    virtual void askFocus(std::uint32_t inputTime) = 0;

protected:
    ~OrderedWindow() = default;
};

class WindowOrder {
public:
    static WindowOrder& instance();

    // The program showed w and it is not mapped: it waits for the next
    // pass. True when the pass is still to be scheduled.
    bool shown(OrderedWindow* w);
    // The program hid w while it is mapped. True when it is to be unmapped
    // at once; false when it waits behind the windows shown before it, so
    // that the focus does not fall back to a third window meanwhile.
    bool hidden(OrderedWindow* w);
    // Shown again before the unmap asked for was done: it stays.
    void shownAgain(OrderedWindow* w);

    // The pass: every window waiting follows its Visible, in order (a
    // window that shows or hides others as it maps puts them at the end).
    // The answer is the window that takes the focus while others wait to
    // go (nullptr: none wait), for the caller to hand over in a while.
    OrderedWindow* mapPending();
    // The window that was to take the focus has it: true when the windows
    // waiting to go are to go a moment later (the window manager has yet
    // to take in that it gave the focus away).
    bool focusArrived(const OrderedWindow* w);
    // The windows waiting to go, go now.
    void handOverNow();

    // A modal box opens now. The windows waiting for the pass reach the
    // screen first: mapped after the box, one would come up over it (a
    // window manager raises a window that is mapped and asks for the
    // focus), and the box, modal, would leave the program looking frozen.
    // The answer is the window the box belongs above (nullptr: none);
    // taker is what mapPending answered, for the caller to hand over.
    OrderedWindow* boxOpens(OrderedWindow*& taker) {
        taker = mapPending();
        return onTop_;
    }

    // Brought up or to the front by the program, or gone.
    void broughtUp(OrderedWindow* w) { onTop_ = w; }
    void wentDown(const OrderedWindow* w);
    OrderedWindow* onTop() const { return onTop_; }

    // w no longer exists, or was unloaded.
    void forget(const OrderedWindow* w);

    // The user's input as the program receives it, by the server's clock.
    void userInput(std::uint32_t time) { lastInput_ = time; }
    // A control of w took the focus: w is to have the keyboard. A window
    // not up yet asks as it maps; a minimised one is not brought back by
    // it. The window's own word that it has the keyboard does not count
    // while another window's request is unanswered: the window manager is
    // about to give that one the focus.
    void keyboardWanted(OrderedWindow* w);
    // w has the focus now (the window manager's word reached the program).
    void focusCame(const OrderedWindow* w);

private:
    std::vector<OrderedWindow*> pending_;
    const OrderedWindow* taker_ = nullptr;
    std::vector<OrderedWindow*> leaving_;
    OrderedWindow* onTop_ = nullptr;
    void ask(OrderedWindow* w);
    std::uint32_t lastInput_ = 0;
    // The window whose focus request is unanswered, and the input it named.
    const OrderedWindow* asking_ = nullptr;
    std::uint32_t askedAt_ = 0;
};

}  // namespace forms
