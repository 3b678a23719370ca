#include "drawing/form1.h"

#include "app/forms/accessible.h"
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

// What assistive technology is told beyond the captions.
using forms::Phrase;
const Phrase kIconName = {"Form1", QT_TRANSLATE_NOOP("Form1", "Show the splash picture")};
const Phrase kIconDescription = {
    "Form1", QT_TRANSLATE_NOOP("Form1", "The program's icon; a design file dropped here is loaded")};
const Phrase kCanvasName = {"Form1", QT_TRANSLATE_NOOP("Form1", "Canvas")};
const Phrase kCanvasDrawing = {"Form1", QT_TRANSLATE_NOOP("Form1", "Drawing the rosette of %1")};
const Phrase kCanvasDrawn = {"Form1", QT_TRANSLATE_NOOP("Form1", "The rosette of %1")};
const Phrase kCanvasEmpty = {"Form1", QT_TRANSLATE_NOOP("Form1", "Empty")};
const Phrase kSummaryDescription = {"Form1", QT_TRANSLATE_NOOP("Form1", "Copies the Vireta Key")};
const Phrase kRefused = {"Form1",
                         QT_TRANSLATE_NOOP("Form1", "Key1 and Key2 must be 1 or more, Key3 and Key4 0 or more")};

// The window whose timer the watched fields wake.
Form1* watching = nullptr;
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
    forms::LeaveOut(LWidth);

    Label1(1).setAutoSize(true);
    Label1(1).setTransparent(true);
    Label1(1).setCaption(QStringLiteral("Label1"));

    LFKey.setTransparent(true);
    LFKey.setCentered(true);
    LFKey.setCaption(QStringLiteral("LFKey"));
    LFKey.setLeft(0);
    LFKey.setHeight(17);

    // The window's handlers; the key rows made at load share Text1's, and
    // their paste filter is set there.
    Load = [this] { Form_Load(); };
    Resize = [this] { Form_Resize(); };
    UnloadEvent = [this] { Form_Unload(); };
    MouseMove = [this](Int16 b, Int16 s, Single x, Single y) { Form_MouseMove(b, s, x, y); };
    Picture2.Click = [this] { Picture2_Click(); };
    Picture2.OLEDragDrop = [this](const forms::DropData& d) { Picture2_OLEDragDrop(d); };
    Picture1.OLEDragDrop = [this](const forms::DropData& d) { Picture1_OLEDragDrop(d); };
    Timer1.Tick = [this] { Timer1_Timer(); };
    Timer1.Woken = [this](std::int64_t ticks) { Timer1_Woken(ticks); };
    Picture1.Touching = [this] { LinesMayChange(Outside::Canvas); };
    // The keys and the tick's fields are read and written from everywhere;
    // a read or write while the timer sleeps wakes it first, so that nobody
    // sees them behind and the skipped ticks count with the old keys.
    watching = this;
    forms::WatchedInt16::setObserver([](const forms::WatchedInt16&, bool) {
        if (watching) watching->LinesMayChange(Form1::Outside::Field);
    });
    Text1.MouseMove = [this](Int16 i, Int16 b, Int16 s, Single x, Single y) { Text1_MouseMove(i, b, s, x, y); };
    Command1.MouseDown = [this](Int16 b, Int16 s, Single x, Single y) { Command1_MouseDown(b, s, x, y); };
    Command1.MouseUp = [this](Int16 b, Int16 s, Single x, Single y) { Command1_MouseUp(b, s, x, y); };
    Picture1.GotFocus = [this] { Picture1_GotFocus(); };
    Picture1.MouseMove = [this](Int16 b, Int16 s, Single x, Single y) { Picture1_MouseMove(b, s, x, y); };
    Picture1.MouseUp = [this](Int16 b, Int16 s, Single x, Single y) { Picture1_MouseUp(b, s, x, y); };
    LFKey.Click = [this] { LFKey_Click(); };
    Picture1.Cleared = [this] { Lines.clear(); };
    LFKey.MouseMove = [this](Int16 b, Int16 s, Single x, Single y) { LFKey_MouseMove(b, s, x, y); };
    LFKey.GotFocus = [this] { LFKey_GotFocus(); };
    LFKey.LostFocus = [this] { LFKey_LostFocus(); };
    KeyDown = [this](Int16& k, Int16 s) { Form_KeyDown(k, s); };

    // What each control is for assistive technology; the key rows made at
    // load are described there.
    using forms::Action;
    using forms::Role;
    forms::Describe(*this, {.role = Role::Window});
    forms::Describe(
        Picture2,
        {.role = Role::PushButton, .name = kIconName, .description = kIconDescription, .action = Action::Press});
    forms::Describe(Command1,
                    {.role = Role::PushButton, .name = [] { return ButtonCaption; }, .action = Action::Press});
    forms::ActAsButtonForKeys(Command1);
    forms::ActAsButtonForKeys(LFKey);
    forms::Describe(Picture1, {.role = Role::Image,
                               .name = kCanvasName,
                               .description =
                                   [this] {
                                       if (Timer1.Enabled()) return kCanvasDrawing().arg(LFKey.Caption());
                                       if (!Lines.lines().empty() || !Lines.complete())
                                           return kCanvasDrawn().arg(LFKey.Caption());
                                       return kCanvasEmpty();
                                   },
                               .action = Action::ShowMenu});
    forms::Describe(LFKey, {.role = Role::Link, .description = kSummaryDescription, .action = Action::Click});
}

