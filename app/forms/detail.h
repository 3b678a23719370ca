// Inside the runtime only: the Qt widgets behind windows and controls.
#pragma once

#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

#include "app/forms/controls.h"
#include "app/forms/mouse.h"
#include "app/forms/picture.h"
#include "app/forms/types.h"
#include "app/forms/units.h"

namespace forms {
class Window;
class Control;
namespace detail {

inline QRgb toRgb(Long colour) {
    return 0xFF000000u | (QRgb(colour & 0xFF) << 16) | QRgb(colour & 0xFF00) | QRgb((colour >> 16) & 0xFF);
}
inline Long fromRgb(QRgb rgb) { return Long(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16)); }
inline QColor toColor(Long colour) { return QColor::fromRgb(toRgb(colour)); }

// The default font of every window and control.
QFont defaultFont();

class SurfaceImage {
public:
    explicit SurfaceImage(QWidget* target);
    ~SurfaceImage();

    QWidget* target() const { return target_; }
    QImage& image() { return image_; }
    const QImage& image() const { return image_; }

    // Follow the target's new size, keeping what was drawn.
    void resize(int w, int h);
    void fillBackground();
    void markDirty(const QRect& r);
    void markAllDirty() { markDirty(image_.rect()); }
    // Hand the dirty part to the screen now (the scheduler calls it).
    void flush();
    void paint(QPainter& painter, const QRect& exposed) const;

private:
    QWidget* target_;

public:
    Long back = 0xFFFFFF;
    Long fore = 0x000000;
    double curX = 0, curY = 0;
    Picture background;
    QFont font;

private:
    QImage image_;
    QRect dirty_;
    bool queued_ = false;
};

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

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    // Watches the platform window for its first exposure.
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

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

protected:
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
};

// What a drop carries, in the program's terms.
DropData dropDataFrom(const QMimeData* mime);

// Lets assistive technology see our widgets as the windows' code describes
// them (app/forms/accessible.h). Before the first widget is made: Qt keeps
// the first interface it gives out for a widget.
void InstallAccessibility();

}  // namespace detail
}  // namespace forms
