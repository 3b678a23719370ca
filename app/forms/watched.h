// A signed 16-bit field that announces every read and write before it
// happens, so that whoever keeps the field's true value in arrears (a timer
// that skipped its ticks, say) can bring it up to date first. It converts to
// int and takes ints and Int16s; its range is Int16's.
#pragma once

#include "app/forms/types.h"

namespace forms {

class WatchedInt16 {
public:
    // Told of every access: whether it writes, and which field.
    using Observer = void (*)(const WatchedInt16& field, bool write);
    static void setObserver(Observer observer) { observer_ = observer; }

    constexpr WatchedInt16() = default;
    // Implicit, as Int16 is: checked like Int16.
    WatchedInt16(int value) : v_(value) {}
    WatchedInt16(Int16 value) : v_(value) {}
    WatchedInt16(const WatchedInt16& other) : v_(other.value()) {}

    WatchedInt16& operator=(const WatchedInt16& other) { return *this = other.value(); }
    WatchedInt16& operator=(Int16 value) {
        announce(true);
        v_ = value;
        return *this;
    }
    WatchedInt16& operator=(int value) { return *this = Int16(value); }

    Int16 value() const {
        announce(false);
        return v_;
    }
    operator int() const { return int(value()); }

private:
    void announce(bool write) const {
        if (observer_) observer_(*this, write);
    }
    static inline Observer observer_ = nullptr;
    Int16 v_;
};

}  // namespace forms
