// What the two loaders spend on their files, per line: first the taking
// apart of the text alone (the lines, then the key and value of each line,
// in the order the loaders ask for them), then LoadDesign and LoadSettings
// whole, with the real windows on the offscreen platform and the files on
// disk.
//
// The one-pass way (SplitLines, SplitKeyValue) should cost the same per line
// for a short file and a long one; the GetField way rescans the text for
// every line and is shown once, for a short file, to see what is saved. The
// loaders' cost per line is counted beyond what a file of the header alone
// costs (reading, the design's repaint), so that a fixed cost does not pass
// for a cost per line. Prints the costs per line and their ratios.

#include <QApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/forms/runtime.h"
#include "app/module1.h"
#include "app/windows.h"
#include "storage/design_file.h"
#include "storage/settings_file.h"
#include "storage/textlines.h"

namespace {

// Microseconds one call of f takes: the best of five rounds, each of as many
// calls as fill a tenth of a second (at least one), so that a short call is
// not lost in the clock's resolution and a noisy neighbour shows less.
template <class F>
double microsPerCall(F&& f) {
    using Clock = std::chrono::steady_clock;
    f();  // warm: caches, the first allocation of every buffer
    int calls = 1;
    for (auto t0 = Clock::now(); Clock::now() - t0 < std::chrono::milliseconds(100); ++calls) f();
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = Clock::now();
        for (int i = 0; i < calls; ++i) f();
        best = std::min(best, std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / calls);
    }
    return best;
}

// What the compiler must not drop as unused.
volatile qsizetype sink = 0;

// A design file of the given number of lines: the header, then the nine
// keys over and over with changing colour codes.
QString designText(int lines) {
    const QString hex = QStringLiteral("0123456789ABCDEF");
    QString text = QStringLiteral("[vireta design file]");
    for (int i = 1; i < lines; ++i) {
        text += LineSeparator();
        text += DesignColourKeys[size_t(i % 9)].key.toString() + u'=' + hex[i % 16] + hex[(i / 16) % 16] +
                hex[(i / 256) % 16];
    }
    return text;
}

// The text taken apart the loaders' way: the lines once, then each line's
// key and value.
double onePass(int lines) {
    const QString text = designText(lines);
    return microsPerCall([&] {
        const FieldList fields = SplitLines(text);
        qsizetype seen = fields.field(1).size();
        const int count = fields.count();
        for (int i = 2; i <= count; ++i) {
            const KeyValue kv = SplitKeyValue(fields.field(i));
            seen += kv.value.size() + kv.key.size();
        }
        sink = seen;
    });
}

// The same by GetField, which looks for every line from the start again.
double byGetField(int lines) {
    const QString text = designText(lines);
    const QString equals = QStringLiteral("=");
    return microsPerCall([&] {
        qsizetype seen = GetField(text, LineSeparator(), 1).size();
        const int count = CountLines(text);
        for (int i = 2; i <= count; ++i) {
            const QString line = GetField(text, LineSeparator(), i);
            seen += GetField(line, equals, 2).size() + GetField(line, equals, 1).size();
        }
        sink = seen;
    });
}

// The program's folder for the loaders: settings.ini and the design file.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

void writeFile(const QString& path, const QString& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write((text + LineSeparator()).toUtf8());
}

double loadDesign(int lines) {
    const QString path = folder().filePath(QStringLiteral("design.txt"));
    writeFile(path, designText(lines));
    const double micros = microsPerCall([&] {
        DesignPath = path;
        LoadDesign(path);
    });
    if (DesignPath != path) std::printf("unexpected: the design of %d lines did not load\n", lines);
    return micros;
}

double loadSettings(int lines) {
    QString text = QStringLiteral("[vireta settings file]");
    for (int i = 1; i < lines; ++i) text += LineSeparator() + QStringLiteral("top=750");
    writeFile(SettingsPath(), text);
    return microsPerCall([] {
        DesignPath.clear();
        LoadSettings();
    });
}

const char* verdict(double ratio) { return ratio <= 2.0 ? "within 2" : "MORE THAN 2"; }

}  // namespace

int main(int argc, char** argv) {
    // The loaders work on the real windows: the program is started once,
    // offscreen, with its message boxes kept from the screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    forms::InitToolkit();
    auto& seams = forms::testing::seams();
    seams.appPath = folder().path();
    seams.configPath = folder().filePath(QStringLiteral("config"));
    int messages = 0;
    seams.messageBox = [&](const forms::testing::MessageRecord&) { ++messages; };
    Main();

    // Nanoseconds per line.
    const double small = onePass(1000) * 1e3 / 1000;
    const double large = onePass(30000) * 1e3 / 30000;
    const double quadratic = byGetField(1000) * 1e3 / 1000;
    const double ratio = std::max(small, large) / std::min(small, large);
    std::printf("one pass:  %.1f ns per line at 1000 lines, %.1f ns per line at 30000 lines; ratio %.2f (%s)\n", small,
                large, ratio, verdict(ratio));
    std::printf("GetField:  %.1f ns per line at 1000 lines, %.0f times the one-pass way\n", quadratic,
                quadratic / small);

    // A loader's cost per line beyond its fixed cost, from the run of a
    // header-only file.
    const struct {
        const char* name;
        double (*run)(int lines);
    } loaders[] = {{"LoadDesign", loadDesign}, {"LoadSettings", loadSettings}};
    for (const auto& loader : loaders) {
        const double fixed = loader.run(1), short_ = loader.run(1000), long_ = loader.run(30000);
        const double a = (short_ - fixed) * 1e3 / 999, b = (long_ - fixed) * 1e3 / 29999;
        const double r = std::max(a, b) / std::min(a, b);
        std::printf(
            "%-13s %.0f ns per line at 1000 lines, %.0f ns per line at 30000 lines, beyond %.0f us for the header "
            "alone; ratio %.2f (%s)\n",
            loader.name, a, b, fixed, r, verdict(r));
    }
    if (messages != 0) std::printf("unexpected: %d message boxes\n", messages);
    DestroyWindows();
    return 0;
}
