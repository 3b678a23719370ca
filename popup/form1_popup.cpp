#include "app/module1.h"
#include "app/windows.h"
#include "drawing/form1.h"
#include "popup/form3.h"

using forms::Int16;
using forms::Single;

void Form1::Picture1_MouseUp(Int16 button, Int16, Single x, Single y) {
    if (button != 2) return;
    Form3& popup = form3();
    // The popup's corner goes to the pointer: the client area starts inside
    // the main window's frame, by what the platform reports of it.
    const Frame f = frame();
    popup.setLeft((Picture1.Left() + x + f.left) * 15 + Left());
    popup.setTop((Picture1.Top() + y + f.top) * 15 + Top());
    popup.setWidth(1);
    popup.setHeight(1);
    PopupMode = 1;
    popup.Timer1.setInterval(1);
    popup.Timer1.setEnabled(true);
    popup.setVisible(true);
    popup.SetFocus();
}
