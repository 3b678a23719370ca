/*
 * Turns text and floating values into the checked 16-bit integers of the forms code and back, and
 * builds the error that a failed step throws. Text passes through one hand-written grammar check
 * before Qt converts it, then through rounding and a range check if an integer is wanted. Int16
 * arithmetic is worked out in a wider type and narrowed only after its range is tested, so a
 * result that doesn't fit throws instead of wrapping. Failures leave through Raise, which fills in
 * the standard text when the caller gives none.
 */
#include "app/forms/types.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace forms {

RuntimeError::RuntimeError(int number, QString description) : number_(number), description_(std::move(description)) {
    // Built here once, so that what() can hand out a pointer without allocating; the pointer lasts
    // as long as the error object. It reads description_ because the parameter has already been
    // moved from.
    what_ = QStringLiteral("runtime error %1: %2").arg(number_).arg(description_).toUtf8();
}

QString ErrorText(ErrorNumber number) {
    switch (number) {
        case ErrInvalidCall:
            return QStringLiteral("Invalid procedure call or argument");
        case ErrOverflow:
            return QStringLiteral("Overflow");
        case ErrDivisionByZero:
            return QStringLiteral("Division by zero");
        case ErrTypeMismatch:
            return QStringLiteral("Type mismatch");
        case ErrFileNotFound:
            return QStringLiteral("File not found");
        case ErrBadFileMode:
            return QStringLiteral("Bad file mode");
        case ErrFileAlreadyOpen:
            return QStringLiteral("File already open");
        case ErrDiskFull:
            return QStringLiteral("Disk full");
        case ErrInputPastEnd:
            return QStringLiteral("Input past end of file");
        case ErrPermissionDenied:
            return QStringLiteral("Permission denied");
        case ErrPathAccess:
            return QStringLiteral("Path/File access error");
        case ErrPathNotFound:
            return QStringLiteral("Path not found");
        case ErrNoSuchArrayElement:
            return QStringLiteral("Control array element does not exist");
        case ErrAlreadyLoaded:
            return QStringLiteral("Object already loaded");
        case ErrInvalidProperty:
            return QStringLiteral("Invalid property value");
        case ErrMinimizedOrMaximized:
            return QStringLiteral("A form can't be moved or sized while minimized or maximized");
        case ErrInvalidPicture:
            return QStringLiteral("Invalid picture");
        case ErrClipboard:
            return QStringLiteral("Can't open Clipboard");
    }
    return QStringLiteral("Error %1").arg(int(number));
}

void Raise(ErrorNumber number, const QString& description) {
    throw RuntimeError(number, description.isEmpty() ? ErrorText(number) : description);
}

namespace {

// The operands are 16-bit, so even the largest product, -32768 * -32768 = 1073741824, fits a long
// and the test sees the true value.
Int16 checked(long value) {
    if (value < -32768 || value > 32767) Raise(ErrOverflow);
    return Int16(int(value));
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// The grammar of a number in text, after blanks are stripped:
//   [+|-] digits [. digits] [(e|E) [+|-] digits]   or   [+|-] . digits [...]
// At least one digit before the exponent. Anything else is not a number.
bool parseNumber(const QString& text, double& out) {
    int begin = 0;
    int end = int(text.size());
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    if (begin == end) return false;
    int i = begin;
    if (text[i] == u'+' || text[i] == u'-') ++i;
    int digits = 0;
    while (i < end && text[i].isDigit() && text[i].unicode() < 128) ++i, ++digits;
    if (i < end && text[i] == u'.') {
        ++i;
        while (i < end && text[i].unicode() < 128 && text[i].isDigit()) ++i, ++digits;
    }
    // Digits on both sides of the point count together: "5." and ".5" pass, while "." or a lone
    // sign fails.
    if (digits == 0) return false;
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < end && (text[i] == u'+' || text[i] == u'-')) ++i;
        int expDigits = 0;
        while (i < end && text[i].unicode() < 128 && text[i].isDigit()) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    // Whatever the grammar left over makes the text no number, such as the second part of "1 2".
    if (i != end) return false;
    bool ok = false;
    out = text.mid(begin, end - begin).toDouble(&ok);  // C locale: '.' is the point
    // A number too large for a double, such as 1e999, is refused here, so CDbl reports it as a
    // type mismatch and not as an overflow.
    return ok && std::isfinite(out);
}

double nearestEven(double value) {
    // std::nearbyint follows the rounding mode; the default is to nearest,
    // ties to even, the one rounding of every conversion of the program, so
    // that a half never drifts the same way twice.
    return std::nearbyint(value);
}

}  // namespace

// Mixed arithmetic with an int converts that operand here first, so Int16(-10000) + 40000 throws
// although the sum would fit.
Int16::Int16(int value) {
    if (value < -32768 || value > 32767) Raise(ErrOverflow);
    v_ = std::int16_t(value);
}

Int16 operator+(Int16 a, Int16 b) { return checked(long(a.v_) + long(b.v_)); }
Int16 operator-(Int16 a, Int16 b) { return checked(long(a.v_) - long(b.v_)); }
Int16 operator*(Int16 a, Int16 b) { return checked(long(a.v_) * long(b.v_)); }
// The assignment comes after the check, so an overflow leaves the left operand as it was.
Int16& Int16::operator+=(Int16 o) { return *this = *this + o; }
Int16& Int16::operator-=(Int16 o) { return *this = *this - o; }
Int16& Int16::operator*=(Int16 o) { return *this = *this * o; }
Int16 Int16::operator-() const { return checked(-long(v_)); }

Int16 IntDiv(Int16 a, Int16 b) {
    if (int(b) == 0) Raise(ErrDivisionByZero);
    // The quotient needs the check for one case: -32768 by -1 is 32768.
    return checked(long(int(a) / int(b)));
}

Int16 CInt(double value) {
    // NaN compares false with both limits below and would otherwise reach the cast to int.
    if (!std::isfinite(value)) Raise(ErrOverflow);
    double r = nearestEven(value);
    // Tested after rounding: 32767.4 becomes 32767 and passes, 32767.5 becomes 32768 and throws,
    // -32768.5 goes to the even -32768 and passes.
    if (r < -32768.0 || r > 32767.0) Raise(ErrOverflow);
    return Int16(int(r));
}

Int16 CInt(const QString& text) { return CInt(CDbl(text)); }

double CDbl(const QString& text) {
    double v = 0;
    if (!parseNumber(text, v)) Raise(ErrTypeMismatch);
    return v;
}

QString CStr(double value) {
    // The limit keeps the cast within long long. 1234567890 prints in full here, where seven
    // significant digits would give 1.234568e+09.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<long long>(value));
    return QString::number(value, 'g', 7);
}

Long RGB(int red, int green, int blue) {
    auto clamp = [](int c) { return std::clamp(c, 0, 255); };
    // Red takes the lowest byte: 255, 128, 0 gives 255 + 256 * 128 = 33023.
    return Long(clamp(red) + 256 * clamp(green) + 65536 * clamp(blue));
}

QString Chr(int code) { return QString(QChar(char16_t(code))); }
QString LCase(const QString& text) { return text.toLower(); }

}  // namespace forms
