// The controls of a window: labels, text boxes, picture surfaces and the
// image control. Geometry inside a window is in pixels.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "app/forms/event.h"
#include "app/forms/picture.h"
#include "app/forms/surface.h"
#include "app/forms/types.h"

class QWidget;

namespace forms {

class Window;

// Mouse events carry button 1 left, 2 right, 4 middle, one bit each, so that
// MouseMove can pass the sum of the buttons held and a handler that tests for
// 1 means the left button alone. Shift: 1 Shift, 2 Ctrl, 4 Alt.
using MouseEvent = Event<Int16, Int16, Single, Single>;

// KeyDown gets the key's code and the modifiers held (Shift as for the
// mouse). A letter or digit is its upper-case character; the other keys
// the program answers are named here. A handler that sets the code to 0
// takes the key: nothing else sees it.
using KeyEvent = Event<Int16&, Int16>;
namespace keys {
inline constexpr int Return = 13;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int PageUp = 33;
inline constexpr int PageDown = 34;
inline constexpr int End = 35;
inline constexpr int Home = 36;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Menu = 93;
inline constexpr int F10 = 121;
}  // namespace keys

// The key that opens a context menu: the menu key, or Shift+F10.
inline bool IsMenuKey(int code, int shift) {
    return (code == keys::Menu && shift == 0) || (code == keys::F10 && shift == 1);
}

// What a drop brought: the local files of a file manager's drop, or text.
struct DropData {
    QStringList Files;
    QString Text;
};

class Control {
public:
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control();

    Single Left() const;
    void setLeft(Single x);
    Single Top() const;
    void setTop(Single y);
    Single Width() const;
    // A negative size is refused with an error: a layout that computes one
    // has gone wrong, and its guard is where it should stop.
    void setWidth(Single w);
    Single Height() const;
    void setHeight(Single h);

    bool Visible() const;
    void setVisible(bool visible);
    void SetFocus();

    void setFontSize(Single points);
    Single FontSize() const;
    bool FontUnderline() const;
    void setFontUnderline(bool underline);

    // The window the control lies in, which is offered its keys first.
    Window& Parent() const { return parent_; }
    QWidget* widget() const { return widget_; }

    MouseEvent MouseDown;
    MouseEvent MouseUp;
    MouseEvent MouseMove;
    Event<> Click;  // a left-button press and release on the control
    Event<> GotFocus;
    Event<> LostFocus;
    // A key pressed while the control has the focus, after its window's
    // KeyDown has let it pass.
    KeyEvent KeyDown;

protected:
    Control(Window& parent, QWidget* widget);
    void copyCommonFrom(const Control& other);

private:
    Window& parent_;
    // Owned: the destructor deletes it. It is also a child of the window's
    // widget, which would delete it first if the control outlived its
    // window; a window's controls are members of its class, so none does.
    QWidget* widget_;
};

class Label : public Control {
public:
    explicit Label(Window& parent);

    QString Caption() const;
    void setCaption(const QString& caption);
    // An auto-size label follows its caption; "&" marks an access letter,
    // shown underlined.
    bool AutoSize() const;
    void setAutoSize(bool on);
    // Transparent labels show the window behind their text.
    bool Transparent() const;
    void setTransparent(bool on);
    bool Centered() const;
    void setCentered(bool on);
    Long BackColor() const;
    void setBackColor(Long colour);
    Long ForeColor() const;
    void setForeColor(Long colour);

    void copyFrom(const Label& other);
};

class TextBox : public Control {
public:
    explicit TextBox(Window& parent);

    QString Text() const;
    void setText(const QString& text);
    int MaxLength() const;
    void setMaxLength(int length);  // 0: no limit
    int SelStart() const;
    void setSelStart(int start);
    int SelLength() const;
    void setSelLength(int length);
    Long BackColor() const;
    void setBackColor(Long colour);
    Long ForeColor() const;
    void setForeColor(Long colour);

    // Text pasted by the user; a handler that returns true has taken it.
    std::function<bool(const QString&)> PasteFilter;

    void copyFrom(const TextBox& other);
};

class PictureBox : public Control, public Drawable {
public:
    explicit PictureBox(Window& parent);

    // Accept dropped files and text (handled by OLEDragDrop).
    void setAcceptDrops(bool on);
    Event<const DropData&> OLEDragDrop;
};

class ImageBox : public Control {
public:
    explicit ImageBox(Window& parent);
    Picture picture() const;
    // The control takes the picture's own size.
    void setPicture(const Picture& picture);
};

}  // namespace forms
