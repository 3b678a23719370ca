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
    auto& i = instances();
    if (!i.one) i.one = std::make_unique<Form1>();
    if (!i.two) i.two = std::make_unique<Form2>();
    if (!i.three) i.three = std::make_unique<Form3>();
}

void DestroyWindows() {
    auto& i = instances();
    i.three.reset();
    i.two.reset();
    i.one.reset();
}

Form1& form1() {
    CreateWindows();
    return *instances().one;
}
Form2& form2() {
    CreateWindows();
    return *instances().two;
}
Form3& form3() {
    CreateWindows();
    return *instances().three;
}
