// A top-level window. Its Left, Top, Width and Height are twips (15 to the
// pixel) of the outer rectangle, frame included; inside, everything is
// pixels. A window is loaded (Initialize, then Load) when one of its
// properties is first used or when it is first shown.
#pragma once

#include <QPoint>
#include <QString>

#include <memory>

#include "app/forms/controls.h"
#include "app/forms/event.h"
#include "app/forms/picture.h"
#include "app/forms/surface.h"
#include "app/forms/types.h"

class QWidget;

namespace forms {

class Menu;
namespace detail {
class FormWidget;
}

inline constexpr int TwipsPerPixel = 15;

struct WindowStyle {
    bool titleBar = true;   // false: no caption, no control box, no frame of its own
    bool resizable = true;  // a sizable frame with minimise and maximise buttons
    bool inTaskbar = true;
};

class Window : public Drawable {
public:
    explicit Window(WindowStyle style = {});
    ~Window() override;

    // Loads the window if it is not loaded yet: Initialize, then Load.
    void ensureLoaded();
    bool isLoaded() const { return loaded_; }

    Single Left();
    void setLeft(Single twips);
    Single Top();
    void setTop(Single twips);
    Single Width();
    void setWidth(Single twips);
    Single Height();
    void setHeight(Single twips);
    // Client size in pixels; zero while minimised.
    Single ScaleWidth();
    Single ScaleHeight();

    QString Caption();
    void setCaption(const QString& caption);
    bool Visible();
    void setVisible(bool visible);
    // 0 normal, 1 minimised, 2 maximised; other values are refused.
    Int16 WindowState();
    void setWindowState(int state);
    Picture Icon();
    void setIcon(const Picture& icon);

    // Design-time properties: set in the window's constructor, they do not
    // load it, as the ordinary property setters do.
    void setDesignSize(int clientWidth, int clientHeight);
    void setDesignCaption(const QString& caption);

    void Show();
    void Hide() { setVisible(false); }
    void SetFocus();
    // Shows a menu of this window at the pointer and waits until it closes;
    // the chosen item's Click runs before this returns.
    void PopupMenu(Menu& menu);
    // Hides the window and raises Unload. When no window is loaded any more,
    // the program ends.
    void Unload();

    // The frame the platform reports around the client area, in pixels.
    struct Frame {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    Frame frame() const;

    Event<> Initialize;
    Event<> Load;
    Event<> Resize;
    Event<> UnloadEvent;  // raised by Unload() and by the window manager's close
    Event<> GotFocus;     // the window became the active one
    Event<> LostFocus;    // the window stopped being the active one
    MouseEvent MouseDown;
    MouseEvent MouseUp;
    MouseEvent MouseMove;
    Event<> Click;

    QWidget* widget() const;
    detail::FormWidget& formWidget() const { return *widget_; }

    // Called by the window's Qt widget.
    bool awaitsFrame() const { return !frameKnown_; }
    void platformResized();
    void platformStateChanged();
    void platformClose();

private:
    void applyOuterSize(int outerW, int outerH);
    void notifyResizeIfChanged();
    Frame restoredFrame() const { return normalFrameKnown_ ? normalFrame_ : frame(); }
    void settleRestore();
    void keepHiddenPlace();
    // A window without a frame is placed and sized by the program alone.
    // Its geometry is the one the program asked for last: a window manager
    // answers requests late, and its reports of sizes the window went
    // through must not undo the program's later requests (a window that
    // grows a pixel at a time, thirty times a millisecond, is far ahead of
    // the reports).
    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    bool ownsGeometry() const { return !style_.titleBar; }
    Rect programGeometry() const;
    void setProgramGeometry(const Rect& r);

    detail::FormWidget* widget_;  // owned (deleted in the destructor)
    WindowStyle style_;
    bool loaded_ = false;
    bool loading_ = false;
    int state_ = 0;
    int lastW_ = -1, lastH_ = -1, lastState_ = 0;
    // Outer size asked for while the frame was not yet known, applied again
    // once the platform reports it, so that the outer size is what was asked.
    int wantOuterW_ = -1, wantOuterH_ = -1;
    // Likewise the place of the frame's corner.
    bool wantOuterPos_ = false;
    int wantOuterX_ = 0, wantOuterY_ = 0;
    // The frame's corner, shown or hidden; placing it there.
    QPoint outerTopLeft() const;
    void placeOuter(int x, int y);
    void applyOuterWanted();
    bool frameKnown_ = false;
    Frame lastFrame_;
    // A window leaving the maximised or minimised state is restored by the
    // platform later than setWindowState returns (a window manager answers
    // in its own time); until then its geometry reads as the rectangle it
    // is going to take, in the frame it has in the normal state.
    struct Restoring {
        bool pending = false;
        int x = 0, y = 0, w = 0, h = 0;                  // the client area it will take
        int fromX = 0, fromY = 0, fromW = 0, fromH = 0;  // the client area it leaves
    };
    Restoring restoring_;
    Frame normalFrame_;
    bool normalFrameKnown_ = false;
    // A window that the platform takes out of the maximised state keeps its
    // maximised size and frame for an event or two: until its size changes,
    // it is not yet in the normal state.
    bool leavingMaximised_ = false;
    int leavingW_ = 0, leavingH_ = 0;
    // Where the program put a framed window while it was hidden. Reports
    // about a hidden window concern its last showing (a window manager's
    // placement arrives late) and must not undo the program's placing.
    struct HiddenPlace {
        bool kept = false;
        int x = 0, y = 0, w = 0, h = 0;  // client area
    };
    HiddenPlace hiddenPlace_;
    Picture icon_;
    // Which parts of asked_ hold the program's geometry.
    bool placedPos_ = false, placedSize_ = false;
    Rect asked_;
};

}  // namespace forms
