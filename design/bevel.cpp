#include "design/bevel.h"

#include "app/forms/controls.h"
#include "app/module1.h"
#include "app/windows.h"
#include "drawing/form1.h"
#include "popup/form3.h"

void DrawBevel(forms::PictureBox& surface, forms::Long bottomRight, forms::Long topLeft, const QString& caption,
               forms::Int16 offset) {
    surface.Cls();
    const forms::Single w = surface.Width();
    const forms::Single h = surface.Height();
    if (!caption.isEmpty()) {
        // The hidden label measures in the button's font, so the caption is
        // centred by the same metrics it is printed with.
        forms::Label& measure = form1().LWidth;
        measure.setCaption(caption);
        const forms::Single lw = measure.Width();
        const forms::Single lh = measure.Height();
        surface.setCurrentX(w / 2 - lw / 2 + offset);
        surface.setCurrentY(h / 2 - lh / 2 + offset + 0.5f);
        surface.Print(caption);
    }
    // In this order the result does not depend on whether a line sets its
    // end point: bottomRight owns three of the four corners.
    surface.Line(0, 0, w - 1, 0, topLeft);
    surface.Line(0, 0, 0, h - 1, topLeft);
    surface.Line(0, h - 1, w, h - 1, bottomRight);
    surface.Line(w - 1, 0, w - 1, h, bottomRight);
}

void DrawBevel(forms::PictureBox& surface, BevelLook look, const QString& caption) {
    const forms::Long light = Design.bordercolorlight;
    const forms::Long dark = Design.bordercolordark;
    switch (look) {
        case BevelLook::Sunken:
            DrawBevel(surface, light, dark, caption, 0);
            break;
        case BevelLook::Raised:
            DrawBevel(surface, dark, light, caption, 0);
            break;
        case BevelLook::Pressed:
            DrawBevel(surface, light, dark, caption, 1);
            break;
    }
}

void DrawPopupSeparator(forms::Int16 y) {
    Form3& popup = form3();
    const forms::Single r = popup.PpTitle.Width();
    popup.Line(5, y, r - 5, y, Design.bordercolordark);
    const forms::Int16 below = y + 1;
    popup.Line(5, below, r - 5, below, Design.bordercolorlight);
}
