#include "app/forms/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "app/forms/detail.h"
#include "app/forms/menu.h"
#include "app/forms/runtime.h"
#include "app/forms/x11.h"

// What a window asked of the platform and what the platform reported, in
// order: the trail to follow when a window manager puts a window elsewhere
// than the program meant (QT_LOGGING_RULES="vireta.geometry.debug=true").
Q_LOGGING_CATEGORY(geometryLog, "vireta.geometry", QtWarningMsg)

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
    // Nothing of a window looks different while it is inactive, so the
    // activation a window takes when it is shown must not repaint it all
    // (Qt repaints every widget whose palette has an inactive look).
    QPalette pal = palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = QPalette::ColorRole(role);
        pal.setBrush(QPalette::Inactive, r, pal.brush(QPalette::Active, r));
    }
    setPalette(pal);
}

void FormWidget::paintEvent(QPaintEvent* e) {
    painted = true;
    QPainter p(this);
    if (surface) surface->paint(p, e->rect());
}

bool FormWidget::eventFilter(QObject* watched, QEvent* e) {
    // No widget event tells of a frame put around a window already shown.
    if (e->type() == QEvent::Expose && window_)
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
        if (e->type() == QEvent::WindowActivate) Window::focusArrived(window_);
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
void FormWidget::keyPressEvent(QKeyEvent* e) {
    // A key a control let pass comes up here too: it has been offered.
    QWidget* focus = focusWidget();
    if (window_ && (!focus || focus == this) && offerKey(e, window_, nullptr)) return;
    QWidget::keyPressEvent(e);
}

}  // namespace detail

namespace {
std::optional<Frame>& windowManagerFrame() {
    static std::optional<Frame> frame;
    return frame;
}

WindowOrder& order() { return WindowOrder::instance(); }
}  // namespace

void testing::setWindowManagerFrame(std::optional<Frame> frame) { windowManagerFrame() = frame; }

Window::Window(WindowStyle style)
    : Drawable(new detail::FormWidget(detail::flagsFor(style))), style_(style), geometry_(style.titleBar) {
    widget_ = static_cast<detail::FormWidget*>(image_->target());
    widget_->surface = image_.get();
    widget_->attach(this);
    detail::WatchUserInput();
    geometry_.designClient(widget_->width(), widget_->height());
    // Reports that belong together (a window manager maximising a window)
    // come within a moment of each other.
    settle_ = new QTimer(widget_);
    settle_->setSingleShot(true);
    settle_->setInterval(400);
    QObject::connect(settle_, &QTimer::timeout, widget_, [this] {
        const QRect g = widget_->geometry();
        qCDebug(geometryLog) << widget_->windowTitle() << "settled" << g;
        if (const std::optional<PixelRect> r = geometry_.settled({g.x(), g.y(), g.width(), g.height()}))
            widget_->setGeometry(QRect(r->x, r->y, r->w, r->h));
        askIconicIfDue();
    });
}

