#include "app/forms/runtime.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/forms/accessible.h"
#include "app/forms/detail.h"
#include "app/forms/event.h"
#include "app/forms/rgb.h"
#include "app/forms/window.h"

static void initResources() { Q_INIT_RESOURCE(resources); }

namespace forms {

namespace detail {
void noteEscapedError() noexcept {
    // An error that no guard took ends its handler, and the program goes on
    // with the next event; only a test hears of it.
    const auto& hook = testing::seams().escapedError;
    if (!hook) return;
    testing::EscapedError what;
    try {
        throw;  // called from inside the dispatch's catch: what was caught
    } catch (const RuntimeError& e) {
        what = {e.Number(), e.Description()};
    } catch (const std::exception& e) {
        what = {0, QString::fromLocal8Bit(e.what())};
    } catch (...) {
    }
    try {
        hook(what);
    } catch (...) {
    }
}
}  // namespace detail

namespace testing {
Seams& seams() {
    static Seams s;
    return s;
}
void resetSeams() { seams() = Seams{}; }
}  // namespace testing

namespace {
// Made and ended by Runtime alone. Never by exit(): a library that calls it
// from inside an event (a message box's loop on the stack) must not have
// the application destroyed under that loop.
std::unique_ptr<QApplication>& application() {
    static auto* app = new std::unique_ptr<QApplication>;
    return *app;
}
}  // namespace

namespace {
// The program's icon at every size it is drawn in, for every window that
// sets none of its own (the splash, the editor, the popup, a message box):
// the desktop picks the size it shows, and no window falls back to Qt's.
QIcon applicationIcon() {
    QIcon icon(QStringLiteral(":/icon.png"));
    for (int size : {16, 22, 24, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/vireta-%1.png").arg(size), QSize(size, size));
    return icon;
}

void initToolkitButIcon() {
    initResources();
    detail::InstallAccessibility();
    QApplication::setFont(detail::defaultFont());
    // The program ends when its last window is unloaded, not when the last
    // visible one closes: the main window is hidden at start.
    QApplication::setQuitOnLastWindowClosed(false);
}
}  // namespace

void detail::GiveProgramIcon() {
    static QPointer<QCoreApplication> given;
    if (!qApp || given == qApp) return;
    given = qApp;
    QApplication::setWindowIcon(applicationIcon());
}

namespace {
struct FirstPicture {
    QPointer<QCoreApplication> outFor;  // the application it is out for
    std::vector<std::function<void()>> chores;
};
FirstPicture& firstPicture() {
    static FirstPicture f;
    return f;
}
}  // namespace

void detail::AfterFirstPicture(std::function<void()> chore) {
    FirstPicture& f = firstPicture();
    if (qApp && f.outFor == qApp)
        QTimer::singleShot(0, qApp, std::move(chore));
    else
        f.chores.push_back(std::move(chore));
}

void detail::FirstPictureOut() {
    FirstPicture& f = firstPicture();
    if (!qApp || f.outFor == qApp) return;
    f.outFor = qApp;
    GiveProgramIcon();
    for (auto& chore : std::exchange(f.chores, {})) chore();
}

void InitToolkit() {
    initToolkitButIcon();
    detail::GiveProgramIcon();
}

namespace {
// A program on a Wayland desktop cannot place its own windows, and ours
// must: the splash centred on the screen, the popup at the pointer, the
// editor over the main window. Where the desktop also offers an X server
// (Xwayland), the program goes through it, unless the user has chosen a
// platform; when that server cannot be reached, Wayland it is after all.
void preferX11OnWayland(int argc, char** argv) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-platform" || arg == "--platform" || arg.startsWith("-platform=") || arg.startsWith("--platform="))
            return;
    }
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
    if (wayland && !qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}
}  // namespace

namespace {
// The accessibility bridge is made with the first window shown, the splash,
// and first connects to the desktop bus; that connection (or on a desktop
// without one, the attempt) held the splash back. A thread of its own
// connects as the splash is built, and the bridge finds the connection
// made (or the attempt over). Joined before the toolkit ends.
std::thread& sessionBusAside() {
    static std::thread t;
    return t;
}

void connectSessionBusAside() {
    try {
        sessionBusAside() = std::thread([] { (void)QDBusConnection::sessionBus(); });
    } catch (const std::system_error&) {
        // No thread to be had: the bridge connects when it is made.
    }
}

bool& windowless() {
    static bool on = false;
    return on;
}

// What the toolkit says while it looks for a display is held back: when none
// can be opened it would say it in many lines and abort, where one line of
// the program's own and a plain exit do.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
std::vector<HeldMessage>& heldMessages() {
    static std::vector<HeldMessage> held;
    return held;
}
QByteArray& noDisplayLine() {
    static QByteArray line;
    return line;
}
void onToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& message);
void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // A thread that cannot be made is waited for at once, while the
    // toolkit starts too: that message cannot wait its turn.
    if (text.startsWith(QLatin1String("QThread::start"))) onToolkitMessage(type, context, text);
    if (type == QtFatalMsg) {
        const QByteArray& line = noDisplayLine();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    heldMessages().push_back({type, QByteArray(context.category), text});
}

// Three things the toolkit reports leave it nothing sound to go on with.
// The X server went away (it was ended, the session logged out): the
// toolkit would call exit(1) from wherever it found the connection broken,
// inside a message box's loop, a menu's, a handler, and exit() would run
// the destructors of the windows and of the application under the frames
// that still use them. A thread could not be made (too little memory for
// its stack): the toolkit then waits for it for ever (the image drawing's
// pool, the desktop bus). A fatal message (no display to connect to, no
// platform plugin that loads): the toolkit would abort and dump core.
// Nothing can be shown or saved then, and settings.ini is written only by
// a close the user asked for: the program says why and ends at once,
// with exit code 1 and no destructor.
QtMessageHandler toolkitMessages = nullptr;
constexpr const char* kNoMemory = "not enough memory to run; the program ends";

[[noreturn]] void endAtOnce(const char* why) {
    if (why) std::fprintf(stderr, "vireta: %s\n", why);
    std::fflush(nullptr);
    ::_exit(1);
}

void onToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Standard error of a render is for what the program has to say; the
    // toolkit's remarks about a desktop it does not use are no part of it.
    if (!windowless() || type == QtCriticalMsg || type == QtFatalMsg) toolkitMessages(type, context, message);
    if (type == QtFatalMsg) endAtOnce(nullptr);
    if (type != QtWarningMsg && type != QtCriticalMsg) return;
    if (message.startsWith(QLatin1String("The X11 connection broke"))) endAtOnce(nullptr);
    if (message.startsWith(QLatin1String("QThread::start: Thread creation error"))) endAtOnce(kNoMemory);
}

// SIGTERM (a logout), SIGHUP (a closed terminal) and SIGINT (Ctrl+C) close
// the main window as the user would, so that its settings are saved. The
// handler only writes the signal's number into a pipe; the window is
// closed from the event loop, where it is safe to. A second signal while
// the first is handled ends the program at once.
int signalPipe[2] = {-1, -1};
volatile sig_atomic_t signalSeen = 0;
bool started = false;   // the start procedure has returned
bool starting = false;  // the start procedure runs
bool closeAsked = false;

void onSignal(int number) {
    if (signalSeen) {
        ::signal(number, SIG_DFL);
        ::raise(number);
        return;
    }
    signalSeen = number;
    const int saved = errno;
    const char byte = char(number);
    if (::write(signalPipe[1], &byte, 1) < 0) {
        // The pipe is full only when a close is already on its way.
    }
    errno = saved;
}

void catchEndingSignals() {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(number, &action, nullptr);
    // A reader of the clipboard or a window manager that goes away while
    // the program writes to it must not end it: the write fails instead.
    ::signal(SIGPIPE, SIG_IGN);
}

void closeMainWindow() {
    // A message box or a menu that is open holds its own event loop; it is
    // dismissed first, and the window closed once that loop has returned.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        QTimer::singleShot(0, closeMainWindow);
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        QTimer::singleShot(0, closeMainWindow);
        return;
    }
    if (!started) return;  // run() asks again once the start is done
    // The window manager's close, which a window without a title bar
    // ignores: only the main window takes it, and unloads as when the
    // user closes it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<detail::FormWidget*>(w)) QCoreApplication::postEvent(w, new QCloseEvent);
}

