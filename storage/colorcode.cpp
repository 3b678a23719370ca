#include "storage/colorcode.h"

namespace {

// One hexadecimal digit as a 16-bit integer. Only the ASCII digits count:
// a full-width "Ｆ" is as wrong as a blank.
forms::Int16 hexDigit(const QString& code, qsizetype position) {
    if (position < 0 || position >= code.size())
        forms::Raise(forms::ErrTypeMismatch, QStringLiteral("Type mismatch: colour code too short"));
    const char16_t c = code[position].unicode();
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    forms::Raise(forms::ErrTypeMismatch, QStringLiteral("Type mismatch: not a hexadecimal digit"));
}

}  // namespace

forms::Long ParseColorCode(const QString& code) {
    // Last character first: of a code wrong in two places, the fault
    // reported is the one at its end.
    const forms::Int16 blue = hexDigit(code, code.size() - 1);
    const forms::Int16 green = hexDigit(code, 1);
    const forms::Int16 red = hexDigit(code, 0);
    return forms::RGB(red * 16, green * 16, blue * 16);
}
