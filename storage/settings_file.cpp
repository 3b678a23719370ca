#include "storage/settings_file.h"

#include <QStringList>

#include <algorithm>
#include <vector>

#include "app/form2.h"
#include "app/forms/runtime.h"
#include "app/forms/textfile.h"
#include "app/module1.h"
#include "app/windows.h"
#include "drawing/form1.h"
#include "popup/form3.h"
#include "storage/design_file.h"
#include "storage/settings_location.h"
#include "storage/textlines.h"
#include "storage/window_place.h"

namespace {
const QString kHeader = QStringLiteral("[vireta settings file]");
const QString kFailed = QStringLiteral("設定読みとりに失敗しました。");

// The file's keys, for the reader, the writer and the default file alike.
const QString kLeft = QStringLiteral("left");
const QString kTop = QStringLiteral("top");
const QString kWidth = QStringLiteral("width");
const QString kHeight = QStringLiteral("height");
const QString kDesign = QStringLiteral("design");
const QString kWindowState = QStringLiteral("windowstate");

// One line of the file.
QString setting(const QString& key, const QString& value) { return key + u'=' + value; }
// The file's text: its lines joined, without a line end after the last one.
QString fileText(const QStringList& lines) { return lines.join(CrLf); }

// A value that the reader would refuse is never written: a window placed
// beyond 16 bits of twips (a second monitor) would otherwise make every
// later start fail and forget the design file.
QString geometryText(forms::Single twips) { return forms::CStr(std::clamp(double(twips), -32768.0, 32767.0)); }

// Nor a design path that would not read back as one line: a file name with
// a line break in it would add lines of its own to the file. The design
// stays loaded for this run; it is just not remembered.
QString designText(const QString& path) {
    if (path.contains(u'\r') || path.contains(u'\n')) return {};
    return path;
}

// settings.ini may be a symbolic link into a folder of dotfiles. The file
// it leads to is replaced only when this run read it as a settings file;
// a link to any other file is not ours to overwrite. Empty: no such file.
QString& linkedSettings() {
    static QString target;
    return target;
}

// Which edges of the main window the file placed: an edge no line placed
// is left to the window manager, which places it where it can be reached.
struct Placed {
    bool left = false, top = false;
};

// A window placed where no screen is (a screen since unplugged, a file
// written by hand) comes back to the primary screen.
void keepReachable(Form1& f, Placed placed) {
    if (!placed.left && !placed.top) return;
    const std::vector<ScreenArea> screens = forms::Screen::Areas();
    if (screens.empty()) return;
    ScreenArea window{f.Left(), f.Top(), f.Width(), f.Height()};
    // Judged by the edge the file gave alone: the other is not yet where
    // the window manager will put it.
    if (!placed.left) window.left = screens.front().left;
    if (!placed.top) window.top = screens.front().top;
    const ScreenArea place = ReachablePlace(window, screens);
    if (place.top != window.top || place.left != window.left) {
        f.setTop(place.top);
        f.setLeft(place.left);
    }
}

// One line of the file; a line that is no setting is passed over.
void applySetting(Form1& f, const KeyValue& kv, Placed& placed) {
    if (!kv.assigned) return;
    if (kv.key == kLeft) {
        f.setLeft(forms::CInt(kv.value));
        placed.left = true;
    } else if (kv.key == kTop) {
        f.setTop(forms::CInt(kv.value));
        placed.top = true;
    } else if (kv.key == kHeight) {
        f.setHeight(forms::CInt(kv.value));
    } else if (kv.key == kWidth) {
        f.setWidth(forms::CInt(kv.value));
    } else if (kv.key == kWindowState) {
        f.setWindowState(forms::CInt(kv.value));
    } else if (kv.key == kDesign && !kv.value.isEmpty()) {
        DesignPath = kv.value;
        LoadDesign(kv.value);
    }
}
}  // namespace

QString SettingsPath() { return SettingsFolder() + QStringLiteral("/settings.ini"); }

void LoadSettings() {
    Form1& f = form1();
    linkedSettings().clear();
    Placed placed;
    try {
        const QString path = SettingsPath();
        forms::RemoveStaleTemporaries(path);
        if (!forms::FileExists(path)) {
            // A link that leads where nothing is yet (dotfiles set up before
            // the first run) gets the default file at its end: nothing is
            // there to lose, and the link then leads to a settings file.
            const QString end = forms::DanglingLinkEnd(path);
            WriteTextFile(end.isEmpty() ? path : end,
                          fileText({kHeader, setting(kLeft, QStringLiteral("0")), setting(kTop, QStringLiteral("0")),
                                    setting(kWidth, QStringLiteral("4800")), setting(kHeight, QStringLiteral("3000")),
                                    setting(kDesign, QString())}));
            if (!end.isEmpty()) linkedSettings() = forms::ResolvedPath(path);
            f.setTop(forms::Screen::Height() / 2 - f.Height() / 2);
            f.setLeft(forms::Screen::Width() / 2 - f.Width() / 2);
            return;
        }
        const QString text = ReadTextFile(path);
        if (forms::LCase(GetField(text, LineSeparator(), 1)) != kHeader) forms::Raise(forms::ErrInvalidCall);
        if (forms::IsSymbolicLink(path)) linkedSettings() = forms::ResolvedPath(path);
        const FieldList lines = SplitLines(text);
        const int count = lines.count();
        for (int i = 2; i <= count; ++i) {
            applySetting(f, SplitKeyValue(lines.field(i)), placed);
            // The splash's click and the layout get their turn between lines.
            forms::DoEvents();
        }
    } catch (const forms::RuntimeError&) {
        forms::MsgBox(kFailed, forms::MsgIcon::Exclamation, f.Caption());
        DesignPath.clear();
    }
    // Also when a later line failed: what was applied stays applied, and
    // the window must still be one the user can reach.
    keepReachable(f, placed);
}

void SaveSettings() {
    form2().Unload();
    form3().Unload();
    Form1& f = form1();
    const forms::Int16 state = f.WindowState();
    f.setWindowState(0);
    const forms::Single left = f.Left();
    const forms::Single width = f.Width();
    const forms::Single height = f.Height();
    forms::Single top = f.Top();
    if (state == 2) top = TopBelowScreenEdge({left, top, width, height}, forms::Screen::Areas());
    const QString text =
        fileText({kHeader, setting(kLeft, geometryText(left)), setting(kTop, geometryText(top)),
                  setting(kWidth, geometryText(width)), setting(kHeight, geometryText(height)),
                  setting(kDesign, designText(DesignPath)), setting(kWindowState, forms::CStr(state))});
    const QString path = SettingsPath();
    if (forms::IsSymbolicLink(path) && (linkedSettings().isEmpty() || forms::ResolvedPath(path) != linkedSettings()))
        return;
    WriteTextFile(path, text);
}