void watchEndingSignals() {
    if (signalPipe[0] < 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char bytes[16];
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        closeAsked = true;
        closeMainWindow();
    });
}
}  // namespace

namespace {
// A reader that pastes a large picture takes it piece by piece (INCR): it
// asks for each piece by deleting the last one, and the toolkit answers as
// it handles the reader's property events. A program that ends mid-way
// leaves the reader waiting for the closing empty piece, for ever if it
// has no timeout of its own. So the end waits while readers are still
// taking pieces: a reader is under way while its property events keep
// coming, and done once they have stopped for a while.
class ClipboardReaders : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const int kind = event->response_type & 0x7F;
        if (kind == XCB_SELECTION_REQUEST) {
            const auto* request = static_cast<const xcb_selection_request_event_t*>(message);
            if (std::find(readers_.begin(), readers_.end(), request->requestor) == readers_.end())
                readers_.push_back(request->requestor);
            if (readers_.size() > 64) readers_.erase(readers_.begin());
        } else if (kind == XCB_PROPERTY_NOTIFY) {
            const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
            if (std::find(readers_.begin(), readers_.end(), notify->window) != readers_.end()) lastPiece_.start();
        }
        return false;
    }
    // Lets the toolkit serve the readers still under way, for as long as
    // they keep taking pieces.
    void finish() {
        constexpr qint64 quietMs = 1000, longestMs = 15000;
        if (!lastPiece_.isValid() || lastPiece_.elapsed() >= quietMs) return;
        QElapsedTimer waited;
        waited.start();
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, [&] {
            if (lastPiece_.elapsed() >= quietMs || waited.elapsed() >= longestMs) loop.quit();
        });
        check.start(50);
        loop.exec();
    }

