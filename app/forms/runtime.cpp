#include "app/forms/runtime.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPalette>
#include <QScreen>
#include <QStandardPaths>

#include <algorithm>

#include "app/forms/detail.h"
#include "app/forms/event.h"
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
std::unique_ptr<QApplication>& application() {
    static std::unique_ptr<QApplication> app;
    return app;
}
}  // namespace

void InitToolkit() {
    initResources();
    detail::InstallAccessibility();
    QApplication::setFont(detail::defaultFont());
    // The program ends when its last window is unloaded, not when the last
    // visible one closes: the main window is hidden at start.
    QApplication::setQuitOnLastWindowClosed(false);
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

Runtime::Runtime(int& argc, char** argv) {
    preferX11OnWayland(argc, argv);
    application() = std::make_unique<QApplication>(argc, argv);
    InitToolkit();
}

Runtime::~Runtime() { application().reset(); }

int Runtime::run(void (*start)()) {
    Dispatch(start);
    return QApplication::exec();
}

void MsgBox(const QString& text, MsgIcon icon, const QString& title) {
    if (auto& hook = testing::seams().messageBox) {
        hook({text, icon, title});
        return;
    }
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QChar(u'\r'), QChar(u'\n'));
    QMessageBox box(icon == MsgIcon::Information ? QMessageBox::Information : QMessageBox::Warning, title, shown,
                    QMessageBox::Ok, Window::openingModalBox());
    box.setFont(detail::defaultFont());
    box.exec();
}

namespace SystemColors {
Long WindowBackground() { return detail::fromRgb(QGuiApplication::palette().color(QPalette::Base).rgb()); }
}  // namespace SystemColors

namespace Clipboard {
namespace {
QClipboard* clipboard() {
    if (auto& fails = testing::seams().clipboardFails; fails && fails())
        Raise(ErrClipboard, QStringLiteral("Can't open Clipboard"));
    QClipboard* c = QGuiApplication::clipboard();
    if (!c) Raise(ErrClipboard, QStringLiteral("Can't open Clipboard"));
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

void DoEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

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
