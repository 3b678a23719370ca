// What the design and settings fuzz targets share: the program started once
// on the offscreen platform with its message boxes recorded and its folder
// in a temporary one, and a plain model of how the two files are read, to
// tell what a file must do before the loader is asked.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "app/forms/runtime.h"
#include "app/forms/textfile.h"
#include "app/forms/types.h"
#include "app/module1.h"
#include "app/windows.h"
#include "drawing/form1.h"
#include "popup/form3.h"

// Fontconfig keeps caches that it never frees; what it holds is not ours.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace loaderfuzz {

inline void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "loader fuzz: %s\n", what);
    std::abort();
}

inline std::vector<forms::testing::MessageRecord>& messages() {
    static std::vector<forms::testing::MessageRecord> recorded;
    return recorded;
}

inline QTemporaryDir& folder() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vireta-fuzz-XXXXXX"));
    return dir;
}

// Starts the program once, as its own start does, in a folder of its own.
inline void startProgram(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the fuzzer ends the process with exit(), and Qt torn
    // down by static destructors after the windows' own is no finding.
    static QApplication* const app = new QApplication(*argc, *argv);
    (void)app;
    forms::InitToolkit();
    check(folder().isValid(), "no temporary folder");
    auto& seams = forms::testing::seams();
    seams.messageBox = [](const forms::testing::MessageRecord& m) { messages().push_back(m); };
    seams.end = [] { check(false, "End was called"); };
    seams.appPath = folder().path();
    seams.configPath = folder().filePath(QStringLiteral("config"));
    Main();
    messages().clear();
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the input");
    check(file.write(bytes) == bytes.size(), "cannot write the input");
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// The lines of a file as this system's line reader gives them: CR LF, LF and
// CR end a line, a final line end starts none, a UTF-8 mark at the start is
// not text; each line is decoded on its own, by the runtime's own decoder
// (its table test covers it; here it is the loaders that are fuzzed). None
// at all: the read fails.
inline std::vector<QString> fileLines(const QByteArray& bytes) {
    std::vector<QString> lines;
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size()) {
        qsizetype end = i;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        lines.push_back(forms::DecodeText(bytes.mid(i, end - i)));
        if (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n') ++end;
        i = end + 1;
    }
    return lines;
}

// A line that holds "=", taken apart; none for any other line.
struct Setting {
    QString key;
    QString value;
};
inline std::optional<Setting> settingOf(const QString& line) {
    const qsizetype first = line.indexOf(u'=');
    if (first < 0) return std::nullopt;
    const qsizetype second = line.indexOf(u'=', first + 1);
    return Setting{line.left(first), second < 0 ? line.mid(first + 1) : line.mid(first + 1, second - first - 1)};
}

// Whether the lines open with the header, in any case, and are few enough
// to be counted in 16 bits.
inline bool readable(const std::vector<QString>& lines, const QString& header) {
    return !lines.empty() && forms::LCase(lines[0]) == header && lines.size() <= 32767;
}

inline int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return -1;
}

// The design a design file's lines make of `design`; false when a line
// fails, with the colours of the lines before it set.
inline bool applyDesignLines(const std::vector<QString>& lines, DesignColours& design) {
    if (!readable(lines, QStringLiteral("[vireta design file]"))) return false;
    const std::pair<const char*, forms::Long DesignColours::*> keys[] = {
        {"bordercolorlight", &DesignColours::bordercolorlight},
        {"bordercolordark", &DesignColours::bordercolordark},
        {"backcolor", &DesignColours::backcolor},
        {"drawcolor", &DesignColours::drawcolor},
        {"ppfontcolor", &DesignColours::ppfontcolor},
        {"ppselcolor", &DesignColours::ppselcolor},
        {"ppselfontcolor", &DesignColours::ppselfontcolor},
        {"pptitlebackcolor", &DesignColours::pptitlebackcolor},
        {"pptitlefontcolor", &DesignColours::pptitlefontcolor}};
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto setting = settingOf(lines[i]);
        if (!setting) continue;
        for (const auto& [key, field] : keys) {
            if (setting->key != QLatin1String(key)) continue;
            const QString& code = setting->value;
            if (code.size() < 2) return false;
            const int red = hexDigit(code[0]), green = hexDigit(code[1]), blue = hexDigit(code.back());
            if (red < 0 || green < 0 || blue < 0) return false;
            design.*field = 16 * red + 256 * 16 * green + 65536 * 16 * blue;
        }
    }
    return true;
}

// The colours the windows show (the highlighted popup item's two only
// show on hover).
struct Shown {
    forms::Long light, dark, back, canvas, draw, item, titleBack, titleFont;
    friend bool operator==(const Shown&, const Shown&) = default;
};
inline Shown shown() {
    Form1& f = form1();
    forms::PictureBox& canvas = f.Picture1;
    const int w = int(canvas.Width()), h = int(canvas.Height());
    return {canvas.Point(w - 1, h - 1),  canvas.Point(0, 0),         f.BackColor(),
            canvas.Point(w / 2, h / 2),  f.Text1(1).ForeColor(),     form3().Label1(0).ForeColor(),
            form3().PpTitle.BackColor(), form3().PpTitle.ForeColor()};
}
inline Shown shownFor(const DesignColours& d) {
    return {d.bordercolorlight, d.bordercolordark, d.backcolor,        d.backcolor,
            d.drawcolor,        d.ppfontcolor,     d.pptitlebackcolor, d.pptitlefontcolor};
}

inline void checkMessage(const forms::testing::MessageRecord& m, const QString& text) {
    check(m.text == text, "wrong message");
    check(m.icon == forms::MsgIcon::Exclamation, "wrong icon");
    check(m.title == form1().Caption(), "wrong title");
}

}  // namespace loaderfuzz