Window::~Window() {
    order().forget(this);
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

int Window::styleKey() const {
    return (style_.titleBar ? 1 : 0) | (style_.resizable ? 2 : 0) | (style_.inTaskbar ? 4 : 0);
}

std::optional<Frame> Window::platformFrame() const {
    if (!style_.titleBar) return Frame{};
    if (windowManagerFrame()) return windowManagerFrame();
    const QWindow* handle = widget_->windowHandle();
    const QMargins m = handle ? handle->frameMargins() : QMargins();
    if (m.isNull()) return std::nullopt;
    return Frame{m.left(), m.top(), m.right(), m.bottom()};
}

void Window::learnFrame() {
    if (!geometry_.frameWanted()) return;
    geometry_.frameAsked();
    // Before the first map: so that no rule of the program ever acts on a
    // size without its frame. The window manager's answer first; a
    // platform that frames windows itself knows the frame at creation;
    // else the frame of a window of the same style shown before.
    std::optional<Frame> f = windowManagerFrame();
    if (!f) f = detail::RequestFrameExtents(widget_);
    if (!f && QGuiApplication::platformName() != QLatin1String("xcb")) {
        widget_->winId();
        f = platformFrame();
    }
    if (!f) f = WindowGeometry::rememberedFrame(styleKey());
    qCDebug(geometryLog) << widget_->windowTitle() << "frame before the map"
                         << (f ? QMargins(f->left, f->top, f->right, f->bottom) : QMargins(-1, -1, -1, -1));
    if (f) geometry_.frameAnswered(*f);
}

void Window::applyGeometry() {
    if (applying_) return;
    applying_ = true;
    // A request may bring reports at once (a frame learnt), and with them
    // the next request.
    for (int round = 0; round < 3; ++round) {
        const std::optional<PixelRect> r = geometry_.nextRequest();
        if (!r) break;
        const QRect wanted(r->x, r->y, r->w, r->h);
        qCDebug(geometryLog) << widget_->windowTitle() << "ask" << wanted << "placed" << geometry_.placed();
        if (!geometry_.placed()) {
            // Never placed by anyone: the platform places it.
            if (widget_->size() != wanted.size()) widget_->resize(wanted.size());
        } else if (widget_->geometry() != wanted) {
            widget_->setGeometry(wanted);
        }
    }
    // A hidden window hears of no size change until it shows; what is drawn
    // on it meanwhile must fit.
    image_->resize(widget_->width(), widget_->height());
    applying_ = false;
}

Single Window::Left() {
    ensureLoaded();
    learnFrame();
    return geometry_.Left();
}
void Window::setLeft(Single twips) {
    ensureLoaded();
    learnFrame();
    geometry_.askLeft(twips);
    applyGeometry();
}
Single Window::Top() {
    ensureLoaded();
    learnFrame();
    return geometry_.Top();
}
void Window::setTop(Single twips) {
    ensureLoaded();
    learnFrame();
    geometry_.askTop(twips);
    applyGeometry();
}
Single Window::Width() {
    ensureLoaded();
    learnFrame();
    return geometry_.Width();
}
Single Window::Height() {
    ensureLoaded();
    learnFrame();
    return geometry_.Height();
}

void Window::setWidth(Single twips) {
    ensureLoaded();
    learnFrame();
    if (geometry_.state() != WinState::Normal && shown_ && style_.titleBar) Raise(ErrMinimizedOrMaximized);
    geometry_.askWidth(twips);
    applyGeometry();
    notifyResizeIfChanged();
}
void Window::setHeight(Single twips) {
    ensureLoaded();
    learnFrame();
    if (geometry_.state() != WinState::Normal && shown_ && style_.titleBar) Raise(ErrMinimizedOrMaximized);
    geometry_.askHeight(twips);
    applyGeometry();
    notifyResizeIfChanged();
}

Single Window::ScaleWidth() {
    ensureLoaded();
    learnFrame();
    return Single(geometry_.clientWidth());
}
Single Window::ScaleHeight() {
    ensureLoaded();
    learnFrame();
    return Single(geometry_.clientHeight());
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
    return shown_;
}
void Window::setVisible(bool visible) {
    if (visible) {
        Show();
        return;
    }
    ensureLoaded();
    if (!shown_) return;
    shown_ = false;
    detail::EndPressOnHide(widget_);
    if (!geometry_.isMapped()) return;  // a map still pending is simply not done
    if (order().hidden(this)) syncNative();
}

Int16 Window::WindowState() {
    ensureLoaded();
    return Int16(int(geometry_.state()));
}
void Window::setWindowState(int state) {
    ensureLoaded();
    if (state < 0 || state > 2) Raise(ErrInvalidProperty);
    const auto wanted = WinState(state);
    geometry_.askState(wanted);
    Qt::WindowStates s = wanted == WinState::Minimised   ? Qt::WindowMinimized
                         : wanted == WinState::Maximised ? Qt::WindowMaximized
                                                         : Qt::WindowNoState;
    if (widget_->windowState() != s) widget_->setWindowState(s);
    applyGeometry();
    notifyResizeIfChanged();
    if (wanted == WinState::Minimised && geometry_.isMapped()) {
        askIconicIfDue();
        watchFrame();
    }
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
    geometry_.designClient(clientWidth, clientHeight);
    applyGeometry();
}

void Window::setDesignCaption(const QString& caption) { widget_->setWindowTitle(caption); }

void Window::Show() {
    ensureLoaded();
    learnFrame();
    const bool wasShown = shown_;
    shown_ = true;
    applyGeometry();
    // The first showing lays the window out, as a size change would.
    notifyResizeIfChanged();
    if (!shown_) return;  // hidden again by its own Resize
    if (geometry_.isMapped()) {
        if (!wasShown) {
            // Hidden and shown again before its unmap was done.
            order().shownAgain(this);
            return;
        }
        // Shown again while up (the editor turned back into the splash by a
        // click on the main window): to the front, or it may stay behind
        // the window that was clicked, out of sight.
        widget_->raise();
        order().broughtUp(this);
        return;
    }
    if (order().shown(this)) QTimer::singleShot(0, widget_, [] { mapPending(); });
}

void Window::ShowOnScreen(int ms) {
    Show();
    waitsForPicture_ = true;
    QElapsedTimer waited;
    waited.start();
    // A wake-up at the deadline, in case nothing else comes.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(ms);
    while (shown_ && !widget_->painted && waited.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    // The picture's upload leaves as the loop next goes idle.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    waitsForPicture_ = false;
    detail::DeliverHeldInput();
    takeKeyboard();
    detail::FirstPictureOut();
}

void Window::mapPending() { handOverLater(order().mapPending()); }

void Window::handOverLater(OrderedWindow* taker) {
    if (taker) QTimer::singleShot(500, static_cast<Window*>(taker)->widget_, [] { order().handOverNow(); });
}

void Window::focusArrived(const Window* window) {
    order().focusCame(window);
    // The window manager has yet to take in that it gave the focus away: a
    // moment more, or it hands the focus on again as the leaving window goes.
    if (order().focusArrived(window)) QTimer::singleShot(100, window->widget_, [] { order().handOverNow(); });
}

bool Window::wantsShown() const { return shown_; }
bool Window::isMapped() const { return geometry_.isMapped(); }
bool Window::hasKeyboard() const { return widget_->isActiveWindow(); }
// A window whose first picture is awaited asks for the focus once the
// picture is out: the request's round trips would hold it back.
bool Window::takesFocus() const { return geometry_.state() != WinState::Minimised && !waitsForPicture_; }
void Window::followVisible() { syncNative(); }
void Window::askFocus(std::uint32_t inputTime) {
    qCDebug(geometryLog) << widget_->windowTitle() << "ask focus, input at" << inputTime;
    detail::RequestActivation(widget_, inputTime);
    widget_->activateWindow();
}

void Window::syncNative() {
    if (shown_ == geometry_.isMapped()) return;
    if (!shown_) {
        order().wentDown(this);
        geometry_.unmapped();
        widget_->hide();
        detail::ReleaseHiddenWindow(widget_);
        return;
    }
    if (!loaded_) return;
    learnFrame();
    // An answer that came after the wait: the layout is made again on it
    // before the window reaches the screen.
    if (geometry_.frameAwaited())
        if (const std::optional<Frame> f = detail::AnsweredFrameExtents(widget_)) {
            qCDebug(geometryLog) << widget_->windowTitle() << "frame answered late"
                                 << QMargins(f->left, f->top, f->right, f->bottom);
            geometry_.frameAnswered(*f);
        }
    applyGeometry();
    notifyResizeIfChanged();
    if (!shown_) return;  // hidden again by its own Resize
    if (!style_.inTaskbar) detail::KeepOutOfTaskbar(widget_);
    // Set before the map, the icon would hold back a picture the user
    // waits for (eight sizes of it go to the X server).
    if (!waitsForPicture_) detail::FirstPictureOut();
    geometry_.mapped();
    qCDebug(geometryLog) << widget_->windowTitle() << "map" << widget_->geometry();
    order().broughtUp(this);
    const WinState state = geometry_.state();
    if (state == WinState::Maximised)
        widget_->showMaximized();
    else if (state == WinState::Minimised)
        widget_->showMinimized();
    else
        widget_->show();
    askIconicIfDue();
    // Qt asks each widget shown for a repaint of its own, to come after the
    // window's first expose has painted it all: the window's pixels would
    // reach the screen twice. One request for the whole window, painted by
    // that expose, does instead.
    QCoreApplication::removePostedEvents(widget_, QEvent::UpdateLater);
    for (QWidget* child : widget_->findChildren<QWidget*>())
        if (!child->isWindow()) QCoreApplication::removePostedEvents(child, QEvent::UpdateLater);
    widget_->update();
    watchFrame();
    platformResized();
}

void Window::watchFrame() {
    if (QWindow* handle = widget_->windowHandle()) handle->installEventFilter(widget_);
    // A window manager may frame a window without moving or resizing it.
    for (int ms : {100, 300, 1000}) QTimer::singleShot(ms, widget_, [this] { platformResized(); });
}

void Window::askIconicIfDue() {
    if (!geometry_.minimising()) return;
    // The toolkit does not pass on a minimise it had already echoed: the
    // window manager's own word, read where it keeps it.
    if (detail::IconicByWindowManager(widget_).value_or(false)) geometry_.stateReported(WinState::Minimised);
    if (!geometry_.iconicDue()) return;
    qCDebug(geometryLog) << widget_->windowTitle() << "ask iconic";
    detail::RequestIconic(widget_);
}

QWidget* Window::openingModalBox() {
    OrderedWindow* taker = nullptr;
    const auto* top = static_cast<const Window*>(order().boxOpens(taker));
    handOverLater(taker);
    return top ? top->widget_ : QApplication::activeWindow();
}

void Window::SetFocus() {
    ensureLoaded();
    if (!shown_) Raise(ErrInvalidCall);
    // Every window the program has shown goes up first, this one or not:
    // one mapped after the focus is given would take it away again.
    mapPending();
    order().broughtUp(this);
    widget_->raise();
    order().keyboardWanted(this);
}

void Window::takeKeyboard() { order().keyboardWanted(this); }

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
    shown_ = false;
    order().forget(this);
    if (geometry_.isMapped()) geometry_.unmapped();
    widget_->hide();
    loaded_ = false;
    geometry_.forgetResize();
    if (--detail::loadedWindows() == 0) QCoreApplication::quit();
}

void Window::notifyResizeIfChanged() {
    if (!loaded_ && !loading_) return;
    if (!geometry_.resized()) return;
    geometry_.layoutBegins();
    Resize.raise();
    geometry_.layoutEnds();
}

void Window::platformResized() {
    if (!geometry_.isMapped()) return;
    const QRect g = widget_->geometry();
    const std::optional<Frame> f = platformFrame();
    settle_->start();
    qCDebug(geometryLog) << widget_->windowTitle() << "report" << g
                         << (f ? QMargins(f->left, f->top, f->right, f->bottom) : QMargins(-1, -1, -1, -1));
    geometry_.reported({g.x(), g.y(), g.width(), g.height()}, f);
    if (f && style_.titleBar && !(widget_->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        WindowGeometry::rememberFrame(styleKey(), *f);
    applyGeometry();
    notifyResizeIfChanged();
    askIconicIfDue();
}

void Window::platformStateChanged() {
    const Qt::WindowStates s = widget_->windowState();
    qCDebug(geometryLog) << widget_->windowTitle() << "state" << s;
    // Minimised by the toolkit's word alone when it echoes the program's
    // request before the window manager has seen it.
    const bool minimised = s & Qt::WindowMinimized;
    geometry_.stateReported(minimised                 ? WinState::Minimised
                            : s & Qt::WindowMaximized ? WinState::Maximised
                                                      : WinState::Normal,
                            !minimised || detail::IconicByWindowManager(widget_).value_or(true));
    applyGeometry();
    notifyResizeIfChanged();
    askIconicIfDue();
}

void Window::platformClose() {
    if (CloseRequest) {
        CloseRequest.raise();
        return;
    }
    // A window without a control box offers no close; a window manager's
    // close (Alt+F4) on it is not the user's way out of the program.
    if (!style_.titleBar) return;
    Unload();
}

}  // namespace forms
