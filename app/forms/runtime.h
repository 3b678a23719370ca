// The program's services beyond its windows: start-up, message boxes, the
// clipboard, the screen, the program's directory, events and the end.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

#include "app/forms/picture.h"
#include "app/forms/types.h"

namespace forms {

// Owns the toolkit for the life of the program: main() makes one, calls
// run() with the program's own first procedure and returns its result.
struct RuntimeOptions {
    // No window is ever shown and no display is needed: the program draws
    // into images alone, and its message boxes go to standard error.
    bool windowless = false;
    // The one line written to standard error, before the run ends with 1,
    // when no display can be opened for the windows.
    QString noDisplay;
};

class Runtime {
public:
    Runtime(int& argc, char** argv, const RuntimeOptions& options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    // Runs the start procedure, then window events until the program ends.
    int run(void (*start)());
};

// Sets up what every program of the runtime shares (fonts, resources);
// Runtime does it, and so must a test that makes its own QApplication.
void InitToolkit();

enum class MsgIcon { Information, Exclamation };
// Modal, one OK button. A lone CR, a lone LF or CR LF is a line break.
void MsgBox(const QString& text, MsgIcon icon, const QString& title);

namespace Clipboard {
void Clear();
void SetText(const QString& text);
// A picture; extra formats (MIME type and bytes) can ride in the same entry.
void SetData(const Picture& picture, const QString& extraType = {}, const QByteArray& extraData = {});
}  // namespace Clipboard

namespace Screen {
Single Width();   // twips
Single Height();  // twips
// A screen's place on the desktop, twips.
struct Area {
    Single left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const Area&, const Area&) = default;
};
// Every screen of the desktop, the primary one first.
std::vector<Area> Areas();
}  // namespace Screen

namespace SystemColors {
// The platform's background colour for window contents (text boxes,
// lists), as 0x00BBGGRR: the design-time colour of a surface that has none
// of its own.
Long WindowBackground();
}  // namespace SystemColors

namespace App {
// The folder the program's binary lies in.
QString Path();
// Whether the program may make and replace files in Path(): not when it is
// installed in a system folder and run by an ordinary user.
bool PathWritable();
// The user's own folder for the program's configuration, where the desktop
// keeps such folders; made when it is missing.
QString ConfigPath();
}  // namespace App

// Runs pending window events.
void DoEvents();
// Ends the program at once: no closing handler runs and nothing after the
// call does.
[[noreturn]] void End();

// Seams through which tests watch and steer what would otherwise reach the
// user or the process. The program itself never sets them.
namespace testing {
struct MessageRecord {
    QString text;
    MsgIcon icon;
    QString title;
};
// An error that escaped an event handler: a runtime error's number and
// description, or 0 and what another exception says of itself.
struct EscapedError {
    int number = 0;
    QString description;
    friend bool operator==(const EscapedError&, const EscapedError&) = default;
};
struct Seams {
    // Instead of showing a message box.
    std::function<void(const MessageRecord&)> messageBox;
    // Instead of ending the process; End then unwinds with EndSignal.
    std::function<void()> end;
    // Chooses from a popup menu instead of the user: gets the captions of
    // the visible entries, returns the index of the one chosen or -1.
    std::function<int(const QStringList&)> popupMenu;
    // When it returns true, the clipboard operation fails with an error.
    std::function<bool()> clipboardFails;
    // The program's directory.
    std::optional<QString> appPath;
    // The user's configuration folder for the program.
    std::optional<QString> configPath;
    // Told of every error that escapes an event handler (the program drops
    // them and goes on).
    std::function<void(const EscapedError&)> escapedError;
};
Seams& seams();
void resetSeams();
}  // namespace testing

}  // namespace forms
