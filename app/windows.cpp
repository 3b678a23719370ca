#include "app/windows.h"

#include <memory>

#include "app/form2.h"
#include "drawing/form1.h"
#include "popup/form3.h"

namespace {
struct Instances {
    std::unique_ptr<Form1> one;
    std::unique_ptr<Form2> two;
    std::unique_ptr<Form3> three;
};
// Ended by DestroyWindows alone, in the order it gives. Never by exit():
// called from inside an event, it would destroy the windows under the
// handler and the menu or message box still running on the stack.
Instances& instances() {
    static auto* i = new Instances;
    return *i;
}
}  // namespace

void CreateWindows() {
    form1();
    form2();
    form3();
}

void DestroyWindows() {
    auto& i = instances();
    i.three.reset();
    i.two.reset();
    i.one.reset();
}

// Each window is made when it is first asked for: the splash reaches the
// screen before the other two, which take longer to build, are made.
Form1& form1() {
    auto& i = instances();
    if (!i.one) i.one = std::make_unique<Form1>();
    return *i.one;
}
Form2& form2() {
    auto& i = instances();
    if (!i.two) i.two = std::make_unique<Form2>();
    return *i.two;
}
Form3& form3() {
    auto& i = instances();
    if (!i.three) i.three = std::make_unique<Form3>();
    return *i.three;
}
