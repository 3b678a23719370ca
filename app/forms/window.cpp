#include "app/forms/window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "app/forms/detail.h"
#include "app/forms/menu.h"
#include "app/forms/runtime.h"

namespace forms {
namespace detail {

namespace {
int& loadedWindows() {
    static int count = 0;
    return count;
}

Qt::WindowFlags flagsFor(const WindowStyle& style) {
    Qt::WindowFlags f = Qt::Window;
    if (!style.inTaskbar) f = Qt::Tool;
    if (!style.titleBar) f |= Qt::FramelessWindowHint;
    if (style.titleBar) {
        f |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (style.resizable) f |= Qt::WindowMinMaxButtonsHint;
    }
    return f;
}
}  // namespace

FormWidget::FormWidget(Qt::WindowFlags flags) : QWidget(nullptr, flags) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents);
    setMouseTracking(true);
    setFont(defaultFont());
}

void FormWidget::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    if (surface) surface->paint(p, e->rect());
}

void FormWidget::resizeEvent(QResizeEvent*) {
    if (surface) surface->resize(width(), height());
    if (window_) window_->platformResized();
}

void FormWidget::moveEvent(QMoveEvent*) {
    if (window_) window_->platformResized();
}

void FormWidget::changeEvent(QEvent* e) {
    if (e->type() == QEvent::WindowStateChange && window_) window_->platformStateChanged();
    QWidget::changeEvent(e);
}

void FormWidget::closeEvent(QCloseEvent* e) {
    // The window manager's close: the program unloads the window itself.
    e->ignore();
    if (window_) {
        Window* w = window_;
        Dispatch([w] { w->platformClose(); });
    }
}

bool FormWidget::event(QEvent* e) {
    if (window_) {
        if (e->type() == QEvent::WindowActivate) window_->GotFocus.raise();
        else if (e->type() == QEvent::WindowDeactivate) window_->LostFocus.raise();
    }
    return QWidget::event(e);
}

void FormWidget::mousePressEvent(QMouseEvent* e) {
    int b = buttonValue(e->button());
    if (!window_ || b == 0) return;
    if (b == 1) leftPressed_ = true;
    window_->MouseDown.raise(b, shiftValue(e->modifiers()), Single(e->position().x()), Single(e->position().y()));
}
void FormWidget::mouseReleaseEvent(QMouseEvent* e) {
    int b = buttonValue(e->button());
    if (!window_ || b == 0) return;
    window_->MouseUp.raise(b, shiftValue(e->modifiers()), Single(e->position().x()), Single(e->position().y()));
    if (b == 1 && leftPressed_) {
        leftPressed_ = false;
        if (rect().contains(e->position().toPoint())) window_->Click.raise();
    }
}
void FormWidget::mouseMoveEvent(QMouseEvent* e) {
    if (!window_) return;
    window_->MouseMove.raise(buttonsValue(e->buttons()), shiftValue(e->modifiers()), Single(e->position().x()),
                             Single(e->position().y()));
}

}  // namespace detail

using detail::toPixel;

Window::Window(WindowStyle style)
    : Drawable(new detail::FormWidget(detail::flagsFor(style))), style_(style) {
    widget_ = static_cast<detail::FormWidget*>(image_->target());
    widget_->surface = image_.get();
    widget_->attach(this);
    if (!style.titleBar) frameKnown_ = true;  // there is no frame to learn
}

Window::~Window() {
    widget_->detach();
    widget_->surface = nullptr;
    if (loaded_) --detail::loadedWindows();
    delete widget_;
}

QWidget* Window::widget() const { return widget_; }

void Window::ensureLoaded() {
    if (loaded_ || loading_) return;
    loading_ = true;
    ++detail::loadedWindows();
    Initialize.raise();
    Load.raise();
    loading_ = false;
    loaded_ = true;
}

Window::Frame Window::frame() const {
    if (!style_.titleBar) return {};
    QRect outer = widget_->frameGeometry();
    QRect inner = widget_->geometry();
    if (outer != inner) {
        return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                outer.bottom() - inner.bottom()};
    }
    return lastFrame_;
}

