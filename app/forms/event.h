// Events of windows and controls. A window class assigns one handler to each
// event it handles; raising an event runs that handler, and whatever the
// handler lets escape stops here: nothing ever crosses into Qt.
#pragma once

#include <functional>
#include <utility>

namespace forms {

// Thrown by End() when a test has replaced the process exit. It unwinds to
// the outermost event dispatch (or to the test that called the handler).
struct EndSignal {};

namespace detail {
// Depth of nested event dispatch; the outermost level also swallows
// EndSignal, inner levels let it travel outwards.
int& dispatchDepth() noexcept;
void noteEscapedError() noexcept;
}  // namespace detail

// Runs f as an event handler would run: errors it lets escape are dropped.
// EndSignal (tests only) travels out to the outermost dispatch, so that the
// code after a nested event, as after End itself, does not run.
template <class F>
void Dispatch(F&& f) {
    struct Depth {
        int& d = detail::dispatchDepth();
        Depth() { ++d; }
        ~Depth() { --d; }
    } depth;
    try {
        std::forward<F>(f)();
    } catch (const EndSignal&) {
        if (depth.d > 1) throw;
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
    void raise(Args... args) const {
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
