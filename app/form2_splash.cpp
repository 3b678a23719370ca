/*
 * Runs the splash side of a window with two modes, which the key and close handlers tell apart by
 * whether Image1 is visible. ShowAsSplash sets that state; a click, a key or a close request then
 * ends in Image1_MouseDown, which hides this window and shows form1().
 */
#include "app/form2.h"

#include "app/forms/runtime.h"
#include "app/module1.h"
#include "app/windows.h"
#include "drawing/form1.h"

using forms::Int16;
using forms::Single;

Form2::Form2() : forms::Window(forms::WindowStyle{false, false, false}) {
    // The window's design size; only the splash click and the editor's
    // opening resize it. It has no frame of its own, so its outer size is
    // its client size: the picture's, from the first showing.
    setDesignSize(287, 317);
    Image1.setLeft(0);
    Image1.setTop(0);
    Image1.setPicture(
        forms::Picture::FromBitmapResource(QStringLiteral("splash.pbm"), forms::RGB(0, 0, 255), forms::RGB(0, 0, 0)));
    Image1.setVisible(true);

    Initialize = [this] { Form_Initialize(); };
    Load = [this] { Form_Load(); };
    Image1.MouseDown = [this](Int16 b, Int16 s, Single x, Single y) { Image1_MouseDown(b, s, x, y); };
    KeyDown = [this](Int16& k, Int16 s) { Form_KeyDown(k, s); };
    CloseRequest = [this] { Form_CloseRequest(); };
    SetUpEditor();
    SetUpAccess();
}

void Form2::Form_Initialize() { setVisible(false); }

void Form2::Form_Load() {
    setVisible(false);
    LoadEditor();
}

void Form2::ShowAsSplash(Single centreX, Single centreY) {
    // The size comes first because the centring below reads it: a width of 4000 twips centred on
    // 6000 puts the left edge at 4000.
    setWidth(Image1.Width() * forms::TwipsPerPixel);
    setHeight(Image1.Height() * forms::TwipsPerPixel);
    Picture1.setVisible(false);
    Picture2.setVisible(false);
    Picture3.setVisible(false);
    Image1.setVisible(true);
    setLeft(centreX - Width() / 2);
    setTop(centreY - Height() / 2);
    setVisible(true);
}

void Form2::Form_KeyDown(Int16& key, Int16 shift) {
    if (shift != 0) return;
    if (key == forms::keys::Escape) {
        // The key is passed by reference, so the caller sees 0 for one that was used here.
        key = 0;
        Form_CloseRequest();
    } else if (Image1.Visible() && (key == forms::keys::Return || key == forms::keys::Space)) {
        key = 0;
        // The handler ignores its arguments, so these values are only placeholders for a click.
        Image1_MouseDown(1, 0, 0, 0);
    }
}

void Form2::Image1_MouseDown(Int16, Int16, Single, Single) {
    setVisible(false);
    form1().setVisible(true);
}

void Form2::Form_CloseRequest() {
    // Image1 must still tell the mode here: hiding the window first could make the splash look
    // like the editor.
    if (Image1.Visible())
        Image1_MouseDown(1, 0, 0, 0);
    else
        CloseEditor();
}
