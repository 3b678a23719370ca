#include "popup/form3.h"

#include "app/forms/runtime.h"
#include "app/module1.h"

using forms::Int16;
using forms::Single;

Form3::Form3() : forms::Window(forms::WindowStyle{false, false, false}) {
    Timer1.setEnabled(false);
    Timer1.setInterval(1);
    PpTitle.setLeft(0);
    PpTitle.setTop(0);
    PpTitle.setAutoSize(true);
    Label1(0).setLeft(0);
    Label1(0).setTop(16);
    Label1(0).setWidth(89);
    Label1(0).setHeight(11);

    Initialize = [this] { Form_Initialize(); };
    Load = [this] { Form_Load(); };
    LostFocus = [this] { HidePopup(); };
    Label1.Click = [this](Int16 i) { Label1_Click(i); };
    Label1.MouseMove = [this](Int16 i, Int16 b, Int16 s, Single x, Single y) { Label1_MouseMove(i, b, s, x, y); };
    Timer1.Tick = [this] { Timer1_Timer(); };
}

void Form3::Form_Initialize() { setVisible(false); }

void Form3::Form_Load() {
    // TODO(popup): items, tops and captions.
}

void Form3::Label1_Click(Int16) {}
void Form3::Label1_MouseMove(Int16, Int16, Int16, Single, Single) {}
void Form3::Timer1_Timer() {}
void Form3::HidePopup() {}
void Form3::RunPopupCommand() {}
