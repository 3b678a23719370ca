// GetField and CountLines on arbitrary text, and the one-pass FieldList and
// SplitKeyValue that the loaders use instead: they must give the same
// fields, the same count and the same overflow, and never crash.
//
// Input: the first byte picks the separator and how the rest becomes text
// (UTF-8, or raw UTF-16 code units so that lone surrogates turn up too).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include <QString>

#include "app/forms/types.h"
#include "storage/textlines.h"
#include "tests/support/errors.h"

namespace {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fields_fuzz: %s\n", what);
    std::abort();
}

using testsupport::errorOf;

QString textOf(const std::uint8_t* data, std::size_t size, bool utf16) {
    if (!utf16) return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString text;
    for (std::size_t i = 0; i + 1 < size; i += 2) text += QChar(char16_t(data[i] | (data[i + 1] << 8)));
    return text;
}

void checkSeparator(const QString& text, const QString& separator) {
    const FieldList fields(text, separator);
    const qsizetype n = fields.size();
    check(n >= 1, "no field at all");
    // GetField rescans the text for every index: compare the ends and a
    // spread of indexes in between, so that long inputs stay quick.
    std::vector<qsizetype> indexes = {-1, 0, 1, 2, n - 1, n, n + 1, n + 2};
    for (qsizetype i = 3; i<n - 1; i += n> 64 ? n / 64 : 1) indexes.push_back(i);
    for (const qsizetype i : indexes) {
        const auto index = forms::Long(i);
        check(fields.field(index) == GetField(text, separator, index), "FieldList differs from GetField");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const QString separators[] = {
        LineSeparator(),      QStringLiteral("="),        QStringLiteral("=="),  QStringLiteral("\r"),
        QStringLiteral("aa"), QStringLiteral("\r\n\r\n"), QStringLiteral("aba"), QString()};
    const std::uint8_t mode = data[0];
    const QString text = textOf(data + 1, size - 1, mode & 0x80);
    const QString& separator = separators[(mode & 0x7F) % std::size(separators)];

    if (!separator.isEmpty() || text.size() <= 64) checkSeparator(text, separator);

    // The loaders' path: lines, their count, each line's key and value.
    const FieldList lines = SplitLines(text);
    int fastCount = 0;
    int slowCount = 0;
    const auto fastError = errorOf([&] { fastCount = lines.count(); });
    const auto slowError = errorOf([&] { slowCount = CountLines(text); });
    check(fastError == slowError, "count fails differently");
    check(fastCount == slowCount, "count differs");
    QString joined;
    for (qsizetype i = 1; i <= lines.size(); ++i) {
        const QString line = lines.field(forms::Long(i));
        if (i > 1) joined += LineSeparator();
        joined += line;
        const KeyValue kv = SplitKeyValue(line);
        check(kv.key == GetField(line, QStringLiteral("="), 1), "key differs");
        check(kv.value == GetField(line, QStringLiteral("="), 2), "value differs");
        check(kv.assigned == line.contains(u'='), "assigned differs");
    }
    check(joined == text, "lines do not join back to the text");
    return 0;
}
