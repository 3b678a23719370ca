// The window that shows the splash picture at start and doubles as the
// colour editor. Splash side: app/form2_splash.cpp; editor side:
// design/form2_editor.cpp.
#pragma once

#include "app/forms/controls.h"
#include "app/forms/menu.h"
#include "app/forms/types.h"
#include "app/forms/window.h"

class Form2 : public forms::Window {
public:
    Form2();

    forms::ImageBox Image1{*this};      // the splash picture
    forms::PictureBox Picture1{*this};  // palette grid
    forms::PictureBox Picture2{*this};  // blue slider
    forms::PictureBox Picture3{*this};  // swatch

    forms::Menu PPMenu{*this, QStringLiteral("PPMenu")};
    forms::MenuItemArray MReColor{PPMenu, 9};
    forms::MenuItem MLine{PPMenu, QStringLiteral("-")};
    forms::MenuItem MCancel{PPMenu, QString()};
    forms::Menu MGS{*this, QStringLiteral("PPGCS")};
    forms::MenuItem MDrGS{MGS, QString()};

    forms::Int16 SliderStep;
    forms::Int16 SliderMark;
    // The blue level of the colours the palette shows, -1 while it shows
    // the grays: what assistive technology is told of it.
    forms::Int16 PaletteBlue;

    // The two modes, each shown centred on a point (twips): the splash at
    // the picture's size, the editor at its own.
    void ShowAsSplash(forms::Single centreX, forms::Single centreY);  // app/form2_splash.cpp
    void ShowAsEditor(forms::Single centreX, forms::Single centreY);  // design/form2_editor.cpp

    // app/form2_splash.cpp
    void Form_Initialize();
    void Form_Load();
    void Image1_MouseDown(forms::Int16 button, forms::Int16 shift, forms::Single x, forms::Single y);
    // Return or Space on the splash do what a click does; Escape is the
    // window manager's close, in either mode.
    void Form_KeyDown(forms::Int16& key, forms::Int16 shift);
    // The user's way out of either mode without the mouse (the window
    // manager's close, Alt+F4): the splash goes as a click sends it, the
    // editor as leaving it for the canvas does.
    void Form_CloseRequest();

    // design/form2_editor.cpp
    void SetUpEditor();  // the editor's design-time properties, captions and handlers
    void SetUpAccess();  // what both modes are for assistive technology
    void LoadEditor();   // the editor's part of Load
    void Picture1_MouseDown(forms::Int16 button, forms::Int16 shift, forms::Single x, forms::Single y);
    void Picture1_MouseMove(forms::Int16 button, forms::Int16 shift, forms::Single x, forms::Single y);
    void Picture1_LostFocus();
    void Picture2_MouseMove(forms::Int16 button, forms::Int16 shift, forms::Single x, forms::Single y);
    void Picture3_Click();
    void MReColor_Click(forms::Int16 index);
    void MDrGS_Click();
    void DrawGrayPalette();
    // The keyboard's way through the editor: a picking cursor on the
    // palette, the slider's steps, the swatch's menu.
    void Picture1_KeyDown(forms::Int16& key, forms::Int16 shift);
    void Picture2_KeyDown(forms::Int16& key, forms::Int16 shift);
    void Picture3_KeyDown(forms::Int16& key, forms::Int16 shift);
    void CloseEditor();
    int SliderLevel() const;  // the slider's step, 0 (top) to 8
    void SetSliderLevel(int level);
    int PaletteColumn = 0;
    int PaletteRow = 0;
};