Single Window::Left() {
    ensureLoaded();
    return Single(widget_->frameGeometry().x() * TwipsPerPixel);
}
void Window::setLeft(Single twips) {
    ensureLoaded();
    widget_->move(toPixel(twips / TwipsPerPixel), widget_->frameGeometry().y());
}
Single Window::Top() {
    ensureLoaded();
    return Single(widget_->frameGeometry().y() * TwipsPerPixel);
}
void Window::setTop(Single twips) {
    ensureLoaded();
    widget_->move(widget_->frameGeometry().x(), toPixel(twips / TwipsPerPixel));
}

Single Window::Width() {
    ensureLoaded();
    Frame f = frame();
    return Single((widget_->width() + f.left + f.right) * TwipsPerPixel);
}
Single Window::Height() {
    ensureLoaded();
    Frame f = frame();
    return Single((widget_->height() + f.top + f.bottom) * TwipsPerPixel);
}

void Window::setWidth(Single twips) {
    ensureLoaded();
    int outer = std::max(1, toPixel(twips / TwipsPerPixel));
    Frame f = frame();
    if (!frameKnown_) wantOuterW_ = outer;
    applyOuterSize(outer, widget_->height() + f.top + f.bottom);
}
void Window::setHeight(Single twips) {
    ensureLoaded();
    int outer = std::max(1, toPixel(twips / TwipsPerPixel));
    Frame f = frame();
    if (!frameKnown_) wantOuterH_ = outer;
    applyOuterSize(widget_->width() + f.left + f.right, outer);
}

void Window::applyOuterSize(int outerW, int outerH) {
    Frame f = frame();
    int w = std::max(1, outerW - f.left - f.right);
    int h = std::max(1, outerH - f.top - f.bottom);
    if (state_ != 0 && widget_->isVisible()) {
        // A maximised or minimised window keeps its place; the size is its
        // restored one, as the classic runtime refuses such a change.
        Raise(384, QStringLiteral("A form can't be moved or sized while minimized or maximized"));
    }
    if (w != widget_->width() || h != widget_->height()) widget_->resize(w, h);
    notifyResizeIfChanged();
}

Single Window::ScaleWidth() {
    ensureLoaded();
    return state_ == 1 ? 0.0f : Single(widget_->width());
}
Single Window::ScaleHeight() {
    ensureLoaded();
    return state_ == 1 ? 0.0f : Single(widget_->height());
}

QString Window::Caption() {
    ensureLoaded();
    return widget_->windowTitle();
}
void Window::setCaption(const QString& caption) {
    ensureLoaded();
    widget_->setWindowTitle(caption);
}

bool Window::Visible() {
    ensureLoaded();
    return widget_->isVisible();
}
void Window::setVisible(bool visible) {
    if (visible) {
        Show();
        return;
    }
    ensureLoaded();
    widget_->hide();
}

Int16 Window::WindowState() {
    ensureLoaded();
    return state_;
}
void Window::setWindowState(int state) {
    ensureLoaded();
    if (state < 0 || state > 2) Raise(ErrInvalidProperty, QStringLiteral("Invalid property value"));
    state_ = state;
    Qt::WindowStates s = state == 1 ? Qt::WindowMinimized : state == 2 ? Qt::WindowMaximized : Qt::WindowNoState;
    if (widget_->windowState() != s) widget_->setWindowState(s);
    notifyResizeIfChanged();
}

Picture Window::Icon() {
    ensureLoaded();
    return icon_;
}
void Window::setIcon(const Picture& icon) {
    icon_ = icon;
    widget_->setWindowIcon(QIcon(QPixmap::fromImage(icon.image())));
}

void Window::setDesignSize(int clientWidth, int clientHeight) {
    widget_->resize(std::max(1, clientWidth), std::max(1, clientHeight));
}

void Window::setDesignCaption(const QString& caption) { widget_->setWindowTitle(caption); }

