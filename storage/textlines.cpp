#include "storage/textlines.h"

#include <QStringView>

#include <algorithm>

#include "app/forms/textfile.h"

namespace {

// A count as the 16-bit integer the callers get: past 32767 it is the
// runtime's own overflow error.
forms::Int16 countAsInt16(qsizetype count) { return forms::Int16(int(std::min<qsizetype>(count, 32768))); }

}  // namespace

const QString& LineSeparator() {
    static const QString crLf = QStringLiteral("\r\n");
    return crLf;
}

QString GetField(const QString& text, const QString& separator, forms::Long index) {
    // Positions are counted from 1 here, as the fields are.
    const QStringView view(text);
    const qsizetype length = text.size();
    const qsizetype width = separator.size();
    qsizetype count = 0;
    qsizetype start = 1;
    for (qsizetype p = 1; p <= length + 1; ++p) {
        if (p - 1 + width > length) break;  // too near the end for a match
        if (width > 0 && view[p - 1] != separator[0]) continue;
        if (view.sliced(p - 1, width) != separator) continue;
        ++count;
        if (count == index) return text.mid(start - 1, std::max<qsizetype>(0, p - start));
        start = p + width;
    }
    if (index == count + 1 && start <= length) return text.mid(start - 1);
    return {};
}

forms::Int16 CountLines(const QString& text) {
    const QString& crLf = LineSeparator();
    const QStringView view(text);
    qsizetype pairs = 0;
    for (qsizetype p = 0; p + crLf.size() <= view.size(); ++p)
        if (view.sliced(p, crLf.size()) == crLf) ++pairs;
    return countAsInt16(pairs + 1);
}

QString ReadTextFile(const QString& path) {
    // A kernel file that never ends or a disk image given as a design file
    // would otherwise be read until the memory runs out.
    forms::TextInputFile file(path, MaxTextFileBytes);
    QString text;
    while (!file.atEnd()) {
        text += file.readLine();
        text += LineSeparator();
    }
    file.close();
    // Every line brought its separator; an empty file brought none, and all
    // but two characters of nothing is not a text.
    if (text.size() < 2) forms::Raise(forms::ErrInvalidCall);
    text.chop(2);
    return text;
}

void WriteTextFile(const QString& path, const QString& text) {
    forms::TextOutputFile file(path);
    file.writeLine(text);
    file.close();
}

FieldList::FieldList(const QString& text, const QString& separator) : text_(text) {
    // The next match is searched from one character after the last one, not
    // after its end, so overlapping matches count as they do in GetField. A
    // field that an overlap leaves no room for is empty.
    const QStringView view(text_);
    qsizetype start = 0;
    for (qsizetype at = view.indexOf(separator); at >= 0; at = view.indexOf(separator, at + 1)) {
        fields_.push_back({start, std::max<qsizetype>(0, at - start)});
        start = at + separator.size();
    }
    fields_.push_back({start, std::max<qsizetype>(0, view.size() - start)});
}

QString FieldList::field(forms::Long index) const {
    if (index < 1 || index > size()) return {};
    const Span& span = fields_[std::size_t(index - 1)];
    return text_.mid(span.start, span.length);
}

forms::Int16 FieldList::count() const { return countAsInt16(size()); }

FieldList SplitLines(const QString& text) { return FieldList(text, LineSeparator()); }

KeyValue SplitKeyValue(const QString& line) {
    const qsizetype first = line.indexOf(u'=');
    if (first < 0) return {line, {}, false};
    const qsizetype second = line.indexOf(u'=', first + 1);
    return {line.left(first), line.mid(first + 1, second < 0 ? -1 : second - first - 1), true};
}