void Form1::Form_Load() {
    setCaption(QStringLiteral("Vireta ") + kVersion);
    Label1(1).setCaption(QStringLiteral("Key1:"));
    LFKey.setCaption(InitialKeySummary());
    for (int i = 2; i <= 4; ++i) {
        Label1.Load(i);
        Label1(i).setCaption(QStringLiteral("Key") + forms::CStr(i) + QStringLiteral(":"));
        Label1(i).setVisible(true);
        Text1.Load(i);
        Text1(i).setVisible(true);
    }
    for (int i = 1; i <= 4; ++i) {
        forms::Describe(Label1(i), {.role = forms::Role::Label});
        forms::Describe(Text1(i), {.role = forms::Role::Text, .labelledBy = &Label1(i)});
    }
    // The keys, then the button that starts them; the canvas stays out of
    // Tab's way, as its focus hides the splash or the editor.
    forms::TabOrder({&Text1(1), &Text1(2), &Text1(3), &Text1(4), &Command1, &LFKey});
    ButtonCaption = kStart;
    // A whole Vireta Key pasted into any box fills all four.
    for (int i = 1; i <= 4; ++i) Text1(i).PasteFilter = [](const QString& text) { return FillKeysFrom(text); };
}

void Form1::Command1_MouseDown(Int16, Int16, Single, Single) {
    DrawBevel(Command1, BevelLook::Pressed, ButtonCaption, LWidth);
}

void Form1::Command1_MouseUp(Int16, Int16, Single, Single) {
    try {
        if (ButtonCaption == kStart)
            StartDrawing();
        else if (ButtonCaption == kStop)
            StopDrawing();
    } catch (const forms::RuntimeError&) {
        // A key that does not check out leaves the window in key entry; the
        // raised button says so well enough to the eye, and a screen reader
        // is told.
        if (ButtonCaption == kStart) forms::Announce(*this, kRefused());
    }
    DrawBevel(Command1, BevelLook::Raised, ButtonCaption, LWidth);
}

