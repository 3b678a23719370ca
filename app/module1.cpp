#include "app/module1.h"

#include "app/form2.h"
#include "app/forms/runtime.h"
#include "app/windows.h"
#include "design/apply_design.h"
#include "drawing/form1.h"
#include "popup/form3.h"
#include "storage/settings_file.h"

DesignColours DefaultDesign() {
    DesignColours d;
    d.bordercolorlight = 0xFF8080;
    d.bordercolordark = 0xFF0000;
    d.backcolor = 0x000000;
    d.drawcolor = 0xFF0000;
    d.ppfontcolor = 0xFFC0C0;
    d.ppselcolor = 0xFF0000;
    d.ppselfontcolor = 0xFFC0C0;
    d.pptitlebackcolor = 0xFF0000;
    d.pptitlefontcolor = 0xFFC0C0;
    return d;
}

namespace {
// How long the start waits for the splash to reach the screen; a window
// manager slower than that does not hold the rest back.
constexpr int kSplashWait = 250;
}  // namespace

void Main() {
    Design = DefaultDesign();
    CrLf = forms::Chr(13) + forms::Chr(10);

    Form2& splash = form2();
    splash.setLeft(forms::Screen::Width() / 2 - splash.Width() / 2);
    splash.setTop(forms::Screen::Height() / 2 - splash.Height() / 2);
    // On the screen before the main window and the popup are built: they
    // take longer than the splash itself.
    splash.ShowOnScreen(kSplashWait);

    form1().Show();
    form1().setVisible(false);
    form3().Show();
    form3().setVisible(false);

    LoadSettings();
    if (!DesignArgument.isEmpty()) form1().Picture2_OLEDragDrop(forms::DropData{.Files = {DesignArgument}, .Text = {}});
    ApplyDesign();
}

void ResetModule1() {
    Design = DesignColours{};
    KeySet = KeySetRecord{};
    ButtonCaption.clear();
    CrLf.clear();
    DesignPath.clear();
    PaletteDeactivated = false;
    PopupMode = 0;
    DesignArgument.clear();
}
