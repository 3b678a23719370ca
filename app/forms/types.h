// The numbers, colours and the one error type that the windows' code is
// written in. Everything here is plain C++ plus QString.
#pragma once

#include <QString>

#include <compare>
#include <concepts>
#include <cstdint>
#include <exception>

#include "app/forms/units.h"

namespace forms {

using Single = float;
using Long = std::int32_t;  // colours are 0x00BBGGRR held in a signed 32-bit value

// Error numbers the program can meet. Each kind of failure keeps one fixed
// number that is never reused, so that a number a guard or a test looks for
// always names the same failure.
enum ErrorNumber : int {
    ErrInvalidCall = 5,  // invalid procedure call or argument
    ErrOverflow = 6,
    ErrDivisionByZero = 11,
    ErrTypeMismatch = 13,
    ErrFileNotFound = 53,
    ErrBadFileMode = 54,
    ErrFileAlreadyOpen = 55,
    ErrDiskFull = 61,
    ErrInputPastEnd = 62,
    ErrPermissionDenied = 70,
    ErrPathAccess = 75,
    ErrPathNotFound = 76,
    ErrNoSuchArrayElement = 340,  // control array element does not exist
    ErrAlreadyLoaded = 360,       // object already loaded (a control array's element)
    ErrInvalidProperty = 380,
    ErrMinimizedOrMaximized = 384,  // a window can't be moved or sized while minimised or maximised
    ErrInvalidPicture = 481,
    ErrClipboard = 521,  // can't open clipboard
};

// The runtime's one error type. Every failing conversion, overflow, refused
// property or failed file operation throws it; a procedure's guard catches it.
class RuntimeError : public std::exception {
public:
    explicit RuntimeError(int number, QString description = {});
    int Number() const noexcept { return number_; }
    const QString& Description() const noexcept { return description_; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    int number_;
    QString description_;
    QByteArray what_;
};

// What each error says of itself, for whoever reads an error that no guard
// took; a description given to Raise says more where it is known.
QString ErrorText(ErrorNumber number);

// By name only: a bare number does not build. Without a description the
// error's own text is its description.
[[noreturn]] void Raise(ErrorNumber number, const QString& description = {});

// A signed 16-bit integer whose + - * throw an overflow error instead of
// wrapping. It converts to int freely, so it mixes with plain arithmetic;
// mixed with a floating value the result is that floating type.
class Int16 {
public:
    constexpr Int16() = default;
    // Implicit both ways, so that the windows' arithmetic reads as plain
    // arithmetic; the way in is checked and throws an overflow.
    Int16(int value);
    constexpr operator int() const { return v_; }
    constexpr std::int16_t raw() const { return v_; }

    Int16& operator+=(Int16 o);
    Int16& operator-=(Int16 o);
    Int16& operator*=(Int16 o);
    Int16 operator-() const;

    friend Int16 operator+(Int16 a, Int16 b);
    friend Int16 operator-(Int16 a, Int16 b);
    friend Int16 operator*(Int16 a, Int16 b);
    friend Int16 operator+(Int16 a, int b) { return a + Int16(b); }
    friend Int16 operator+(int a, Int16 b) { return Int16(a) + b; }
    friend Int16 operator-(Int16 a, int b) { return a - Int16(b); }
    friend Int16 operator-(int a, Int16 b) { return Int16(a) - b; }
    friend Int16 operator*(Int16 a, int b) { return a * Int16(b); }
    friend Int16 operator*(int a, Int16 b) { return Int16(a) * b; }

    template <std::floating_point F>
    friend F operator+(Int16 a, F b) {
        return F(a.v_) + b;
    }
    template <std::floating_point F>
    friend F operator+(F a, Int16 b) {
        return a + F(b.v_);
    }
    template <std::floating_point F>
    friend F operator-(Int16 a, F b) {
        return F(a.v_) - b;
    }
    template <std::floating_point F>
    friend F operator-(F a, Int16 b) {
        return a - F(b.v_);
    }
    template <std::floating_point F>
    friend F operator*(Int16 a, F b) {
        return F(a.v_) * b;
    }
    template <std::floating_point F>
    friend F operator*(F a, Int16 b) {
        return a * F(b.v_);
    }
    template <std::floating_point F>
    friend F operator/(Int16 a, F b) {
        return F(a.v_) / b;
    }
    template <std::floating_point F>
    friend F operator/(F a, Int16 b) {
        return a / F(b.v_);
    }

    friend constexpr bool operator==(Int16 a, Int16 b) { return a.v_ == b.v_; }
    friend constexpr bool operator==(Int16 a, int b) { return a.v_ == b; }
    friend constexpr std::strong_ordering operator<=>(Int16 a, Int16 b) { return a.v_ <=> b.v_; }
    friend constexpr std::strong_ordering operator<=>(Int16 a, int b) { return int(a.v_) <=> b; }

private:
    std::int16_t v_ = 0;
};

// Integer division, truncating toward zero (-7 by 2 is -3); a zero divisor
// is a runtime error, not a crash.
Int16 IntDiv(Int16 a, Int16 b);

// Nearest integer, halves to the even neighbour; outside -32768..32767 it is
// an overflow error, a NaN or infinity too.
Int16 CInt(double value);
// Text to integer: blanks around the number are tolerated, then an optional
// sign, digits with an optional fraction and exponent. Empty or non-numeric
// text is a type mismatch; the value is then rounded as above.
Int16 CInt(const QString& text);
// Text to a real number by the same grammar (type mismatch when it is none).
double CDbl(const QString& text);

// A number as text with no leading blank: whole values as plain digits with
// a minus sign when negative, others with up to 7 significant digits.
QString CStr(double value);
inline QString CStr(int value) { return QString::number(value); }
inline QString CStr(Int16 value) { return QString::number(int(value)); }

// Colour from components, each clamped to 0..255 first.
Long RGB(int red, int green, int blue);

// Characters and small text helpers the windows' code is written with.
QString Chr(int code);
QString LCase(const QString& text);

}  // namespace forms
