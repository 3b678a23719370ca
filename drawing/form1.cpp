#include "drawing/form1.h"

#include <cmath>

#include "app/forms/runtime.h"
#include "app/module1.h"
#include "app/windows.h"
#include "design/bevel.h"
#include "drawing/drawing.h"
#include "drawing/vireta_key.h"

using forms::Int16;
using forms::Single;

namespace {
// The window's own texts.
// The project's version (CMakeLists.txt), as the caption shows it.
const QString kVersion = QStringLiteral(VIRETA_VERSION);
const QString kStart = QStringLiteral("Start");
const QString kStop = QStringLiteral("Stop");
const QString kInitialSummary = QStringLiteral("Key1 : 0   Key2 : 0   Key3 : 0   Key4 : 0");
}  // namespace

Form1::Form1() : forms::Window(forms::WindowStyle{}) {
    // Design-time properties; the layout places everything else.
    setDesignCaption(QStringLiteral("Form1"));
    setDesignSize(312, 213);
    setIcon(forms::Picture::FromResource(QStringLiteral("icon.png")));

    Picture2.setWidth(32);
    Picture2.setHeight(32);
    Picture2.setBackColor(0xFFFFFF);
    Picture2.setForeColor(0x000000);
    Picture2.setAcceptDrops(true);

    Timer1.setEnabled(false);
    Timer1.setInterval(1);

    Text1(1).setText(QStringLiteral("0"));
    Text1(1).setMaxLength(3);
    Text1(1).setWidth(25);
    Text1(1).setHeight(12);

    Command1.setWidth(57);
    Command1.setHeight(25);

    Picture1.setLeft(8);
    Picture1.setTop(8);
    Picture1.setWidth(81);
    Picture1.setHeight(33);
    Picture1.setAcceptDrops(true);

    LWidth.setAutoSize(true);
    LWidth.setVisible(false);

    Label1(1).setAutoSize(true);
    Label1(1).setTransparent(true);
    Label1(1).setCaption(QStringLiteral("Label1"));

    LFKey.setTransparent(true);
    LFKey.setCentered(true);
    LFKey.setCaption(QStringLiteral("LFKey"));
    LFKey.setLeft(0);
    LFKey.setHeight(17);

    // Every handler of the window, in one place.
    Load = [this] { Form_Load(); };
    Resize = [this] { Form_Resize(); };
    UnloadEvent = [this] { Form_Unload(); };
    MouseMove = [this](Int16 b, Int16 s, Single x, Single y) { Form_MouseMove(b, s, x, y); };
    Picture2.Click = [this] { Picture2_Click(); };
    Picture2.OLEDragDrop = [this](const forms::DropData& d) { Picture2_OLEDragDrop(d); };
    Picture1.OLEDragDrop = [this](const forms::DropData& d) { Picture1_OLEDragDrop(d); };
    Timer1.Tick = [this] { Timer1_Timer(); };
    Text1.MouseMove = [this](Int16 i, Int16 b, Int16 s, Single x, Single y) { Text1_MouseMove(i, b, s, x, y); };
    Command1.MouseDown = [this](Int16 b, Int16 s, Single x, Single y) { Command1_MouseDown(b, s, x, y); };
    Command1.MouseUp = [this](Int16 b, Int16 s, Single x, Single y) { Command1_MouseUp(b, s, x, y); };
    Picture1.GotFocus = [this] { Picture1_GotFocus(); };
    Picture1.MouseMove = [this](Int16 b, Int16 s, Single x, Single y) { Picture1_MouseMove(b, s, x, y); };
    Picture1.MouseUp = [this](Int16 b, Int16 s, Single x, Single y) { Picture1_MouseUp(b, s, x, y); };
    LFKey.Click = [this] { LFKey_Click(); };
    Picture1.Cleared = [this] { Lines.clear(); };
    LFKey.MouseMove = [this](Int16 b, Int16 s, Single x, Single y) { LFKey_MouseMove(b, s, x, y); };
}

