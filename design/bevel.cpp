/*
 * Draws bevels and separators in the two border colours held in Design. The overloads that take a
 * look go through drawLook, which turns it into two edge colours and a caption offset for the
 * DrawBevel that paints. Design is read at each call, so a colour change shows only after a
 * redraw.
 */
#include "design/bevel.h"

#include "app/forms/controls.h"
#include "app/module1.h"

void DrawBevel(forms::PictureBox& surface, forms::Long bottomRight, forms::Long topLeft, const QString& caption,
               forms::Int16 offset, forms::Label* measure) {
    // Checked before Cls, so the error comes while the surface is still intact.
    if (!caption.isEmpty() && !measure) forms::Raise(forms::ErrInvalidCall);
    surface.Cls();
    const forms::Single w = surface.Width();
    const forms::Single h = surface.Height();
    if (!caption.isEmpty()) {
        measure->setCaption(caption);
        const forms::Single lw = measure->Width();
        const forms::Single lh = measure->Height();
        // On a surface 80 wide with a label 30 wide the text starts at 40 - 15 = 25, or at 26 when
        // pressed.
        surface.setCurrentX(w / 2 - lw / 2 + offset);
        surface.setCurrentY(h / 2 - lh / 2 + offset + 0.5f);
        surface.Print(caption);
    }
    // In this order the result does not depend on whether a line sets its
    // end point: bottomRight owns three of the four corners.
    surface.Line(0, 0, w - 1, 0, topLeft);
    surface.Line(0, 0, 0, h - 1, topLeft);
    // Runs one past the last column, so the corner is painted even if a line omits its end point.
    surface.Line(0, h - 1, w, h - 1, bottomRight);
    surface.Line(w - 1, 0, w - 1, h, bottomRight);
}

namespace {
void drawLook(forms::PictureBox& surface, BevelLook look, const QString& caption, forms::Label* measure) {
    const forms::Long light = Design.bordercolorlight;
    const forms::Long dark = Design.bordercolordark;
    switch (look) {
        case BevelLook::Sunken:
            DrawBevel(surface, light, dark, caption, 0, measure);
            break;
        case BevelLook::Raised:
            DrawBevel(surface, dark, light, caption, 0, measure);
            break;
        case BevelLook::Pressed:
            DrawBevel(surface, light, dark, caption, 1, measure);
            break;
    }
}
}  // namespace

void DrawBevel(forms::PictureBox& surface, BevelLook look) { drawLook(surface, look, QString(), nullptr); }

void DrawBevel(forms::PictureBox& surface, BevelLook look, const QString& caption, forms::Label& measure) {
    drawLook(surface, look, caption, &measure);
}

// With width 100 and y 40, the dark line runs from x 5 to 95 on row 40 and the light one on row
// 41.
void DrawPopupSeparator(forms::Drawable& surface, forms::Single width, forms::Int16 y) {
    surface.Line(5, y, width - 5, y, Design.bordercolordark);
    const forms::Int16 below = y + 1;
    surface.Line(5, below, width - 5, below, Design.bordercolorlight);
}
