// What the two loaders spend on taking their text apart: the lines, then the
// key and value of each line, in the order the loaders ask for them.
//
// The one-pass way (SplitLines, SplitKeyValue) should cost the same per line
// for a short file and a long one; the GetField way rescans the text for
// every line and is shown once, for a short file, to see what is saved.
// After the table the cost per line and the ratio are printed.

#include <benchmark/benchmark.h>

#include <QString>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include <unistd.h>

#include "storage/textlines.h"

namespace {

// A design file of the given number of lines: the header, then the nine
// keys over and over with changing colour codes.
QString designText(int lines) {
    static const char* const keys[] = {"bordercolorlight", "bordercolordark", "backcolor",
                                       "drawcolor",        "ppfontcolor",     "ppselcolor",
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
        }
    }
    std::map<std::string, double> perLine;
};

}  // namespace

int main(int argc, char** argv) {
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
    return 0;
}