namespace {

// The bevel's colours as the canvas shows them: the bottom-right corner is
// the bottom and right edges', the top-left one the top and left edges'.
Form1::BevelColours bevelOf(const forms::PictureBox& canvas) {
    return {canvas.Point(canvas.Width() - 1, canvas.Height() - 1), canvas.Point(0, 0)};
}

Settling::Scene sceneOf(const Form1& f) {
    return {KeySet.Key1,
            KeySet.Key2,
            KeySet.Key3,
            KeySet.Key4,
            f.CenterX,
            f.CenterY,
            Design.drawcolor,
            f.Picture1.ImageWidth(),
            f.Picture1.ImageHeight()};
}

// Keeps the drawing's own use of its fields and of the canvas from counting
// as news from elsewhere.
struct OwnUse {
    Form1& f;
    bool was;
    explicit OwnUse(Form1& f) : f(f), was(f.InOwnUse) { f.InOwnUse = true; }
    ~OwnUse() { f.InOwnUse = was; }
    OwnUse(const OwnUse&) = delete;
    OwnUse& operator=(const OwnUse&) = delete;
};

}  // namespace

Form1::~Form1() {
    if (watching == this) {
        watching = nullptr;
        forms::WatchedInt16::setObserver(nullptr);
    }
}

void Form1::Timer1_Timer() {
    OwnUse own(*this);
    const int a1 = Angle1, a2 = Angle2;
    const Settling::Scene scene = sceneOf(*this);
    Settle.beforeTick(a1, a2, scene);
    // Keys above 360 make the angle grow on every tick; StepAngle brings it
    // back into one turn before the next step would leave 16 bits.
    Angle1 = StepAngle(a1, scene.key1);
    Angle2 = StepAngle(a2, scene.key2);
    const Stroke s = StrokeAt(Angle1, Angle2, scene);
    PenX = s.penX;
    PenY = s.penY;
    if (Lines.lines().empty()) CanvasBevel = bevelOf(Picture1);
    Picture1.Line(s.penX, s.penY, s.x2, s.y2, scene.colour);
    Lines.add(s.penX, s.penY, s.x2, s.y2, scene.colour);
    // Every line from here on is already on the canvas and in the record:
    // no need to wake up for them, until something changes what they draw.
    const Settling::Canvas canvas{
        [this, &scene](int x, int y) { return Picture1.Holds(x, y, scene.colour); },
        [this, &scene](const Stroke& l) { return Lines.keeps(l.penX, l.penY, l.x2, l.y2, scene.colour); }};
    if (Settle.afterTick(canvas)) Timer1.Sleep([this] { return LinesStayAsTheyAre(); });
}

void Form1::Timer1_Woken(std::int64_t ticks) {
    if (ticks <= 0) return;
    OwnUse own(*this);
    // The skipped ticks drew nothing new; what they leave behind are the
    // angles, the pen and the canvas's cursor.
    const auto [a1, a2] = Settle.skip(ticks);
    Angle1 = a1;
    Angle2 = a2;
    const Stroke s = StrokeAt(a1, a2, Settle.scene());
    PenX = s.penX;
    PenY = s.penY;
    Picture1.setCurrentX(s.x2);
    Picture1.setCurrentY(s.y2);
}

void Form1::LinesMayChange(Outside what) {
    if (InOwnUse) return;
    Timer1.Wake();
    if (what == Outside::Canvas) Settle.disturb();
}

bool Form1::LinesStayAsTheyAre() {
    OwnUse asking(*this);
    return Settle.scene() == sceneOf(*this);
}

QByteArray Form1::CanvasSvg() const {
    if (!Lines.complete()) return {};
    const BevelColours bevel = Lines.lines().empty() ? bevelOf(Picture1) : CanvasBevel;
    return ::CanvasSvg(int(Picture1.Width()), int(Picture1.Height()), Picture1.BackColor(), bevel.bottomRight,
                       bevel.topLeft, Lines);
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
    f.LFKey.setCaption(KeySummary(
        {forms::CStr(KeySet.Key1), forms::CStr(KeySet.Key2), forms::CStr(KeySet.Key3), forms::CStr(KeySet.Key4)}));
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
