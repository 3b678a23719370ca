// The program's own popup menu for the canvas: a title and seven items,
// unfolded, highlighted and blinked by one timer.
#pragma once

#include "app/forms/controlarray.h"
#include "app/forms/controls.h"
#include "app/forms/timer.h"
#include "app/forms/types.h"
#include "app/forms/window.h"

class Form3 : public forms::Window {
public:
    Form3();

    forms::Timer Timer1;
    forms::Label PpTitle{*this};
    forms::ControlArray<forms::Label> Label1{*this, 0};

    forms::Int16 Highlighted;
    forms::Int16 Chosen;
    forms::Int16 BlinkCount;

    void Form_Initialize();
    void Form_Load();
    void Label1_Click(forms::Int16 index);
    void Label1_MouseMove(forms::Int16 index, forms::Int16 button, forms::Int16 shift, forms::Single x,
                          forms::Single y);
    void Timer1_Timer();
    // The keyboard's way through the items: it moves the highlight and
    // chooses as the pointer does, and Escape closes as losing the focus.
    void Form_KeyDown(forms::Int16& key, forms::Int16 shift);
    // Closes the popup; also the window's LostFocus handler.
    void HidePopup();
    // Runs the chosen item (popup/commands.cpp), which closes the popup.
    void RunPopupCommand();
};
