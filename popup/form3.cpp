#include "popup/form3.h"

#include <iterator>

#include "app/forms/accessible.h"
#include "app/module1.h"
#include "popup/commands.h"

using forms::Int16;
using forms::Single;

namespace {
// The window's own texts. The title carries the popup's own number, 1.10,
// which stays as it is when the program's version moves on: it is part of
// the text, not a version report.
const QString kTitle = QStringLiteral("Vireta  PopUp  ") + QStringLiteral("1.10");
const QString kItems[7] = {
    QStringLiteral("  切り取り(&T)"),     QStringLiteral("  コピー(&C)"),   QStringLiteral("  削除(&D)"),
    QStringLiteral("  描画開始(&S)"),     QStringLiteral("  描画終了(&E)"), QStringLiteral("  配色(&P)"),
    QStringLiteral("  Viretaの終了(&X)"),
};
// What assistive technology calls the menu: not its title, which the title
// label already says, so that the two are told apart and heard once each.
const forms::Phrase kMenuName = {"Form3", QT_TRANSLATE_NOOP("Form3", "Canvas menu")};

constexpr int kItemTop = 16;
constexpr int kItemHeight = 11;
// 7.5 points is 10 pixels, whose line (ascent, descent and the access
// letter's underline) is exactly the item's 11 pixels; the platform's usual
// size would lose the underline at the bottom.
constexpr Single kItemFontSize = 7.5f;
constexpr int kUnfoldPassesPerTick = 30;
constexpr int kBlinkTicks = 7;

// The open popup's client size in pixels: 6 wider than its title, 21 below
// the last item's top. The surface is made this large, and the unfolding
// stops there.
struct OpenSize {
    Single width, height;
};
OpenSize openSize(Form3& popup) { return {popup.PpTitle.Width() + 6, popup.Label1(6).Top() + 21}; }
}  // namespace

Form3::Form3() : forms::Window(forms::WindowStyle{false, false, false}) {
    Timer1.setEnabled(false);
    Timer1.setInterval(1);
    PpTitle.setLeft(0);
    PpTitle.setTop(0);
    PpTitle.setAutoSize(true);
    Label1(0).setLeft(0);
    Label1(0).setTop(kItemTop);
    Label1(0).setWidth(89);
    Label1(0).setHeight(kItemHeight);
    Label1(0).setFontSize(kItemFontSize);

    Initialize = [this] { Form_Initialize(); };
    Load = [this] { Form_Load(); };
    GotFocus = [this] { forms::AnnounceFocus(*this); };
    LostFocus = [this] { HidePopup(); };
    CloseRequest = [this] { HidePopup(); };  // as losing the focus: no command
    Label1.Click = [this](Int16 i) { Label1_Click(i); };
    Label1.MouseMove = [this](Int16 i, Int16 b, Int16 s, Single x, Single y) { Label1_MouseMove(i, b, s, x, y); };
    Timer1.Tick = [this] { Timer1_Timer(); };
    KeyDown = [this](Int16& k, Int16 s) { Form_KeyDown(k, s); };

    // For assistive technology the items are named by their captions; a
    // click on one takes the mouse's way (highlight, blink, command).
    forms::Describe(*this, {.role = forms::Role::PopupMenu, .name = kMenuName});
    forms::Describe(PpTitle, {.role = forms::Role::Label});
    forms::Describe(Label1(0), {.role = forms::Role::MenuItem, .action = forms::Action::Click});
}

void Form3::Form_Initialize() { setVisible(false); }

void Form3::Form_Load() {
    PpTitle.setCaption(kTitle);
    // Before the copies are made, so that they take this width.
    Label1(0).setWidth(PpTitle.Width());
    for (int i = 1; i <= 6; ++i) {
        Label1.Load(i);
        Single top = 0;
        if (i <= 2)
            top = Label1(0).Top() + 15 * i;
        else if (i <= 4)
            top = Label1(2).Top() + 11 + 15 * (i - 2);
        else
            top = Label1(i - 1).Top() + 11 + 15;
        Label1(i).setTop(top);
        Label1(i).setVisible(true);
        forms::Describe(Label1(i), {.role = forms::Role::MenuItem, .action = forms::Action::Click});
    }
    for (int i = 0; i <= 6; ++i) Label1(i).setCaption(kItems[i]);
    Highlighted = -1;
    Chosen = -1;
    // The window's surface is made as large as the open popup: the
    // separators drawn on it while it is closed then lie on the image that
    // shows as it unfolds, since shrinking a surface keeps its image.
    const OpenSize open = openSize(*this);
    setDesignSize(int(open.width), int(open.height));
}

