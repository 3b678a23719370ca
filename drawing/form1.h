// The main window: the canvas, the key boxes, the Start/Stop button, the
// icon that takes dropped design files, and the key summary.
#pragma once

#include "app/forms/controlarray.h"
#include "app/forms/controls.h"
#include "app/forms/timer.h"
#include "app/forms/types.h"
#include "app/forms/watched.h"
#include "app/forms/window.h"
#include "drawing/line_record.h"
#include "drawing/settling.h"

#include <cstdint>

class Form1 : public forms::Window {
public:
    Form1();
    ~Form1() override;

    forms::PictureBox Picture2{*this};  // the tinted icon, drop target for design files
    forms::Timer Timer1;                // the drawing timer
    forms::ControlArray<forms::TextBox> Text1{*this, 1};
    forms::PictureBox Command1{*this};  // the Start/Stop button
    forms::PictureBox Picture1{*this};  // the canvas
    forms::Label LWidth{*this};         // measures captions for centring; never shown
    forms::ControlArray<forms::Label> Label1{*this, 1};
    forms::Label LFKey{*this};  // the key summary

    // The tick's own fields: once the figure is complete the timer sleeps
    // and they fall behind, so every read or write of them wakes it first.
    forms::WatchedInt16 Angle1;
    forms::WatchedInt16 Angle2;
    forms::Int16 CenterX;
    forms::Int16 CenterY;
    forms::WatchedInt16 PenX;
    forms::WatchedInt16 PenY;
    forms::Int16 HoverKey;
    bool LaidOut = false;
    // Every line on the canvas since its last clear, for the vector copy.
    LineRecord Lines;
    // The colours of the canvas's bevel, read off the canvas before the
    // first line since the clear could cover a corner: the design may have
    // changed since the bevel was painted without being applied (a design
    // file that failed half-way), and the copy must show what the canvas
    // shows.
    struct BevelColours {
        forms::Long bottomRight = 0, topLeft = 0;
    };
    BevelColours CanvasBevel;
    // Whether the ticks can still change the canvas.
    Settling Settle;
    // Set while the drawing itself uses its fields and the canvas: in the
    // tick, in catching up after a sleep, and in asking whether the sleep
    // may go on.
    bool InOwnUse = false;
    // What the lines depend on was used from outside the drawing: a watched
    // field read or written, or the canvas drawn on, wiped or its cursor
    // used. The sleeping timer wakes first, so that nobody sees the drawing
    // behind; after the canvas the count of settled ticks starts afresh. The
    // rest of what the lines depend on (colour, centre, canvas size) is
    // compared whenever the event loop is about to wait.
    enum class Outside { Field, Canvas };
    void LinesMayChange(Outside what);
    bool LinesStayAsTheyAre();

    // The canvas as SVG; empty when the record had to give up.
    QByteArray CanvasSvg() const;

    // drawing/form1.cpp
    void Form_Load();
    void Command1_MouseDown(forms::Int16 button, forms::Int16 shift, forms::Single x, forms::Single y);
    void Command1_MouseUp(forms::Int16 button, forms::Int16 shift, forms::Single x, forms::Single y);
    void Timer1_Timer();
    void Timer1_Woken(std::int64_t ticks);
    // drawing/layout.cpp
    void Form_Resize();
    // The centre the lines are drawn around, from the canvas's size.
    void CentreCanvas();
    // drawing/interactions.cpp
    void Text1_MouseMove(forms::Int16 index, forms::Int16 button, forms::Int16 shift, forms::Single x, forms::Single y);
    void LFKey_Click();
    void LFKey_MouseMove(forms::Int16 button, forms::Int16 shift, forms::Single x, forms::Single y);
    void Form_MouseMove(forms::Int16 button, forms::Int16 shift, forms::Single x, forms::Single y);
    void Picture1_MouseMove(forms::Int16 button, forms::Int16 shift, forms::Single x, forms::Single y);
    void Picture2_OLEDragDrop(const forms::DropData& data);
    void Picture1_OLEDragDrop(const forms::DropData& data);  // a dropped Vireta Key
    void Picture2_Click();
    void Picture1_GotFocus();
    void Form_Unload();
    // The canvas's right-button release opens the popup.
    void Picture1_MouseUp(forms::Int16 button, forms::Int16 shift, forms::Single x, forms::Single y);
    // The keyboard's way to what the mouse reaches: the menu keys open the
    // popup at the canvas.
    void Form_KeyDown(forms::Int16& key, forms::Int16 shift);
    void LFKey_GotFocus();
    void LFKey_LostFocus();
    // The focus goes to the canvas, as a click on it gives it.
    void FocusCanvas();
};