private:
    std::vector<xcb_window_t> readers_;  // windows that asked for our selections
    QElapsedTimer lastPiece_;
};

ClipboardReaders& clipboardReaders() {
    static ClipboardReaders* readers = new ClipboardReaders;  // outlives the application
    return *readers;
}
}  // namespace

Runtime::Runtime(int& argc, char** argv, const RuntimeOptions& options) {
    // The toolkit's helper threads (the X connection's reader, the desktop
    // bus, the image drawing's pool) would each reserve a malloc arena of
    // 64 MiB of address space; under a limit on it (ulimit -v) that leaves
    // no room for the next thread's stack. Their allocations are few: one
    // arena serves them all.
    mallopt(M_ARENA_MAX, 1);
    windowless() = options.windowless;
    toolkitMessages = qInstallMessageHandler(onToolkitMessage);
    catchEndingSignals();
    if (options.windowless) {
        // No display, whatever the environment or the arguments name: the
        // toolkit is given none of them.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int noArguments = 1;
        application() = std::make_unique<QApplication>(noArguments, argv);
    } else {
        preferX11OnWayland(argc, argv);
        noDisplayLine() = (options.noDisplay + u'\n').toLocal8Bit();
        const QtMessageHandler previous = qInstallMessageHandler(holdMessage);
        application() = std::make_unique<QApplication>(argc, argv);
        connectSessionBusAside();
        qInstallMessageHandler(previous);
        for (const HeldMessage& m : std::exchange(heldMessages(), {}))
            qt_message_output(m.type, QMessageLogContext(nullptr, 0, nullptr, m.category.constData()), m.text);
    }
    initToolkitButIcon();
    InstallTranslations(QLocale::system().uiLanguages().value(0));
    watchEndingSignals();
    QCoreApplication::instance()->installNativeEventFilter(&clipboardReaders());
}

Runtime::~Runtime() {
    if (sessionBusAside().joinable()) sessionBusAside().join();
    application().reset();
}

namespace {
// Without a font that can draw the program's texts (a desktop whose font
// configuration lists none) every caption and message would be empty
// boxes, and the user would not know why. The program says so once, on
// stderr and in a box drawn with whatever font remains, and runs on. It
// asks once the start has measured its first texts: reading the font
// configuration is one of the longest steps of a start, and the splash,
// a picture, goes on the screen sooner without it.
void sayWhenNoFontDraws() {
    const QFontMetrics metrics(detail::defaultFont());
    const QString sample = QStringLiteral("Start0123456789");
    for (const QChar c : sample)
        if (metrics.inFont(c)) return;
    const QString text = QStringLiteral("No usable font was found: the program's texts cannot be shown.");
    std::fprintf(stderr, "vireta: %s\n", qPrintable(text));
    MsgBox(text, MsgIcon::Exclamation, QGuiApplication::applicationDisplayName());
}
}  // namespace

int Runtime::run(void (*start)()) {
    // The start procedure guards what ordinary input can break; what still
    // escapes it (memory too short to decode the splash picture or to make
    // a window) leaves windows half made or none at all, and a program that
    // shows nothing and never ends.
    starting = true;
    try {
        start();
    } catch (const EndSignal&) {
    } catch (const RuntimeError& e) {
        endAtOnce(qPrintable(QStringLiteral("cannot start: ") + e.Description()));
    } catch (const std::bad_alloc&) {
        endAtOnce(kNoMemory);
    } catch (const std::exception& e) {
        endAtOnce((std::string("cannot start: ") + e.what()).c_str());
    } catch (...) {
        endAtOnce("cannot start");
    }
    starting = false;
    detail::DeliverHeldInput();
    started = true;
    sayWhenNoFontDraws();
    if (closeAsked) QTimer::singleShot(0, closeMainWindow);
    const int code = QApplication::exec();
    clipboardReaders().finish();
    return code;
}