void Form3::Label1_MouseMove(Int16 index, Int16, Int16, Single, Single) {
    if (Highlighted == index) return;
    if (Highlighted != -1) {
        Label1(Highlighted).setBackColor(Design.backcolor);
        Label1(Highlighted).setForeColor(Design.ppfontcolor);
    }
    Label1(index).setBackColor(Design.ppselcolor);
    Label1(index).setForeColor(Design.ppselfontcolor);
    Highlighted = index;
}

void Form3::Form_KeyDown(Int16& key, Int16 shift) {
    if (shift != 0) return;
    const int k = key;
    key = 0;
    if (k == forms::keys::Escape) {
        HidePopup();
        return;
    }
    // A chosen item blinks to its command; the keys wait with the pointer.
    if (Chosen != -1) return;
    const int count = int(std::size(kItems));
    int target = -1;
    bool choose = false;
    if (k == forms::keys::Down) {
        target = Highlighted == -1 ? 0 : (Highlighted + 1) % count;
    } else if (k == forms::keys::Up) {
        target = Highlighted == -1 ? count - 1 : (Highlighted + count - 1) % count;
    } else if (k == forms::keys::Return || k == forms::keys::Space) {
        target = Highlighted;
        choose = true;
    } else {
        for (int i = 0; i < count; ++i)
            if (forms::AccessKey(kItems[i]) == k) target = i;
        choose = true;
    }
    if (target == -1) return;
    Label1_MouseMove(target, 0, 0, 0, 0);
    forms::AnnounceFocus(Label1(target));
    if (choose) Label1_Click(target);
}

void Form3::Label1_Click(Int16 index) {
    if (Chosen != -1) return;
    Chosen = index;
    PopupMode = 2;
    Timer1.setInterval(100);
    Timer1.setEnabled(true);
}

void Form3::Timer1_Timer() {
    if (PopupMode == 1) {
        for (int pass = 0; pass < kUnfoldPassesPerTick; ++pass) {
            const Single target = openSize(*this).width * forms::TwipsPerPixel;
            if (target > Width()) {
                setWidth(Width() + forms::TwipsPerPixel);
            } else if (target < Width()) {
                setWidth(target);
            } else {
                setHeight(Height() + forms::TwipsPerPixel);
                const Single full = openSize(*this).height * forms::TwipsPerPixel;
                if (Height() > full) {
                    Timer1.setEnabled(false);
                    setHeight(full);
                    PopupMode = 0;
                }
            }
        }
    } else if (PopupMode == 2) {
        BlinkCount = BlinkCount + 1;
        const bool lit = BlinkCount % 2 == 1;
        // Black, not the design's background, on the dark ticks: the blink
        // shows even where the background is light.
        Label1(Chosen).setBackColor(lit ? Design.ppselcolor : 0);
        Label1(Chosen).setForeColor(lit ? Design.ppselfontcolor : Design.ppfontcolor);
        if (BlinkCount == kBlinkTicks) {
            Timer1.setEnabled(false);
            RunPopupCommand();
            HidePopup();
        }
    } else {
        // Closed while it unfolded or blinked: the timer runs on, and its
        // ticks do nothing until the next opening sets it up again. No need
        // to wake up for them meanwhile.
        Timer1.Sleep([] { return PopupMode != 1 && PopupMode != 2; });
    }
}

void Form3::RunPopupCommand() {
    ::RunPopupCommand(Chosen, [this] { HidePopup(); });
}

void Form3::HidePopup() {
    Chosen = -1;
    BlinkCount = 0;
    PopupMode = 0;
    Highlighted = -1;
    setVisible(false);
    for (int i = 0; i <= 6; ++i) {
        Label1(i).setBackColor(Design.backcolor);
        Label1(i).setForeColor(Design.ppfontcolor);
    }
}
