// A top-level window. Its Left, Top, Width and Height are twips (15 to the
// pixel) of the outer rectangle, frame included; inside, everything is
// pixels. A window is loaded (Initialize, then Load) when it is first shown
// or when one of its properties is first used (the design-time setters and
// setIcon excepted). Showing raises Load and the first Resize at once; the
// platform's window is mapped when the event loop next runs, and not at all
// when the window is hidden again before that.
#pragma once

#include <QPoint>
#include <QString>

#include <memory>

#include "app/forms/controls.h"
#include "app/forms/event.h"
#include "app/forms/picture.h"
#include "app/forms/surface.h"
#include "app/forms/types.h"
#include "app/forms/units.h"
#include "app/forms/window_geometry.h"
#include "app/forms/window_order.h"

class QTimer;
class QWidget;

namespace forms {

class Menu;
namespace detail {
class FormWidget;
}

struct WindowStyle {
    bool titleBar = true;   // false: no caption, no control box, no frame of its own
    bool resizable = true;  // a sizable frame with minimise and maximise buttons
    bool inTaskbar = true;
};

class Window : public Drawable, private OrderedWindow {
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
    // Shows the window and lets the event loop run, user input held back,
    // until the window's first picture has gone to the screen or ms have
    // passed: for a window to be seen before the lengthy work that follows
    // it (the splash, before the other windows are built).
    void ShowOnScreen(int ms);
    void Hide() { setVisible(false); }
    void SetFocus();
    // A control of the window takes the focus: the window, when it is up
    // and another one has the keyboard, asks for it, so that what the user
    // types next goes to the control.
    void takeKeyboard();
    // Shows a menu of this window at the pointer and waits until it closes;
    // the chosen item's Click runs before this returns.
    void PopupMenu(Menu& menu);
    // Hides the window and raises Unload. When no window is loaded any more,
    // the program ends.
    void Unload();

    // The frame around the client area in the window's present state, in
    // pixels: known before the first map where the platform tells it.
    using Frame = forms::Frame;
    Frame frame() const { return geometry_.frame(); }

    Event<> Initialize;
    Event<> Load;
    Event<> Resize;
    Event<> UnloadEvent;  // raised by Unload() and by the window manager's close
    // The window manager's close (its close button, Alt+F4) asked of a
    // window that has a handler for it; a window without one is unloaded
    // when it has a control box, and left as it is when it has none.
    Event<> CloseRequest;
    Event<> GotFocus;   // the window became the active one
    Event<> LostFocus;  // the window stopped being the active one
    MouseEvent MouseDown;
    MouseEvent MouseUp;
    MouseEvent MouseMove;
    Event<> Click;
    // Every key pressed in the window, before the control with the focus
    // sees it.
    KeyEvent KeyDown;

    QWidget* widget() const;

    // Called by the window's Qt widget.
    void platformResized();
    void platformStateChanged();
    void platformClose();
    // Maps the platform windows that were shown since the event loop last
    // ran, and unmaps those hidden after them, in the order asked.
    static void mapPending();
    // The window that was shown to take the focus has it (nullptr: it is
    // taking too long): the windows hidden meanwhile go now.
    static void focusArrived(const Window* window);
    // A modal message box is about to open: the windows waiting to be mapped
    // are mapped first, and the box belongs to the window returned (the one
    // the program brought up last; none when no window is up), so that the
    // window manager keeps it above that window.
    static QWidget* openingModalBox();

private:
    // The windows hidden behind taker go once it has the focus, or a while
    // after it was mapped.
    static void handOverLater(OrderedWindow* taker);
    bool wantsShown() const override;
    bool isMapped() const override;
    bool hasKeyboard() const override;
    bool takesFocus() const override;
    void followVisible() override;
    void askFocus(std::uint32_t inputTime) override;

    void learnFrame();
    std::optional<Frame> platformFrame() const;
    void applyGeometry();
    void notifyResizeIfChanged();
    void syncNative();
    void watchFrame();
    // Sends the minimise request the geometry says is due.
    void askIconicIfDue();
    int styleKey() const;

    detail::FormWidget* widget_;  // owned (deleted in the destructor)
    WindowStyle style_;
    WindowGeometry geometry_;
    bool loaded_ = false;
    bool loading_ = false;
    bool shown_ = false;  // Visible, as the program set it
    bool applying_ = false;
    QTimer* settle_;  // restarted by every report of the platform
    Picture icon_;
    bool waitsForPicture_ = false;  // ShowOnScreen waits for its first paint
};

namespace testing {
// Stands in for a window manager: every window with a title bar gets this
// frame, told before it is mapped and reported after. Unset, the
// platform's frames count.
void setWindowManagerFrame(std::optional<Frame> frame);
}  // namespace testing

}  // namespace forms
