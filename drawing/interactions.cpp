#include "app/form2.h"
#include "app/forms/runtime.h"
#include "app/module1.h"
#include "app/windows.h"
#include "drawing/form1.h"
#include "drawing/vireta_key.h"
#include "popup/form3.h"
#include "storage/design_file.h"
#include "storage/settings_file.h"

using forms::Int16;
using forms::Single;

namespace {
const QString kCopied = QStringLiteral("この Vireta Key をｺﾋﾟｰしました。");
}

void Form1::Text1_MouseMove(Int16 index, Int16, Int16, Single, Single) {
    if (index == HoverKey) return;
    forms::TextBox& box = Text1(index);
    box.setSelStart(0);
    box.setSelLength(int(box.Text().size()));
    box.SetFocus();
    HoverKey = index;
}

void Form1::LFKey_Click() {
    forms::Clipboard::Clear();
    forms::Clipboard::SetText(LFKey.Caption());
    forms::MsgBox(BracketedKeySummary(LFKey.Caption()) + forms::Chr(13) + kCopied, forms::MsgIcon::Information,
                  Caption());
}

void Form1::LFKey_MouseMove(Int16, Int16, Single, Single) {
    if (!LFKey.FontUnderline()) LFKey.setFontUnderline(true);
}

void Form1::Form_MouseMove(Int16, Int16, Single, Single) {
    if (LFKey.FontUnderline()) LFKey.setFontUnderline(false);
}

void Form1::Picture1_MouseMove(Int16, Int16, Single, Single) {
    if (LFKey.FontUnderline()) LFKey.setFontUnderline(false);
}

void Form1::Picture2_OLEDragDrop(const forms::DropData& data) {
    // A drop without a file (dragged text) has no design to load; a Vireta
    // Key among such text fills the key boxes.
    if (data.Files.isEmpty()) {
        FillKeysFrom(data.Text);
        return;
    }
    DesignPath = data.Files.first();
    LoadDesign(DesignPath);
}

void Form1::Picture1_OLEDragDrop(const forms::DropData& data) {
    if (data.Files.isEmpty()) FillKeysFrom(data.Text);
}

void Form1::Picture2_Click() { form2().ShowAsSplash(Width() / 2 + Left(), Height() / 2 + Top()); }

void Form1::Picture1_GotFocus() {
    if (PaletteDeactivated) form2().setVisible(false);
}

void Form1::Form_Unload() { SaveSettings(); }

void Form1::Form_KeyDown(Int16& key, Int16 shift) {
    if (!forms::IsMenuKey(key, shift)) return;
    key = 0;
    Picture1_MouseUp(2, 0, Picture1.Width() / 2, Picture1.Height() / 2);
}

// The summary with the focus looks as it does under the pointer.
void Form1::LFKey_GotFocus() { LFKey_MouseMove(0, 0, 0, 0); }
void Form1::LFKey_LostFocus() { Form_MouseMove(0, 0, 0, 0); }

void Form1::FocusCanvas() {
    SetFocus();
    Picture1.SetFocus();
}

void Form1::Picture1_MouseUp(Int16 button, Int16, Single x, Single y) {
    if (button != 2) return;
    Form3& popup = form3();
    // The popup's corner goes to the pointer: the client area starts inside
    // the main window's frame, by what the platform reports of it.
    const Frame f = frame();
    popup.setLeft((Picture1.Left() + x + f.left) * forms::TwipsPerPixel + Left());
    popup.setTop((Picture1.Top() + y + f.top) * forms::TwipsPerPixel + Top());
    popup.setWidth(1);
    popup.setHeight(1);
    PopupMode = 1;
    popup.Timer1.setInterval(1);
    popup.Timer1.setEnabled(true);
    popup.setVisible(true);
    popup.SetFocus();
}
