// An indexed control array: one handler for all elements, which gets the
// element's index. Load adds an element that copies the first one and
// starts hidden.
#pragma once

#include <map>
#include <memory>

#include "app/forms/controls.h"

namespace forms {

// Owns a set of controls keyed by integer index and funnels their events into one shared set of
// handlers. The constructor makes the first element and Load makes the others through the same
// add, which wires each element's events to lambdas that put its index in front of the arguments
// and call the array's own event. Those lambdas hold the array's address, so the array must stay
// in place while its elements live.
class Window;

using IndexedMouseEvent = Event<Int16, Int16, Int16, Single, Single>;

template <class T>
class ControlArray {
public:
    ControlArray(Window& parent, int firstIndex) : parent_(parent), first_(firstIndex) { add(firstIndex); }

    // An unknown index raises ErrNoSuchArrayElement; find, unlike the map's operator[], adds no
    // empty entry.
    T& operator()(int index) const {
        auto it = elements_.find(index);
        if (it == elements_.end()) Raise(ErrNoSuchArrayElement);
        return *it->second;
    }

    void Load(int index) {
        if (elements_.count(index)) Raise(ErrAlreadyLoaded);
        T& element = add(index);
        element.copyFrom(*elements_.at(first_));
        // The Control constructor shows its widget, so a new element has to be hidden here.
        element.setVisible(false);
    }

    bool exists(int index) const { return elements_.count(index) != 0; }

    IndexedMouseEvent MouseDown;
    IndexedMouseEvent MouseUp;
    IndexedMouseEvent MouseMove;
    Event<Int16> Click;
    Event<Int16> GotFocus;
    Event<Int16> LostFocus;

private:
    T& add(int index) {
        auto element = std::make_unique<T>(parent_);
        T& e = *element;
        Int16 i = index;
        e.MouseDown = [this, i](Int16 b, Int16 s, Single x, Single y) { MouseDown.call(i, b, s, x, y); };
        e.MouseUp = [this, i](Int16 b, Int16 s, Single x, Single y) { MouseUp.call(i, b, s, x, y); };
        e.MouseMove = [this, i](Int16 b, Int16 s, Single x, Single y) { MouseMove.call(i, b, s, x, y); };
        e.Click = [this, i] { Click.call(i); };
        e.GotFocus = [this, i] { GotFocus.call(i); };
        e.LostFocus = [this, i] { LostFocus.call(i); };
        elements_.emplace(index, std::move(element));
        return e;
    }

    Window& parent_;
    int first_;
    std::map<int, std::unique_ptr<T>> elements_;
};

}  // namespace forms
