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
        pending_.erase(pending_.begin());
        if (taker && !w->wantsShown() && w->hasKeyboard()) {
            leaving_.push_back(w);
            continue;
        }
        const bool mapping = w->wantsShown() && !w->isMapped();
        w->followVisible();
        if (mapping && w->isMapped() && w->takesFocus()) taker = w;
    }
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
}

void WindowOrder::forget(const OrderedWindow* w) {
    std::erase(pending_, w);
    std::erase(leaving_, w);
    if (taker_ == w) taker_ = nullptr;
    wentDown(w);
}

}  // namespace forms
