/*
 * Checks how a short code of hex digits becomes a colour and which codes are refused. Tables of
 * good and failing codes each feed a parameterised test, and a loop tries every digit in every
 * place. A digit counts sixteenfold and red fills the low byte: in F80 the F gives red 0xF0, the 8
 * green 0x80 and the 0 no blue, together 0x0080F0.
 */
#include "storage/colorcode.h"

#include <gtest/gtest.h>

#include <ostream>

#include "app/forms/types.h"

namespace {

struct GoodCode {
    const char16_t* code;
    forms::Long colour;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in GoodCode's namespace; a
// failing case then shows its code as text.
void PrintTo(const GoodCode& c, std::ostream* os) {
    *os << '"' << QString::fromUtf16(c.code).toStdString() << "\" is 0x" << std::hex << c.colour;
}

class ColorCodeReads : public ::testing::TestWithParam<GoodCode> {};

TEST_P(ColorCodeReads, GivesTheColour) {
    const GoodCode& c = GetParam();
    const QString code = QString::fromUtf16(c.code);
    EXPECT_EQ(ParseColorCode(code), c.colour);
}

INSTANTIATE_TEST_SUITE_P(Codes, ColorCodeReads,
                         ::testing::Values(GoodCode{u"F80", 0x0080F0}, GoodCode{u"f80", 0x0080F0},
                                           GoodCode{u"FFF", 0xF0F0F0}, GoodCode{u"000", 0x000000},
                                           GoodCode{u"F00", 0x0000F0}, GoodCode{u"0F0", 0x00F000},
                                           GoodCode{u"00F", 0xF00000}, GoodCode{u"123", 0x302010},
                                           GoodCode{u"9aF", 0xF0A090},
                                           // Two characters: the second gives green and blue.
                                           GoodCode{u"AB", 0xB0B0A0},
                                           // Longer: only the first, the second and the last count.
                                           GoodCode{u"12zz3", 0x302010}, GoodCode{u"12 =4", 0x402010}));

TEST(ParseColorCode, EveryDigitInEveryPlace) {
    const QString digits = QStringLiteral("0123456789ABCDEFabcdef");
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const QChar d = digits[i];
        // Lower-case letters start at index 16 and are moved back by 6 onto the capitals: "A" at
        // 10 and "a" at 16 both give 160.
        const int component = 16 * (i < 16 ? int(i) : int(i) - 6);
        const QString zero = QStringLiteral("0");
        EXPECT_EQ(ParseColorCode(d + zero + zero), forms::RGB(component, 0, 0)) << d.toLatin1();
        EXPECT_EQ(ParseColorCode(zero + d + zero), forms::RGB(0, component, 0)) << d.toLatin1();
        EXPECT_EQ(ParseColorCode(zero + zero + d), forms::RGB(0, 0, component)) << d.toLatin1();
    }
}

class ColorCodeFails : public ::testing::TestWithParam<const char16_t*> {};

TEST_P(ColorCodeFails, WithATypeMismatch) {
    const QString code = QString::fromUtf16(GetParam());
    try {
        const forms::Long colour = ParseColorCode(code);
        // Reached only when nothing was thrown, so a code that is wrongly accepted fails the test
        // and shows its colour.
        ADD_FAILURE() << code.toStdString() << " read as " << colour;
    } catch (const forms::RuntimeError& e) {
        EXPECT_EQ(e.Number(), forms::ErrTypeMismatch) << code.toStdString();
    }
}

// A character that is read must be a hex digit: "F80 " fails because its last one is a space,
// while "12 =4" above passes because its space is skipped.
INSTANTIATE_TEST_SUITE_P(Codes, ColorCodeFails,
                         ::testing::Values(u"", u"F", u" ", u" 80", u"F 0", u"F8 ", u"F80 ", u"G80", u"FG0", u"F8G",
                                           u"0x0", u"-80", u"+12", u"&H0",
                                           // Full-width digits look like hex digits but are not.
                                           u"\uFF26\uFF26\uFF26", u"F\uFF18\u0030"));

}  // namespace
