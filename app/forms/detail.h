// Inside the runtime only: the Qt widgets behind windows and controls, and
// what they share.
#pragma once

#include <QFont>
#include <QLineEdit>
#include <QMimeData>
#include <QObject>
#include <QWidget>

#include <functional>

#include "app/forms/controls.h"
#include "app/forms/mouse.h"
#include "app/forms/picture.h"
#include "app/forms/surface_image.h"
#include "app/forms/types.h"
#include "app/forms/units.h"

namespace forms {
class Window;
class Control;
namespace detail {

// Pixels: nearest, halves to even, kept within a range no widget minds.
int toPixel(double value);

// The default font of every window and control.
QFont defaultFont();
// A caption as it shows: "&x" is x with its access mark, "&&" a plain "&".
QString withoutAccessMarks(const QString& caption);
// Offers a key press to the window's KeyDown, then to the control's (if
// any); true when one of them took it.
bool offerKey(QKeyEvent* event, Window* window, Control* control);
// Whether the program has the widget and its window shown: a window shown
// reaches the screen only when the event loop next runs.
bool shownByProgram(const QWidget* widget);

// Gives the program's icon to every window that has none of its own,
// once: before anything but the first picture goes on the screen.
void GiveProgramIcon();

// What can wait until the first window's first picture is on the screen
// (the splash's): done then, or soon after if it already is.
void AfterFirstPicture(std::function<void()> chore);
// The first picture is out (or another window is about to map, or a
// message box to open): the icon is given and what waited for it is done.
void FirstPictureOut();

// Input held back by a pass of the event loop that excluded it goes to
// the next pass that takes input; that pass must be woken to come.
void DeliverHeldInput();

// Mouse and focus events from Qt to a control's events.
class EventBridge : public QObject {
public:
    EventBridge(QWidget* widget, Control* control);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Control* control_;
    MouseTranslator mouse_;
};

class FormWidget : public QWidget {
public:
    explicit FormWidget(Qt::WindowFlags flags);
    void attach(Window* window) { window_ = window; }
    void detach() { window_ = nullptr; }
    Window* form() const { return window_; }
    SurfaceImage* surface = nullptr;
    bool painted = false;  // since the window was made

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    // Watches the platform window's exposures: a frame put around a window
    // already shown is learnt there, as no widget event tells of it.
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    Window* window_ = nullptr;
    MouseTranslator mouse_;
};

class LabelWidget : public QWidget {
public:
    explicit LabelWidget(QWidget* parent);
    QString caption;
    bool autoSize = false;
    bool transparent = false;
    bool centered = false;
    Long back = 0xFFFFFF;
    Long fore = 0x000000;
    void fit();

protected:
    void paintEvent(QPaintEvent* e) override;
};

class TextBoxWidget : public QLineEdit {
public:
    explicit TextBoxWidget(QWidget* parent);
    std::function<bool(const QString&)>* pasteFilter = nullptr;
    Long back = 0xFFFFFF;
    Long fore = 0x000000;
    void applyColours();
    bool focusedOnce = false;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

class PictureWidget : public QWidget {
public:
    explicit PictureWidget(QWidget* parent);
    SurfaceImage* surface = nullptr;
    PictureBox* box = nullptr;
    bool acceptsDrops = false;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
};

class ImageWidget : public QWidget {
public:
    explicit ImageWidget(QWidget* parent);
    Picture picture;

protected:
    void paintEvent(QPaintEvent* e) override;
    // A fixed picture looks the same with the focus: no repaint for it.
    void focusInEvent(QFocusEvent*) override {}
    void focusOutEvent(QFocusEvent*) override {}
};

// What a drop carries, in the program's terms.
DropData dropDataFrom(const QMimeData* mime);

// Lets assistive technology see our widgets as the windows' code describes
// them (app/forms/accessible.h). Before the first widget is made: Qt keeps
// the first interface it gives out for a widget.
void InstallAccessibility();

}  // namespace detail
}  // namespace forms
