#include "app/forms/window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "app/forms/detail.h"
#include "app/forms/menu.h"
#include "app/forms/runtime.h"
#include "app/forms/x11.h"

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

bool FormWidget::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Expose && window_ && window_->awaitsFrame())
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (window_) window_->platformResized();
            },
            Qt::QueuedConnection);
    return QWidget::eventFilter(watched, e);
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
        if (e->type() == QEvent::WindowActivate)
            window_->GotFocus.raise();
        else if (e->type() == QEvent::WindowDeactivate)
            window_->LostFocus.raise();
    }
    return QWidget::event(e);
}

void FormWidget::mousePressEvent(QMouseEvent* e) {
    if (window_) mouse_.translate(this, e, mouseEventsOf(*window_));
}
void FormWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (window_) mouse_.translate(this, e, mouseEventsOf(*window_));
}
void FormWidget::mouseMoveEvent(QMouseEvent* e) {
    if (window_) mouse_.translate(this, e, mouseEventsOf(*window_));
}

}  // namespace detail

using detail::toPixel;

Window::Window(WindowStyle style) : Drawable(new detail::FormWidget(detail::flagsFor(style))), style_(style) {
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

Window::Rect Window::programGeometry() const {
    const QRect g = widget_->geometry();
    Rect r{g.x(), g.y(), g.width(), g.height()};
    if (placedPos_) {
        r.x = asked_.x;
        r.y = asked_.y;
    }
    if (placedSize_) {
        r.w = asked_.w;
        r.h = asked_.h;
    }
    return r;
}

void Window::setProgramGeometry(const Rect& r) {
    const Rect last = programGeometry();
    placedPos_ = placedPos_ || r.x != last.x || r.y != last.y;
    placedSize_ = placedSize_ || r.w != last.w || r.h != last.h;
    asked_ = r;
    if (!placedPos_) {
        // Never placed by the program: the platform places it.
        widget_->resize(r.w, r.h);
        return;
    }
    const QRect lastRect(last.x, last.y, last.w, last.h);
    const QRect wanted(r.x, r.y, r.w, r.h);
    // Qt sends nothing for a geometry equal to its record; when that record
    // is a late report, the platform still has the last request, so that
    // goes out again first.
    if (widget_->geometry() == wanted && lastRect != wanted) widget_->setGeometry(lastRect);
    if (widget_->geometry() != wanted) widget_->setGeometry(wanted);
}

QPoint Window::outerTopLeft() const {
    if (!widget_->isVisible()) {
        // A window manager takes its frame off a hidden window, and Qt then
        // reports the client area as the whole window.
        if (frameKnown_) return widget_->geometry().topLeft() - QPoint(lastFrame_.left, lastFrame_.top);
        if (wantOuterPos_) return {wantOuterX_, wantOuterY_};
    }
    return widget_->frameGeometry().topLeft();
}

void Window::placeOuter(int x, int y) {
    if (frameKnown_) {
        // Placed by its client area, from the frame last seen, as Qt knows
        // the frame of a shown window only.
        widget_->setGeometry(x + lastFrame_.left, y + lastFrame_.top, widget_->width(), widget_->height());
        return;
    }
    // Until the frame is known, the window goes where asked with no frame,
    // and is moved by the frame once it is known.
    wantOuterPos_ = true;
    wantOuterX_ = x;
    wantOuterY_ = y;
    widget_->move(x, y);
}

Single Window::Left() {
    ensureLoaded();
    if (restoring_.pending) {
        // A window that has not been in the normal state since it was
        // placed with its frame unknown goes back to the place asked.
        if (wantOuterPos_) return Single(wantOuterX_ * TwipsPerPixel);
        const Frame f = restoredFrame();
        return Single((restoring_.x - f.left) * TwipsPerPixel);
    }
    if (ownsGeometry()) return Single(programGeometry().x * TwipsPerPixel);
    return Single(outerTopLeft().x() * TwipsPerPixel);
}
void Window::setLeft(Single twips) {
    ensureLoaded();
    settleRestore();
    if (ownsGeometry()) {
        Rect r = programGeometry();
        r.x = toPixel(twips / TwipsPerPixel);
        setProgramGeometry(r);
        return;
    }
    placeOuter(toPixel(twips / TwipsPerPixel), outerTopLeft().y());
    keepHiddenPlace();
}
Single Window::Top() {
    ensureLoaded();
    if (restoring_.pending) {
        if (wantOuterPos_) return Single(wantOuterY_ * TwipsPerPixel);
        const Frame f = restoredFrame();
        return Single((restoring_.y - f.top) * TwipsPerPixel);
    }
    if (ownsGeometry()) return Single(programGeometry().y * TwipsPerPixel);
    return Single(outerTopLeft().y() * TwipsPerPixel);
}
void Window::setTop(Single twips) {
    ensureLoaded();
    settleRestore();
    if (ownsGeometry()) {
        Rect r = programGeometry();
        r.y = toPixel(twips / TwipsPerPixel);
        setProgramGeometry(r);
        return;
    }
    placeOuter(outerTopLeft().x(), toPixel(twips / TwipsPerPixel));
    keepHiddenPlace();
}

Single Window::Width() {
    ensureLoaded();
    if (restoring_.pending) {
        if (wantOuterW_ > 0) return Single(wantOuterW_ * TwipsPerPixel);
        const Frame f = restoredFrame();
        return Single((restoring_.w + f.left + f.right) * TwipsPerPixel);
    }
    if (ownsGeometry()) return Single(programGeometry().w * TwipsPerPixel);
    Frame f = frame();
    return Single((widget_->width() + f.left + f.right) * TwipsPerPixel);
}
Single Window::Height() {
    ensureLoaded();
    if (restoring_.pending) {
        if (wantOuterH_ > 0) return Single(wantOuterH_ * TwipsPerPixel);
        const Frame f = restoredFrame();
        return Single((restoring_.h + f.top + f.bottom) * TwipsPerPixel);
    }
    if (ownsGeometry()) return Single(programGeometry().h * TwipsPerPixel);
    Frame f = frame();
    return Single((widget_->height() + f.top + f.bottom) * TwipsPerPixel);
}

void Window::setWidth(Single twips) {
    ensureLoaded();
    settleRestore();
    int outer = std::max(1, toPixel(twips / TwipsPerPixel));
    if (ownsGeometry()) {
        applyOuterSize(outer, programGeometry().h);
        return;
    }
    Frame f = frame();
    if (!frameKnown_) wantOuterW_ = outer;
    applyOuterSize(outer, widget_->height() + f.top + f.bottom);
}
void Window::setHeight(Single twips) {
    ensureLoaded();
    settleRestore();
    int outer = std::max(1, toPixel(twips / TwipsPerPixel));
    if (ownsGeometry()) {
        applyOuterSize(programGeometry().w, outer);
        return;
    }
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
    if (ownsGeometry()) {
        Rect r = programGeometry();
        r.w = w;
        r.h = h;
        setProgramGeometry(r);
    } else {
        if (w != widget_->width() || h != widget_->height()) widget_->resize(w, h);
        keepHiddenPlace();
    }
    notifyResizeIfChanged();
}

Single Window::ScaleWidth() {
    ensureLoaded();
    if (state_ == 1) return 0.0f;
    return Single(ownsGeometry() ? programGeometry().w : widget_->width());
}
Single Window::ScaleHeight() {
    ensureLoaded();
    if (state_ == 1) return 0.0f;
    return Single(ownsGeometry() ? programGeometry().h : widget_->height());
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
    detail::EndPressOnHide(widget_);
    widget_->hide();
    detail::ReleaseHiddenWindow(widget_);
}

Int16 Window::WindowState() {
    ensureLoaded();
    return state_;
}
void Window::setWindowState(int state) {
    ensureLoaded();
    if (state < 0 || state > 2) Raise(ErrInvalidProperty, QStringLiteral("Invalid property value"));
    const bool leaving = widget_->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == 0 && leaving && widget_->isVisible()) {
        // Qt's record of the normal rectangle holds only until the state is left.
        const QRect normal = widget_->normalGeometry();
        const QRect now = widget_->geometry();
        if (normal.isValid() && normal != now)
            restoring_ = {true,    normal.x(), normal.y(),  normal.width(), normal.height(),
                          now.x(), now.y(),    now.width(), now.height()};
    } else if (state != 0) {
        restoring_.pending = false;
    }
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
    if (placedSize_) {
        asked_.w = widget_->width();
        asked_.h = widget_->height();
    }
}

