#include "popup/commands.h"

#include "app/form2.h"
#include "app/forms/runtime.h"
#include "app/module1.h"
#include "app/windows.h"
#include "design/bevel.h"
#include "drawing/drawing.h"
#include "drawing/form1.h"

namespace {
const QString kCopied = QStringLiteral("Vireta をｺﾋﾟｰしました。");

void ClearCanvas() {
    Form1& f = form1();
    DrawBevel(f.Picture1, BevelLook::Sunken);
}

void RepaintStartStop() {
    Form1& f = form1();
    DrawBevel(f.Command1, BevelLook::Raised, ButtonCaption, f.LWidth);
}

void PutCanvasOnClipboard() {
    forms::Clipboard::Clear();
    // The picture of record, and in the same entry the lines as a vector
    // picture where the record is complete.
    const QByteArray svg = form1().CanvasSvg();
    forms::Clipboard::SetData(form1().Picture1.Image(), svg.isEmpty() ? QString() : QStringLiteral("image/svg+xml"),
                              svg);
}

void ShowColourEditor() {
    Form1& f1 = form1();
    form2().ShowAsEditor(f1.Left() + f1.Width() / 2, f1.Top() + f1.Height() / 2);
}
}  // namespace

void RunPopupCommand(forms::Int16 chosen, const std::function<void()>& closePopup) {
    try {
        Form1& f1 = form1();
        switch (int(chosen)) {
            case 0:  // cut: the canvas is cleared only once its picture is safe
                PutCanvasOnClipboard();
                ClearCanvas();
                closePopup();
                forms::MsgBox(kCopied, forms::MsgIcon::Information, f1.Caption());
                break;
            case 1:  // copy
                PutCanvasOnClipboard();
                closePopup();
                forms::MsgBox(kCopied, forms::MsgIcon::Information, f1.Caption());
                break;
            case 2:  // delete
                ClearCanvas();
                break;
            case 3:  // start drawing
                if (!f1.Timer1.Enabled()) {
                    StartDrawing();
                    RepaintStartStop();
                }
                break;
            case 4:  // end drawing
                if (f1.Timer1.Enabled()) {
                    StopDrawing();
                    RepaintStartStop();
                }
                break;
            case 5:  // colour scheme
                ShowColourEditor();
                break;
            case 6:  // exit: nothing is saved
                forms::End();
            default:
                break;
        }
    } catch (const forms::RuntimeError&) {
        // A clipboard held by another program or a key that does not check
        // out: the popup just closes.
    }
    closePopup();
}