void Form1::Form_Load() {
    setCaption(QStringLiteral("Vireta ") + kVersion);
    Label1(1).setCaption(QStringLiteral("Key1:"));
    LFKey.setCaption(kInitialSummary);
    for (int i = 2; i <= 4; ++i) {
        Label1.Load(i);
        Label1(i).setCaption(QStringLiteral("Key") + forms::CStr(i) + QStringLiteral(":"));
        Label1(i).setVisible(true);
        Text1.Load(i);
        Text1(i).setVisible(true);
    }
    ButtonCaption = kStart;
    // A whole Vireta Key pasted into any box fills all four.
    for (int i = 1; i <= 4; ++i) Text1(i).PasteFilter = [](const QString& text) { return FillKeysFrom(text); };
}

void Form1::Command1_MouseDown(Int16, Int16, Single, Single) { DrawBevel(Command1, BevelLook::Pressed, ButtonCaption); }

void Form1::Command1_MouseUp(Int16, Int16, Single, Single) {
    try {
        if (ButtonCaption == kStart)
            StartDrawing();
        else if (ButtonCaption == kStop)
            StopDrawing();
    } catch (const forms::RuntimeError&) {
        // A key that does not check out leaves the window in key entry; the
        // raised button says so well enough.
    }
    DrawBevel(Command1, BevelLook::Raised, ButtonCaption);
}

void Form1::Timer1_Timer() {
    // Keys above 360 make the angle grow on every tick; bring it back into
    // one turn before the next step would leave 16 bits, and keep drawing.
    if (int(Angle1) + int(KeySet.Key1) > 32767) Angle1 = int(Angle1) % 360;
    if (int(Angle2) + int(KeySet.Key2) > 32767) Angle2 = int(Angle2) % 360;
    Angle1 = Angle1 + KeySet.Key1;
    Angle2 = Angle2 + KeySet.Key2;
    if (Angle1 >= 360) Angle1 = Angle1 - 360;
    if (Angle2 >= 360) Angle2 = Angle2 - 360;
    // 3.14, not pi: a full turn is 6.28 radians, as the figures were always
    // drawn.
    const double k = 3.14 / 180;
    PenX = forms::CInt(KeySet.Key3 * std::cos(Angle1 * k) + CenterX);
    PenY = forms::CInt(KeySet.Key3 * std::sin(Angle1 * k) + CenterY);
    const Single x2 = Single(KeySet.Key4 * std::cos(Angle2 * k) + PenX);
    const Single y2 = Single(KeySet.Key4 * std::sin(Angle2 * k) + PenY);
    Picture1.Line(PenX, PenY, x2, y2, Design.drawcolor);
    Lines.add(PenX, PenY, x2, y2, Design.drawcolor);
}

QByteArray Form1::CanvasSvg() const {
    if (!Lines.complete()) return {};
    return ::CanvasSvg(int(Picture1.Width()), int(Picture1.Height()), Picture1.BackColor(), Design.bordercolorlight,
                       Design.bordercolordark, Lines);
}

void StartDrawing() {
    Form1& f = form1();
    KeySet.Key1 = forms::CInt(f.Text1(1).Text());
    KeySet.Key2 = forms::CInt(f.Text1(2).Text());
    KeySet.Key3 = forms::CInt(f.Text1(3).Text());
    KeySet.Key4 = forms::CInt(f.Text1(4).Text());
    if (KeySet.Key1 < 1 || KeySet.Key2 < 1 || KeySet.Key3 < 0 || KeySet.Key4 < 0) forms::Raise(forms::ErrInvalidCall);
    DrawBevel(f.Picture1, BevelLook::Sunken);
    f.Timer1.setEnabled(true);
    ButtonCaption = kStop;
    f.LFKey.setCaption(QStringLiteral("Key1 : ") + forms::CStr(KeySet.Key1) + QStringLiteral(" Key2 : ") +
                       forms::CStr(KeySet.Key2) + QStringLiteral(" Key3 : ") + forms::CStr(KeySet.Key3) +
                       QStringLiteral(" Key4 : ") + forms::CStr(KeySet.Key4));
    for (int i = 1; i <= 4; ++i) {
        f.Label1(i).setVisible(false);
        f.Text1(i).setVisible(false);
    }
}

void StopDrawing() {
    Form1& f = form1();
    f.Timer1.setEnabled(false);
    ButtonCaption = kStart;
    for (int i = 1; i <= 4; ++i) {
        f.Label1(i).setVisible(true);
        f.Text1(i).setVisible(true);
    }
}
