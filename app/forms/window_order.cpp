/*
 * Keeps the maps and unmaps of several windows in the order they were requested, and the keyboard
 * inside the program meanwhile. shown and hidden queue windows, and mapPending works the queue
 * from the front. A window to be hidden that still has the keyboard is parked until handOverNow,
 * once an earlier one has been mapped and asked for focus.
 */
#include "app/forms/window_order.h"

#include <algorithm>

namespace forms {

WindowOrder& WindowOrder::instance() {
    // Never destroyed: windows that outlive the statics forget themselves.
    static auto* order = new WindowOrder;
    return *order;
}

bool WindowOrder::shown(OrderedWindow* w) {
    if (std::find(pending_.begin(), pending_.end(), w) == pending_.end()) pending_.push_back(w);
    return pending_.size() == 1;
}

bool WindowOrder::hidden(OrderedWindow* w) {
    if (pending_.empty()) return true;
    // A window already queued moves to the back: with A, B queued, hiding A leaves B, A, so B is
    // handled first.
    std::erase(pending_, w);
    pending_.push_back(w);
    return false;
}

void WindowOrder::shownAgain(OrderedWindow* w) {
    std::erase(pending_, w);
    std::erase(leaving_, w);
}

OrderedWindow* WindowOrder::mapPending() {
    OrderedWindow* taker = nullptr;
    while (!pending_.empty()) {
        OrderedWindow* w = pending_.front();
        // Removed before followVisible runs, so a window queued during that call is still reached
        // by this loop.
        pending_.erase(pending_.begin());
        if (taker && !w->wantsShown() && w->hasKeyboard()) {
            leaving_.push_back(w);
            continue;
        }
        const bool mapping = w->wantsShown() && !w->isMapped();
        w->followVisible();
        if (mapping && w->isMapped() && w->takesFocus()) {
            // Right after the map, before the next window follows: the
            // focus must not fall back to another window of the program
            // first.
            ask(w);
            taker = w;
        }
    }
    // Null means there is no focus to wait for; otherwise the last window that asked is the one
    // focusArrived accepts.
    if (leaving_.empty() || !taker) return nullptr;
    taker_ = taker;
    return taker;
}

bool WindowOrder::focusArrived(const OrderedWindow* w) {
    if (!w || w != taker_) return false;
    taker_ = nullptr;
    return true;
}

void WindowOrder::handOverNow() {
    taker_ = nullptr;
    const std::vector<OrderedWindow*> leaving = std::move(leaving_);
    leaving_.clear();
    for (OrderedWindow* w : leaving) w->followVisible();
}

void WindowOrder::wentDown(const OrderedWindow* w) {
    if (onTop_ == w) onTop_ = nullptr;
    if (asking_ == w) asking_ = nullptr;
}

void WindowOrder::ask(OrderedWindow* w) {
    asking_ = w;
    askedAt_ = lastInput_;
    w->askFocus(lastInput_);
}

void WindowOrder::keyboardWanted(OrderedWindow* w) {
    if (!w->wantsShown() || !w->isMapped() || !w->takesFocus()) return;
    const bool otherAsking = asking_ && asking_ != w;
    // Having the keyboard is not enough while another window's request is outstanding, since that
    // could still take it away.
    if (w->hasKeyboard() && !otherAsking) return;
    // Once for each input: the same request again says nothing new.
    if (asking_ == w && askedAt_ == lastInput_) return;
    ask(w);
}

void WindowOrder::focusCame(const OrderedWindow* w) {
    if (asking_ == w) asking_ = nullptr;
}

// The queues hold plain pointers without owning them, so a window must be forgotten before it is
// destroyed.
void WindowOrder::forget(const OrderedWindow* w) {
    std::erase(pending_, w);
    std::erase(leaving_, w);
    if (taker_ == w) taker_ = nullptr;
    wentDown(w);
}

}  // namespace forms
