// What the popup's items do, once the chosen item has finished blinking.
#pragma once

#include <functional>

#include "app/forms/types.h"

// Runs item chosen (0 cut, 1 copy, 2 delete, 3 start drawing, 4 end
// drawing, 5 colour scheme, 6 exit). closePopup closes the popup: the cut
// and copy items close it before their message shows, and every item
// closes it at the end.
void RunPopupCommand(forms::Int16 chosen, const std::function<void()>& closePopup);
