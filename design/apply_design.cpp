/*
 * Copies the shared Design colours into the controls of the three forms, then repaints what is
 * drawn by hand. In each form the colours are set before the drawing, since DrawBevel clears its
 * surface. MReColor_Click changes one Design field and then calls ApplyDesign to show it.
 */
#include "design/apply_design.h"

#include <algorithm>

#include "app/form2.h"
#include "app/module1.h"
#include "app/windows.h"
#include "design/bevel.h"
#include "design/palette.h"
#include "drawing/form1.h"
#include "popup/form3.h"

void ApplyDesign() {
    Form1& f1 = form1();
    f1.setBackColor(Design.backcolor);
    f1.Picture1.setBackColor(Design.backcolor);
    f1.Command1.setBackColor(Design.backcolor);
    f1.Command1.setForeColor(Design.drawcolor);
    for (int i = 1; i <= 4; ++i) {
        f1.Label1(i).setBackColor(Design.backcolor);
        f1.Label1(i).setForeColor(Design.drawcolor);
        f1.Text1(i).setBackColor(Design.backcolor);
        f1.Text1(i).setForeColor(Design.drawcolor);
    }
    f1.LFKey.setForeColor(Design.drawcolor);
    DrawBevel(f1.Picture1, BevelLook::Sunken);
    DrawBevel(f1.Command1, BevelLook::Raised, ButtonCaption, f1.LWidth);
    TintIcon();

    Form2& f2 = form2();
    f2.setBackColor(Design.backcolor);
    f2.Picture1.setBackColor(Design.backcolor);
    f2.Picture2.setBackColor(Design.backcolor);
    // The swatch loses its picked colour here, so a caller that needs it must read it first, as
    // MReColor_Click does.
    f2.Picture3.setBackColor(Design.backcolor);
    DrawBevel(f2.Picture1, BevelLook::Sunken);
    DrawBevel(f2.Picture2, BevelLook::Sunken);
    DrawBevel(f2.Picture3, BevelLook::Sunken);
    f2.PaletteBlue = DrawColorPalette(f2.Picture1, 0);

    Form3& f3 = form3();
    f3.setBackColor(Design.backcolor);
    f3.PpTitle.setBackColor(Design.pptitlebackcolor);
    f3.PpTitle.setForeColor(Design.pptitlefontcolor);
    for (int i = 0; i <= 6; ++i) {
        f3.Label1(i).setBackColor(Design.backcolor);
        f3.Label1(i).setForeColor(Design.ppfontcolor);
    }
    // A label whose top is 60 gets its separator on rows 52 and 53.
    for (int item : {3, 5, 6})
        DrawPopupSeparator(f3, f3.PpTitle.Width(), forms::CInt(double(f3.Label1(item).Top()) - 8));
}

void TintIcon() {
    Form1& f1 = form1();
    forms::PictureBox& icon = f1.Picture2;
    // Reloads the untinted icon, as the blue test below could fail on pixels an earlier call
    // recoloured.
    icon.setPicture(f1.Icon());
    const int columns = forms::CInt(double(icon.Width()) - 1);
    for (int x = 0; x <= columns; ++x) {
        const int rows = forms::CInt(double(icon.Height()) - 1);
        for (int y = 0; y <= rows; ++y) {
            // Red is the low byte, so this matches pure blue only; any other shade becomes
            // background.
            if (icon.Point(x, y) == 0xFF0000)
                icon.PSet(x, y, Design.drawcolor);
            else
                icon.PSet(x, y, Design.backcolor);
        }
    }
}
