#include "app/form2.h"

using forms::Int16;
using forms::Single;

void Form2::SetUpEditor() {
    // TODO(editor)
}
void Form2::LoadEditor() {}
void Form2::Picture1_MouseDown(Int16, Int16, Single, Single) {}
void Form2::Picture1_MouseMove(Int16, Int16, Single, Single) {}
void Form2::Picture1_LostFocus() {}
void Form2::Picture2_MouseMove(Int16, Int16, Single, Single) {}
void Form2::Picture3_Click() {}
void Form2::MReColor_Click(Int16) {}
void Form2::MDrGS_Click() {}
void Form2::DrawGrayPalette() {}