void MsgBox(const QString& text, MsgIcon icon, const QString& title) {
    if (auto& hook = testing::seams().messageBox) {
        hook({text, icon, title});
        return;
    }
    if (windowless()) {
        QString line = text;
        line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        line.replace(QChar(u'\r'), QChar(u' '));
        line.replace(QChar(u'\n'), QChar(u' '));
        const QByteArray bytes =
            (QCoreApplication::applicationName() + QStringLiteral(": ") + line + u'\n').toLocal8Bit();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
        return;
    }
    // Once the program is asked to end, what it would say waits for no one.
    if (closeAsked) return;
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QChar(u'\r'), QChar(u'\n'));
    QMessageBox box(icon == MsgIcon::Information ? QMessageBox::Information : QMessageBox::Warning, title, shown,
                    QMessageBox::Ok, Window::openingModalBox());
    box.setFont(detail::defaultFont());
    detail::FirstPictureOut();
    box.exec();
}

namespace SystemColors {
Long WindowBackground() { return detail::fromRgb(QGuiApplication::palette().color(QPalette::Base).rgb()); }
}  // namespace SystemColors

namespace Clipboard {
namespace {
QClipboard* clipboard() {
    if (auto& fails = testing::seams().clipboardFails; fails && fails()) Raise(ErrClipboard);
    QClipboard* c = QGuiApplication::clipboard();
    if (!c) Raise(ErrClipboard);
    return c;
}
}  // namespace

void Clear() { clipboard()->clear(); }
void SetText(const QString& text) { clipboard()->setText(text); }
void SetData(const Picture& picture, const QString& extraType, const QByteArray& extraData) {
    QClipboard* c = clipboard();
    auto* mime = new QMimeData;
    mime->setImageData(picture.image());
    if (!extraType.isEmpty()) mime->setData(extraType, extraData);
    c->setMimeData(mime);
}
}  // namespace Clipboard

namespace Screen {
Single Width() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? Single(s->geometry().width() * TwipsPerPixel) : 0.0f;
}
Single Height() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? Single(s->geometry().height() * TwipsPerPixel) : 0.0f;
}
std::vector<Area> Areas() {
    QScreen* primary = QGuiApplication::primaryScreen();
    QList<QScreen*> screens = QGuiApplication::screens();
    std::stable_partition(screens.begin(), screens.end(), [&](QScreen* s) { return s == primary; });
    std::vector<Area> out;
    for (QScreen* s : screens) {
        const QRect g = s->geometry();
        out.push_back({Single(g.x() * TwipsPerPixel), Single(g.y() * TwipsPerPixel), Single(g.width() * TwipsPerPixel),
                       Single(g.height() * TwipsPerPixel)});
    }
    return out;
}
}  // namespace Screen

namespace App {
QString Path() {
    if (const auto& p = testing::seams().appPath) return *p;
    return QCoreApplication::applicationDirPath();
}
bool PathWritable() {
    // A file is replaced through a temporary file beside it, so it is the
    // folder that must be writable, not the file.
    const QFileInfo folder(Path());
    return folder.isDir() && folder.isWritable();
}
QString ConfigPath() {
    QString path;
    if (const auto& p = testing::seams().configPath)
        path = *p;
    else
        path = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // A folder that cannot be made shows when its file cannot be written.
    QDir().mkpath(path);
    return path;
}
}  // namespace App

void detail::DeliverHeldInput() {
    // The X events already read wait for a pass of the loop that is woken,
    // and no new event may come to wake it (the click on the splash was the
    // last the user did).
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance()) loop->wakeUp();
}

void DoEvents() {
    // Input that comes while the start procedure runs waits until it is
    // done: the splash is on the screen before the main window is built and
    // its settings read, and a click on it then would show the main window
    // without its saved place, size and state.
    QCoreApplication::processEvents(starting ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
}

void End() {
    if (auto& hook = testing::seams().end) {
        hook();
        throw EndSignal{};
    }
    // Leave the event loop without running any closing handler; the
    // toolkit is still torn down properly, so a picture or text on the
    // clipboard is handed to the desktop's clipboard manager.
    for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
    QCoreApplication::exit(0);
    throw EndSignal{};
}

}  // namespace forms