void Window::setDesignCaption(const QString& caption) { widget_->setWindowTitle(caption); }

void Window::Show() {
    ensureLoaded();
    if (lastW_ < 0) {
        // The first showing lays the window out, as a size change would.
        notifyResizeIfChanged();
    }
    if (!widget_->isVisible()) {
        if (ownsGeometry() && placedPos_) {
            const Rect r = programGeometry();
            if (widget_->geometry() != QRect(r.x, r.y, r.w, r.h)) widget_->setGeometry(r.x, r.y, r.w, r.h);
        }
        if (hiddenPlace_.kept) {
            const QRect kept(hiddenPlace_.x, hiddenPlace_.y, hiddenPlace_.w, hiddenPlace_.h);
            if (widget_->geometry() != kept) widget_->setGeometry(kept);
            hiddenPlace_.kept = false;
        }
        if (!style_.inTaskbar) detail::KeepOutOfTaskbar(widget_);
        if (state_ == 2)
            widget_->showMaximized();
        else if (state_ == 1)
            widget_->showMinimized();
        else
            widget_->show();
        if (!frameKnown_) {
            // No widget event tells of the frame: look for it when the window
            // is exposed, and a few times after.
            if (QWindow* handle = widget_->windowHandle()) handle->installEventFilter(widget_);
            for (int ms : {100, 300, 1000})
                QTimer::singleShot(ms, widget_, [this] {
                    if (!frameKnown_) platformResized();
                });
        }
        // Some platforms know the frame as soon as the window is shown.
        platformResized();
    } else {
        // Shown again while up (the editor turned back into the splash by a
        // click on the main window): to the front, or it may stay behind
        // the window that was clicked, out of sight.
        widget_->raise();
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
    detail::EndPressOnHide(widget_);
    widget_->hide();
    loaded_ = false;
    lastW_ = lastH_ = -1;
    if (--detail::loadedWindows() == 0) QCoreApplication::quit();
}

void Window::notifyResizeIfChanged() {
    if (!loaded_ && !loading_) return;
    const Rect g = programGeometry();
    const bool own = ownsGeometry();
    int w = state_ == 1 ? 0 : own ? g.w : widget_->width();
    int h = state_ == 1 ? 0 : own ? g.h : widget_->height();
    if (w == lastW_ && h == lastH_ && state_ == lastState_) return;
    lastW_ = w;
    lastH_ = h;
    lastState_ = state_;
    Resize.raise();
}

void Window::settleRestore() {
    if (!restoring_.pending) return;
    // The program places the window itself now: from the restored
    // rectangle, not from the one the platform has not left yet.
    restoring_.pending = false;
    widget_->setGeometry(restoring_.x, restoring_.y, restoring_.w, restoring_.h);
}

void Window::keepHiddenPlace() {
    if (widget_->isVisible()) return;
    const QRect g = widget_->geometry();
    hiddenPlace_ = {true, g.x(), g.y(), g.width(), g.height()};
}

void Window::platformResized() {
    if (hiddenPlace_.kept && !widget_->isVisible()) {
        const QRect kept(hiddenPlace_.x, hiddenPlace_.y, hiddenPlace_.w, hiddenPlace_.h);
        if (widget_->geometry() != kept) widget_->setGeometry(kept);
    }
    // The platform may report the new size and the new place one at a time.
    if (restoring_.pending) {
        const QRect now = widget_->geometry();
        const bool moved = now.topLeft() != QPoint(restoring_.fromX, restoring_.fromY);
        const bool resized = now.size() != QSize(restoring_.fromW, restoring_.fromH);
        if ((moved && resized) || now == QRect(restoring_.x, restoring_.y, restoring_.w, restoring_.h))
            restoring_.pending = false;
    }
    if (leavingMaximised_ && widget_->size() != QSize(leavingW_, leavingH_)) leavingMaximised_ = false;
    if (!frameKnown_ && widget_->isVisible()) {
        // Asked of the platform window: the widget learns of a frame only
        // with the next move or resize, and a window manager may frame a
        // window without either.
        const QWindow* handle = widget_->windowHandle();
        const QMargins m = handle ? handle->frameMargins() : QMargins();
        if (!m.isNull()) {
            frameKnown_ = true;
            lastFrame_ = {m.left(), m.top(), m.right(), m.bottom()};
        }
    }
    const bool normal = state_ == 0 && !leavingMaximised_ &&
                        !(widget_->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    // The frame of the moment: a frame first learned while maximised is
    // not the one the normal window has.
    if (frameKnown_) lastFrame_ = frame();
    if (frameKnown_ && normal && !restoring_.pending && widget_->isVisible()) applyOuterWanted();
    if (frameKnown_ && normal && !restoring_.pending && widget_->isVisible()) {
        normalFrame_ = lastFrame_;
        normalFrameKnown_ = true;
    }
    notifyResizeIfChanged();
}

void Window::applyOuterWanted() {
    if (!wantOuterPos_ && wantOuterW_ < 0 && wantOuterH_ < 0) return;
    // The frame is known only now: give the window the outer place and size
    // it was asked for before, so that it does not move or grow by the
    // frame at every start.
    const Frame f = lastFrame_;
    const QRect now = widget_->geometry();
    QRect wanted = now;
    if (wantOuterPos_) wanted.moveTopLeft(QPoint(wantOuterX_ + f.left, wantOuterY_ + f.top));
    if (wantOuterW_ > 0) wanted.setWidth(std::max(1, wantOuterW_ - f.left - f.right));
    if (wantOuterH_ > 0) wanted.setHeight(std::max(1, wantOuterH_ - f.top - f.bottom));
    wantOuterW_ = wantOuterH_ = -1;
    wantOuterPos_ = false;
    if (wanted != now) widget_->setGeometry(wanted);
}

void Window::platformStateChanged() {
    Qt::WindowStates s = widget_->windowState();
    int state = s & Qt::WindowMinimized ? 1 : s & Qt::WindowMaximized ? 2 : 0;
    if (state != 0) restoring_.pending = false;
    if (state == 0 && state_ == 2) {
        leavingMaximised_ = true;
        leavingW_ = widget_->width();
        leavingH_ = widget_->height();
    }
    if (state != state_) {
        state_ = state;
        notifyResizeIfChanged();
    }
}

void Window::platformClose() {
    // A window without a control box offers no close; a window manager's
    // close (Alt+F4) on it is not the user's way out of the program.
    if (!style_.titleBar) return;
    Unload();
}

}  // namespace forms
