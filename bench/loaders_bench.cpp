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
// for a cost per line. After the table the costs per line and their ratios
// are printed.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include <unistd.h>

#include "app/forms/runtime.h"
#include "app/module1.h"
#include "app/windows.h"
#include "storage/design_file.h"
#include "storage/settings_file.h"
#include "storage/textlines.h"

namespace {

// A design file of the given number of lines: the header, then the nine
// keys over and over with changing colour codes.
QString designText(int lines) {
    static const char* const keys[] = {"bordercolorlight", "bordercolordark",  "backcolor",
                                       "drawcolor",        "ppfontcolor",      "ppselcolor",
                                       "ppselfontcolor",   "pptitlebackcolor", "pptitlefontcolor"};
    const QString hex = QStringLiteral("0123456789ABCDEF");
    QString text = QStringLiteral("[vireta design file]");
    for (int i = 1; i < lines; ++i) {
        text += LineSeparator();
        text += QString::fromLatin1(keys[i % 9]) + u'=' + hex[i % 16] + hex[(i / 16) % 16] + hex[(i / 256) % 16];
    }
    return text;
}

void BM_OnePass(benchmark::State& state) {
    const QString text = designText(int(state.range(0)));
    for (auto _ : state) {
        const FieldList lines = SplitLines(text);
        qsizetype seen = lines.field(1).size();
        const int count = lines.count();
        for (int i = 2; i <= count; ++i) {
            const KeyValue kv = SplitKeyValue(lines.field(i));
            seen += kv.value.size() + kv.key.size();
        }
        benchmark::DoNotOptimize(seen);
    }
    state.counters["lines"] = double(state.range(0));
}

void BM_GetField(benchmark::State& state) {
    const QString text = designText(int(state.range(0)));
    const QString equals = QStringLiteral("=");
    for (auto _ : state) {
        qsizetype seen = GetField(text, LineSeparator(), 1).size();
        const int count = CountLines(text);
        for (int i = 2; i <= count; ++i) {
            const QString line = GetField(text, LineSeparator(), i);
            seen += GetField(line, equals, 2).size() + GetField(line, equals, 1).size();
        }
        benchmark::DoNotOptimize(seen);
    }
    state.counters["lines"] = double(state.range(0));
}

BENCHMARK(BM_OnePass)->Arg(1000)->Arg(30000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetField)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The program's folder for the loaders: settings.ini and the design file.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

void writeFile(const QString& path, const QString& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write((text + LineSeparator()).toUtf8());
}

void BM_LoadDesign(benchmark::State& state) {
    const QString path = folder().filePath(QStringLiteral("design.txt"));
    writeFile(path, designText(int(state.range(0))));
    for (auto _ : state) {
        DesignPath = path;
        LoadDesign(path);
    }
    if (DesignPath != path) state.SkipWithError("the design did not load");
    state.counters["lines"] = double(state.range(0));
}

void BM_LoadSettings(benchmark::State& state) {
    QString text = QStringLiteral("[vireta settings file]");
    for (int i = 1; i < state.range(0); ++i) text += LineSeparator() + QStringLiteral("top=750");
    writeFile(SettingsPath(), text);
    for (auto _ : state) {
        DesignPath.clear();
        LoadSettings();
    }
    state.counters["lines"] = double(state.range(0));
}

BENCHMARK(BM_LoadDesign)->Arg(1)->Arg(1000)->Arg(30000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadSettings)->Arg(1)->Arg(1000)->Arg(30000)->Unit(benchmark::kMicrosecond);

// The console table as usual, and the nanoseconds per line of every run.
class PerLineReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that a saved run reads as plain text.
    PerLineReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const auto lines = run.counters.find("lines");
            if (lines == run.counters.end()) continue;
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            perLine[run.benchmark_name()] = seconds * 1e9 / lines->second.value;
            total[run.benchmark_name()] = seconds * 1e9;
        }
    }
    std::map<std::string, double> perLine;
    std::map<std::string, double> total;  // nanoseconds per run
};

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

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    PerLineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto& cost = reporter.perLine;
    const auto find = [&](const char* name) {
        const auto it = cost.find(name);
        return it == cost.end() ? -1.0 : it->second;
    };
    const double small = find("BM_OnePass/1000");
    const double large = find("BM_OnePass/30000");
    const double quadratic = find("BM_GetField/1000");
    if (small > 0 && large > 0) {
        const double ratio = std::max(small, large) / std::min(small, large);
        std::printf("\none pass:  %.1f ns per line at 1000 lines, %.1f ns per line at 30000 lines; ratio %.2f (%s)\n",
                    small, large, ratio, ratio <= 2.0 ? "within 2" : "MORE THAN 2");
    }
    if (quadratic > 0) {
        std::printf("GetField:  %.1f ns per line at 1000 lines", quadratic);
        if (small > 0) std::printf(", %.0f times the one-pass way", quadratic / small);
        std::printf("\n");
    }
    // A loader's cost per line beyond its fixed cost, from the run of a
    // header-only file.
    for (const char* loader : {"BM_LoadDesign", "BM_LoadSettings"}) {
        const auto run = [&](int lines) {
            const auto it = reporter.total.find(std::string(loader) + "/" + std::to_string(lines));
            return it == reporter.total.end() ? -1.0 : it->second;
        };
        const double fixed = run(1), short_ = run(1000), long_ = run(30000);
        if (fixed < 0 || short_ < 0 || long_ < 0) continue;
        const double a = (short_ - fixed) / 999, b = (long_ - fixed) / 29999;
        const double ratio = std::max(a, b) / std::min(a, b);
        std::printf(
            "%-16s %.0f ns per line at 1000 lines, %.0f ns per line at 30000 lines, beyond %.0f us for "
            "the header alone; ratio %.2f (%s)\n",
            loader + 3, a, b, fixed / 1000, ratio, ratio <= 2.0 ? "within 2" : "MORE THAN 2");
    }
    if (messages != 0) std::printf("unexpected: %d message boxes\n", messages);
    DestroyWindows();
    return 0;
}