void Window::Show() {
    ensureLoaded();
    if (lastW_ < 0) {
        // The first showing lays the window out, as a size change would.
        notifyResizeIfChanged();
    }
    if (!widget_->isVisible()) {
        if (state_ == 2) widget_->showMaximized();
        else if (state_ == 1) widget_->showMinimized();
        else widget_->show();
        // Some platforms know the frame as soon as the window is shown.
        platformResized();
    }
}

void Window::SetFocus() {
    ensureLoaded();
    if (!widget_->isVisible()) Raise(5, QStringLiteral("Invalid procedure call or argument"));
    widget_->raise();
    widget_->activateWindow();
    if (QWindow* w = widget_->windowHandle()) w->requestActivate();
}

void Window::PopupMenu(Menu& menu) {
    ensureLoaded();
    std::vector<MenuItem*> shown;
    for (MenuItem* item : menu.items())
        if (item->Visible()) shown.push_back(item);
    MenuItem* chosen = nullptr;
    if (auto& hook = testing::seams().popupMenu) {
        QStringList captions;
        for (MenuItem* item : shown) captions << item->Caption();
        int index = hook(captions);
        if (index >= 0 && index < int(shown.size())) chosen = shown[size_t(index)];
    } else {
        QMenu qmenu(widget_);
        qmenu.setFont(detail::defaultFont());
        std::vector<std::pair<QAction*, MenuItem*>> actions;
        for (MenuItem* item : shown) {
            if (item->Caption() == QStringLiteral("-")) {
                qmenu.addSeparator();
                continue;
            }
            QAction* a = qmenu.addAction(item->Caption());
            a->setEnabled(item->Enabled());
            actions.emplace_back(a, item);
        }
        QAction* picked = qmenu.exec(QCursor::pos());
        for (auto& [a, item] : actions)
            if (a == picked) chosen = item;
    }
    if (chosen && chosen->Caption() != QStringLiteral("-") && chosen->Enabled()) chosen->Click.raise();
}

void Window::Unload() {
    if (!loaded_) return;
    UnloadEvent.raise();
    widget_->hide();
    loaded_ = false;
    lastW_ = lastH_ = -1;
    if (--detail::loadedWindows() == 0) QCoreApplication::quit();
}

void Window::notifyResizeIfChanged() {
    if (!loaded_ && !loading_) return;
    int w = state_ == 1 ? 0 : widget_->width();
    int h = state_ == 1 ? 0 : widget_->height();
    if (w == lastW_ && h == lastH_ && state_ == lastState_) return;
    lastW_ = w;
    lastH_ = h;
    lastState_ = state_;
    Resize.raise();
}

void Window::platformResized() {
    if (!frameKnown_ && widget_->isVisible()) {
        QRect outer = widget_->frameGeometry();
        QRect inner = widget_->geometry();
        if (outer != inner) {
            frameKnown_ = true;
            lastFrame_ = frame();
            // The frame is known only now: give the window the outer size
            // it was asked for before, so that it does not grow by the frame
            // at every start.
            Frame f = lastFrame_;
            int w = wantOuterW_ > 0 ? wantOuterW_ - f.left - f.right : widget_->width();
            int h = wantOuterH_ > 0 ? wantOuterH_ - f.top - f.bottom : widget_->height();
            wantOuterW_ = wantOuterH_ = -1;
            if (state_ == 0 && (w != widget_->width() || h != widget_->height()))
                widget_->resize(std::max(1, w), std::max(1, h));
        }
    }
    if (frameKnown_) lastFrame_ = frame();
    notifyResizeIfChanged();
}

void Window::platformStateChanged() {
    Qt::WindowStates s = widget_->windowState();
    int state = s & Qt::WindowMinimized ? 1 : s & Qt::WindowMaximized ? 2 : 0;
    if (state != state_) {
        state_ = state;
        notifyResizeIfChanged();
    }
}

void Window::platformClose() { Unload(); }

}  // namespace forms
