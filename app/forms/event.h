// Events of windows and controls. A window class assigns one handler to each
// event it handles; raising an event runs that handler, and whatever the
// handler lets escape stops here: nothing ever crosses into Qt.
#pragma once

#include <functional>
#include <utility>

namespace forms {

// Thrown by End(): it unwinds the handler that called End to its event
// dispatch (or to the test that called the handler directly).
struct EndSignal {};

namespace detail {
// Called from inside the dispatch's catch: tells a test's seam what escaped
// (testing::Seams::escapedError).
void noteEscapedError() noexcept;
}  // namespace detail

// Runs f as an event handler would run: errors it lets escape are dropped,
// and noted for a test.
// EndSignal stops here too: an exception must never travel through Qt's
// event delivery, even from an event raised inside another handler.
template <class F>
void Dispatch(F&& f) noexcept {
    try {
        std::forward<F>(f)();
    } catch (const EndSignal&) {
        // The program is ending; the event loop is told so by End itself.
    } catch (...) {
        detail::noteEscapedError();
    }
}

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Event& operator=(Handler handler) {
        handler_ = std::move(handler);
        return *this;
    }
    explicit operator bool() const { return bool(handler_); }

    // Raise the event from the runtime: a failure of the handler is dropped.
    void raise(Args... args) const noexcept {
        if (!handler_) return;
        Dispatch([&] { handler_(args...); });
    }

    // Call the handler directly, as the program's own code calls a handler
    // procedure: errors pass to the caller.
    void call(Args... args) const {
        if (handler_) handler_(args...);
    }

private:
    Handler handler_;
};

}  // namespace forms
