#include "app/module1.h"
#include "design/bevel.h"
#include "drawing/form1.h"

void Form1::CentreCanvas() {
    CenterX = forms::CInt(double(Picture1.Width()) / 2);
    CenterY = forms::CInt(double(Picture1.Height()) / 2);
}

void Form1::Form_Resize() {
    try {
        if (!LaidOut) setVisible(false);
        // The window springs back to its minimum; each correction lays the
        // window out in a nested pass before this one goes on.
        if (Height() < 3300) setHeight(3300);
        if (Width() < 4065) setWidth(4065);

        LFKey.setTop(ScaleHeight() - LFKey.Height());
        LFKey.setWidth(ScaleWidth());
        Picture1.setHeight(ScaleHeight() - LFKey.Height() - 16);
        Picture1.setWidth(ScaleWidth() - Label1(1).Width() - Text1(1).Width() - 32);
        CentreCanvas();

        for (int i = 1; i <= 4; ++i) {
            Label1(i).setTop(ScaleHeight() - Command1.Height() - 32 - (Text1(1).Height() + 8) * (5 - i));
            Text1(i).setLeft(ScaleWidth() - Text1(1).Width() - 8);
            Label1(i).setLeft(Text1(1).Left() - Label1(1).Width() - 8);
            Text1(i).setTop(Label1(i).Top());
        }

        const forms::Single column = ScaleWidth() - Picture1.Width() - 8;
        Picture2.setLeft(column / 2 - Picture2.Width() / 2 + Picture1.Width() + 8);
        Picture2.setTop(Label1(1).Top() - Picture2.Height() - 16);
        Command1.setTop(ScaleHeight() - LFKey.Height() - Command1.Height() - 8);
        Command1.setLeft(column / 2 - Command1.Width() / 2 + Picture1.Width() + 8);

        if (!LaidOut) {
            LaidOut = true;
            setVisible(true);
        }
        DrawBevel(Picture1, BevelLook::Sunken);
        DrawBevel(Command1, BevelLook::Raised, ButtonCaption, LWidth);
    } catch (const forms::RuntimeError&) {
        // A size the platform refuses (a minimised window has no client
        // area) ends the pass here; the next full pass repairs everything.
    }
}
