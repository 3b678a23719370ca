// The 16-bit integer and the conversions that the key boxes and the
// settings file share.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/forms/types.h"

using forms::CInt;
using forms::Int16;
using forms::RuntimeError;

// Pins down the number rules of the runtime: 16-bit arithmetic that throws when a result leaves
// -32768 to 32767, conversion of text and reals to that type with halves rounded to even, numbers
// written as text, and colours packed from three components. Failures surface as RuntimeError,
// whose Number tells a range error from text that is no number.
TEST(Int16Test, ArithmeticThrowsOnOverflowInsteadOfWrapping) {
    Int16 max = 32767, min = -32768;
    // Evaluated left to right, through 32766 and back to the limit, so reaching 32767 exactly is
    // no overflow.
    EXPECT_EQ(int(max - 1 + 1), 32767);
    EXPECT_THROW(max + 1, RuntimeError);
    EXPECT_THROW(min - 1, RuntimeError);
    // 200 * 200 is 40000: both operands fit, the product does not.
    EXPECT_THROW(Int16(200) * Int16(200), RuntimeError);
    // The range has no positive counterpart for -32768, as 32768 is one too many.
    EXPECT_THROW(-min, RuntimeError);
    EXPECT_THROW(Int16(40000), RuntimeError);
    // Caught by hand, since EXPECT_THROW checks only the type and the number matters here too; max
    // is then read again to see that += checks before it stores.
    try {
        max += 1;
        FAIL() << "no overflow";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), forms::ErrOverflow);
    }
    EXPECT_EQ(int(max), 32767) << "a failed addition leaves the value";
    EXPECT_EQ(Int16(7) * 0.5, 3.5) << "mixed with a real number the result is real";
}

// Rounding comes before the range check: "32767.4" becomes 32767 and fits, while "32767.5" is a
// tie that goes to the even 32768 and fails. Blanks and tabs around a number are accepted, but
// blanks inside it are not.
TEST(ConversionTest, TextToIntegerTable) {
    struct {
        const char* text;
        int value;  // ignored when fails
        bool fails;
    } cases[] = {
        {"0", 0, false},
        {"5", 5, false},
        {" 5", 5, false},
        {"5 ", 5, false},
        {"\t12\t", 12, false},
        {"+7", 7, false},
        {"-7", -7, false},
        {"1.5", 2, false},
        {"2.5", 2, false},
        {"3.5", 4, false},
        {"-2.5", -2, false},
        {".5", 0, false},
        {"1.", 1, false},
        {"1e2", 100, false},
        {"32767", 32767, false},
        {"-32768", -32768, false},
        {"32767.4", 32767, false},
        {"32767.5", 0, true},
        {"32768", 0, true},
        {"-32769", 0, true},
        {"", 0, true},
        {" ", 0, true},
        {"-", 0, true},
        {".", 0, true},
        {"abc", 0, true},
        {"1a", 0, true},
        {"1 2", 0, true},
        {"e5", 0, true},
        {"1e", 0, true},
        {"0x10", 0, true},
        {"１", 0, true},
        {"nan", 0, true},
        {"inf", 0, true},
        {"1e999", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Decoded as UTF-8 because one row holds a full-width digit, which must be refused though
        // it is a digit to Unicode.
        const QString text = QString::fromUtf8(c.text);
        if (c.fails) {
            // Either kind of failure passes here; the next test tells the two numbers apart.
            EXPECT_THROW(CInt(text), RuntimeError);
        } else {
            EXPECT_EQ(int(CInt(text)), c.value);
        }
    }
}

TEST(ConversionTest, NonNumericTextIsATypeMismatchAndRangeIsAnOverflow) {
    try {
        CInt(QStringLiteral("abc"));
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), forms::ErrTypeMismatch);
    }
    try {
        CInt(QStringLiteral("40000"));
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), forms::ErrOverflow);
    }
}

TEST(ConversionTest, RealToIntegerRoundsHalvesToEven) {
    struct {
        double in;
        int out;
    } cases[] = {{150.5, 150}, {151.5, 152}, {-0.5, 0}, {-1.5, -2}, {0.49999, 0}, {32767.49, 32767}};
    for (const auto& c : cases) EXPECT_EQ(int(CInt(c.in)), c.out) << c.in;
    EXPECT_THROW(CInt(32767.5), RuntimeError);
    // NaN compares false with both limits, so a check that only asks whether a value is too small
    // or too large would let it through.
    EXPECT_THROW(CInt(std::numeric_limits<double>::quiet_NaN()), RuntimeError);
    EXPECT_THROW(CInt(HUGE_VAL), RuntimeError);
}

TEST(ConversionTest, NumbersToTextHaveNoLeadingBlank) {
    EXPECT_EQ(forms::CStr(4800.0), QStringLiteral("4800"));
    EXPECT_EQ(forms::CStr(-15.0), QStringLiteral("-15"));
    EXPECT_EQ(forms::CStr(Int16(5)), QStringLiteral("5"));
    EXPECT_EQ(forms::CStr(1.25), QStringLiteral("1.25"));
}

TEST(ColourTest, RgbClampsEachComponent) {
    // Red sits in the lowest byte and blue in the highest, the reverse of the usual web notation.
    EXPECT_EQ(forms::RGB(255, 0, 0), 0x0000FF);
    EXPECT_EQ(forms::RGB(0, 0, 255), 0xFF0000);
    EXPECT_EQ(forms::RGB(256, 256, 256), 0xFFFFFF);
    // Clamped to 0, 128 and 255, which gives blue FF, green 80, red 00.
    EXPECT_EQ(forms::RGB(-5, 128, 300), 0xFF8000);
}
