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
Instances& instances() {
    static Instances i;
    return i;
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
