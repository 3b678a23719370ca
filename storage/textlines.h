// The helpers of the two line files (settings.ini and design files): read a
// file into one text of CR LF separated lines, count its lines, pick a field
// out of a text, write a text back. None of them guards itself: every
// failure is a forms::RuntimeError for the caller's guard.
#pragma once

#include <QString>

#include <vector>

#include "app/forms/types.h"

// The separator of the lines in a text read by ReadTextFile (CR LF).
const QString& LineSeparator();

// The index-th field (from 1) of text split on separator; empty for an index
// below 1 or past the last field. The scan moves on one character after a
// match, so matches of a separator like "==" may overlap.
QString GetField(const QString& text, const QString& separator, forms::Long index);

// The number of CR LF separated lines of text (one more than its CR LF
// pairs); above 32767 it is an overflow error.
forms::Int16 CountLines(const QString& text);

// The file's lines joined by CR LF, without a CR LF after the last one. A
// file with no line at all is an invalid-argument error (5), raised after
// the file is closed. A file longer than any settings or design file can be
// (MaxTextFileBytes) is an overflow error (6), raised as soon as the read
// passes that length, so that the rest of it is never read.
QString ReadTextFile(const QString& path);
// 32,767 lines, as many as CountLines can count, of 256 bytes each.
inline constexpr qint64 MaxTextFileBytes = 32767 * 256;

// Replaces the file with text followed by CR LF.
void WriteTextFile(const QString& path, const QString& text);

// GetField for every index in one pass. The loaders ask for each line of a
// text and then for the key and value of each line; with GetField alone that
// rescans the text from its start for every line.
class FieldList {
public:
    FieldList(const QString& text, const QString& separator);

    // Equal to GetField(text, separator, index) for every index.
    QString field(forms::Long index) const;
    // The number of fields as a 16-bit integer: with the line separator it
    // equals CountLines(text), overflow error included.
    forms::Int16 count() const;
    // The same number, never an error.
    qsizetype size() const { return qsizetype(fields_.size()); }

private:
    struct Span {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    QString text_;
    std::vector<Span> fields_;
};

// The lines of a text as GetField with the line separator gives them.
FieldList SplitLines(const QString& text);

// The key and value of a line: GetField(line, "=", 1) and
// GetField(line, "=", 2). A line without "=" is no setting at all, even
// when it reads like a key; assigned tells it from one with an empty value.
struct KeyValue {
    QString key;
    QString value;
    bool assigned = false;
};
KeyValue SplitKeyValue(const QString& line);
