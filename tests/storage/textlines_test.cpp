/*
 * Checks the text helpers for settings and design files in two halves, first in memory and then on
 * disk. Tables of hand-worked cases pin down GetField and CountLines, and these two then serve as
 * the yardstick for FieldList, SplitLines and SplitKeyValue on generated texts. The file half runs
 * ReadTextFile and WriteTextFile on real files in a temporary folder, with faults armed through
 * forms::testing::fileFaults(). That fault state is shared between tests, so the fixture clears it
 * before and after each one. Failures are compared as error numbers, which errorOf takes from the
 * call it runs.
 */
#include "storage/textlines.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>

#include "app/forms/textfile.h"
#include "app/forms/types.h"
#include "tests/support/errors.h"
#include "tests/support/real_faults.h"
#include "tests/support/temp_dir.h"

namespace {

// A text given unit by unit: lone surrogates included, which no literal holds.
QString units(std::initializer_list<char16_t> list) {
    QString s;
    for (const char16_t u : list) s.append(QChar(u));
    return s;
}

const QString CrLf = QStringLiteral("\r\n");

using testsupport::errorOf;

// Zero times gives an empty text.
QString repeated(const QString& piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Line ends spelt out, so that a case reads in a test name and a message.
std::string visible(const char* text) {
    std::string out;
    for (const char* c = text; *c; ++c) {
        if (*c == '\r')
            out += "\\r";
        else if (*c == '\n')
            out += "\\n";
        else
            out += *c;
    }
    // The quotes make an empty text show as "" in a message instead of as nothing.
    return '"' + out + '"';
}

// The index counts from 1, and an index without a field expects an empty text, not an error. For
// "a=b" on "=", 1 is "a", 2 is "b", and 0, -1 and 3 are empty.
struct FieldCase {
    const char* text;
    const char* separator;
    forms::Long index;
    const char* expected;
};
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the same namespace
// as FieldCase.
void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << visible(c.text) << " on " << visible(c.separator) << " #" << c.index << " is " << visible(c.expected);
}

class GetFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(GetFieldTest, PicksTheField) {
    const FieldCase& c = GetParam();
    EXPECT_EQ(GetField(QString::fromLatin1(c.text), QString::fromLatin1(c.separator), c.index),
              QString::fromLatin1(c.expected));
}

// The two ends of the index type catch index arithmetic that would wrap around, such as
// subtracting 1 from the smallest value.
constexpr forms::Long MinLong = std::numeric_limits<forms::Long>::min();
constexpr forms::Long MaxLong = std::numeric_limits<forms::Long>::max();

// A field runs from the end of one match to the start of the next, and is empty where that start
// lies before its own. In "a===b" on "==" the matches begin at 1 and 2: field 1 is "a", field 2
// would run from 3 back to 2 and so is empty, field 3 begins at 4 and is "b". In "a====b" a third
// match at 3 moves "b" to field 4.
INSTANTIATE_TEST_SUITE_P(Fields, GetFieldTest,
                         ::testing::Values(
                             // An empty text has only empty fields.
                             FieldCase{"", "\r\n", 1, ""}, FieldCase{"", "\r\n", 2, ""}, FieldCase{"", "=", 0, ""},
                             // No separator: the whole text, then nothing.
                             FieldCase{"abc", "=", 1, "abc"}, FieldCase{"abc", "=", 2, ""},
                             // A separator at the start and at the end.
                             FieldCase{"=b", "=", 1, ""}, FieldCase{"=b", "=", 2, "b"}, FieldCase{"a=", "=", 1, "a"},
                             FieldCase{"a=", "=", 2, ""},
                             // Two in a row leave an empty field between them.
                             FieldCase{"a==b", "=", 2, ""}, FieldCase{"a==b", "=", 3, "b"},
                             // Indexes outside the fields.
                             FieldCase{"a=b", "=", 0, ""}, FieldCase{"a=b", "=", -1, ""}, FieldCase{"a=b", "=", 3, ""},
                             FieldCase{"a=b", "=", MinLong, ""}, FieldCase{"a=b", "=", MaxLong, ""},
                             // Key and value: the value stops at a second equals sign.
                             FieldCase{"a=b=c", "=", 1, "a"}, FieldCase{"a=b=c", "=", 2, "b"},
                             FieldCase{"a=b=c", "=", 3, "c"},
                             // Lines.
                             FieldCase{"x\r\ny", "\r\n", 1, "x"}, FieldCase{"x\r\ny", "\r\n", 2, "y"},
                             FieldCase{"\r\n", "\r\n", 1, ""}, FieldCase{"\r\n", "\r\n", 2, ""},
                             FieldCase{"a\r\r\nb", "\r\n", 1, "a\r"}, FieldCase{"a\r\r\nb", "\r\n", 2, "b"},
                             FieldCase{"a\rb\nc", "\r\n", 1, "a\rb\nc"}, FieldCase{"a\n\rb", "\r\n", 2, ""},
                             // Exact comparison: case counts.
                             FieldCase{"aXb", "x", 1, "aXb"}, FieldCase{"key=Value", "value", 1, "key=Value"},
                             // The scan moves on by one character after a match, so the matches
                             // of a separator that overlaps itself overlap too.
                             FieldCase{"aaa", "aa", 1, ""}, FieldCase{"aaa", "aa", 2, ""},
                             FieldCase{"aaa", "aa", 3, ""}, FieldCase{"a===b", "==", 1, "a"},
                             FieldCase{"a===b", "==", 2, ""}, FieldCase{"a===b", "==", 3, "b"},
                             FieldCase{"a====b", "==", 3, ""}, FieldCase{"a====b", "==", 4, "b"}));

struct CountCase {
    const char* text;
    int lines;
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << visible(c.text) << " has " << c.lines; }

class CountLinesTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountLinesTest, CountsCrLfPairsPlusOne) {
    const CountCase& c = GetParam();
    EXPECT_EQ(int(CountLines(QString::fromLatin1(c.text))), c.lines);
}

// Only a CR directly followed by an LF counts. In "\r\n\n\r\r\n" the pairs begin at 0 and 4, while
// the LF and CR between them add nothing, so the result is 2 + 1 = 3.
INSTANTIATE_TEST_SUITE_P(Lines, CountLinesTest,
                         ::testing::Values(CountCase{"", 1}, CountCase{"x", 1}, CountCase{"x\r\ny", 2},
                                           // A final CR LF counts the empty line after it.
                                           CountCase{"x\r\n", 2}, CountCase{"\r\n\r\n", 3}, CountCase{"\r\r\n", 2},
                                           CountCase{"\n\r", 1}, CountCase{"a\rb\nc", 1},
                                           CountCase{"\r\n\n\r\r\n", 3}));

TEST(CountLines, OverflowsPastThe16BitRange) {
    // 32766 pairs make 32767 lines, the largest signed 16-bit number. One pair more would make
    // 32768, which has to fail instead of turning negative.
    EXPECT_EQ(int(CountLines(repeated(CrLf, 32766))), 32767);
    EXPECT_EQ(errorOf([] { CountLines(repeated(CrLf, 32767)); }), forms::ErrOverflow);
    EXPECT_EQ(errorOf([] { CountLines(repeated(QStringLiteral("a\r\n"), 40000)); }), forms::ErrOverflow);
}

// --- The one-pass split must give what GetField and CountLines give. -------

// Texts made of few characters, line ends and equals signs over-represented,
// so that every arrangement of CR, LF and "=" turns up.
class TextMaker {
public:
    // Callers pass a fixed seed, so a failing text turns up again on the next run with the same
    // standard library.
    explicit TextMaker(std::uint32_t seed) : random_(seed) {}
    // The length is drawn from 0 to maxLength, both included, so empty texts occur too. A
    // character listed twice in the alphabet is picked twice as often. The alphabet must not be
    // empty, since the upper bound of the pick would then be -1.
    QString make(const QString& alphabet, int maxLength) {
        std::uniform_int_distribution<int> length(0, maxLength);
        std::uniform_int_distribution<int> pick(0, int(alphabet.size()) - 1);
        QString text;
        for (int n = length(random_); n > 0; --n) text += alphabet[pick(random_)];
        return text;
    }

private:
    std::mt19937 random_;
};

// Compares every field, a few indexes beyond both ends included.
void expectSameFields(const QString& text, const QString& separator) {
    // A failed ASSERT_EQ in here returns from this helper only. The caller's loop goes on with its
    // next text.
    const FieldList fields(text, separator);
    const auto n = forms::Long(fields.size());
    // With one field the indexes run from -1 to 3, so the list is also asked for fields before its
    // first and after its last.
    for (forms::Long i = -1; i <= n + 2; ++i)
        ASSERT_EQ(fields.field(i), GetField(text, separator, i))
            << "separator " << separator.toStdString() << " text " << text.toStdString() << " index " << i;
}

TEST(FieldList, EqualsGetFieldOnGeneratedLineTexts) {
    TextMaker maker(20240611);
    // The first alphabet gives nothing but line ends, the second adds keys and values, and the
    // third doubles the CR so that stray ones before a CR LF are common.
    const QString alphabets[] = {QStringLiteral("\r\n"), QStringLiteral("\r\n=a"), QStringLiteral("\r\r\n=ab ")};
    for (const QString& alphabet : alphabets) {
        for (int round = 0; round < 4000; ++round) {
            const QString text = maker.make(alphabet, 24);
            const FieldList lines = SplitLines(text);
            // 24 characters hold at most 12 pairs, so neither count comes near its overflow here.
            ASSERT_EQ(int(lines.count()), int(CountLines(text))) << text.toStdString();
            for (forms::Long i = -1; i <= lines.count() + 2; ++i) {
                const QString line = lines.field(i);
                ASSERT_EQ(line, GetField(text, CrLf, i)) << text.toStdString() << " index " << i;
                // Each line is split again as a key and a value. As with GetField, the value stops
                // at a second equals sign: "a=b=c" gives "a" and "b".
                const KeyValue kv = SplitKeyValue(line);
                ASSERT_EQ(kv.key, GetField(line, QStringLiteral("="), 1)) << line.toStdString();
                ASSERT_EQ(kv.value, GetField(line, QStringLiteral("="), 2)) << line.toStdString();
                // The flag tells "a=" from "a", which have the same key and the same empty value.
                ASSERT_EQ(kv.assigned, line.contains(u'=')) << line.toStdString();
            }
        }
    }
}

TEST(FieldList, EqualsGetFieldForSeparatorsThatOverlapThemselves) {
    TextMaker maker(7);
    // Self-overlap needs a separator whose end repeats its beginning: "aba" matches "ababa" at 0
    // and at 2. The single characters cannot overlap and stand for the plain case.
    const QString separators[] = {QStringLiteral("=="), QStringLiteral("aa"),       QStringLiteral("aba"),
                                  QStringLiteral("\r"), QStringLiteral("\r\n\r\n"), QStringLiteral("=")};
    for (const QString& separator : separators)
        for (int round = 0; round < 3000; ++round)
            expectSameFields(maker.make(QStringLiteral("ab=\r\n"), 20), separator);
}

// No expected fields are spelt out for an empty separator. The test asks only that both ways
// agree, whatever GetField gives.
TEST(FieldList, EqualsGetFieldForAnEmptySeparator) {
    for (const char* text : {"", "a", "ab=c"}) expectSameFields(QString::fromLatin1(text), QString());
}

TEST(FieldList, CountOverflowsWhereCountLinesDoes) {
    const FieldList fits = SplitLines(repeated(CrLf, 32766));
    EXPECT_EQ(int(fits.count()), 32767);
    // 32767 line ends leave an empty piece after the last one, 32768 in all. size() can report
    // that number, while count() must fail on it just as CountLines does.
    const QString tooMany = repeated(QStringLiteral("k=v\r\n"), 32767);
    const FieldList lines = SplitLines(tooMany);
    EXPECT_EQ(lines.size(), 32768);  // splitting itself does not fail
    EXPECT_EQ(errorOf([&] { lines.count(); }), forms::ErrOverflow);
    EXPECT_EQ(errorOf([&] { CountLines(tooMany); }), forms::ErrOverflow);
}

// The caller may change or drop its string after the split. A list that merely pointed at the
// caller's variable would cut its fields out of "changed".
TEST(FieldList, KeepsItsOwnCopyOfTheText) {
    QString text = QStringLiteral("a\r\nb");
    const FieldList lines = SplitLines(text);
    text = QStringLiteral("changed");
    EXPECT_EQ(lines.field(2), QStringLiteral("b"));
}

// --- Files ----------------------------------------------------------------

class TextFileHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        forms::testing::resetFileFaults();
    }
    // Runs after a failed assertion too, so a fault that was armed but not used up cannot strike
    // in the next test.
    void TearDown() override { forms::testing::resetFileFaults(); }
    testsupport::TempDir dir;
};

struct ReadCase {
    QByteArray onDisk;
    QString text;
};

TEST_F(TextFileHelpers, ReadJoinsTheLinesWithCrLf) {
    const ReadCase cases[] = {
        {"x\r\ny", QStringLiteral("x\r\ny")},
        {"x\r\ny\r\n", QStringLiteral("x\r\ny")},  // a final line end or none: the same text
        {"x\r\n\r\n", QStringLiteral("x\r\n")},    // a final empty line shows as a final CR LF
        {"x", QStringLiteral("x")},
        {"\r\n", QString()},  // one empty line is an empty text, not a failure
        {"x\ny\n", QStringLiteral("x\r\ny")},
        {"x\ry", QStringLiteral("x\r\ny")},
        {"a\r\r\nb", QStringLiteral("a\r\n\r\nb")},  // a lone CR, then CR LF
        {"a\n\rb", QStringLiteral("a\r\n\r\nb")},    // LF then CR are two line ends
        {"\xEF\xBB\xBF[vireta design file]\r\n", QStringLiteral("[vireta design file]")},
        {"\xEF\xBE\x83\xEF\xBE\x9E\xEF\xBD\xBB\xEF\xBE\x9E\xE6\x9B\xB4", QStringLiteral(u"ﾃﾞｻﾞ更")},
    };
    // Each round writes over the same file, so a read also has to show nothing of the case before.
    for (const ReadCase& c : cases) {
        const QString path = dir.write(QStringLiteral("file.txt"), c.onDisk);
        EXPECT_EQ(ReadTextFile(path), c.text) << c.onDisk.toStdString();
    }
}

TEST_F(TextFileHelpers, BytesThatAreNotUtf8AreWrittenBackAsTheyWereRead) {
    const QString path = dir.write(QStringLiteral("broken.txt"), QByteArray("a\xff\xfe\r\nb\xc3"));
    const QString text = ReadTextFile(path);
    // A byte that is no valid UTF-8 is read as the lone surrogate 0xDC00 plus the byte, so 0xFF
    // becomes 0xDCFF. Valid UTF-8 never yields a lone surrogate, which lets the writer tell these
    // units apart and turn them back into bytes. The last byte counts as broken because it begins
    // a sequence that the file's end cuts off.
    EXPECT_EQ(text, units({u'a', 0xDCFF, 0xDCFE, u'\r', u'\n', u'b', 0xDCC3}));
    WriteTextFile(path, text);
    // The one difference from the original bytes is the final CR LF, which the writer adds to a
    // last line that had none.
    EXPECT_EQ(dir.read(QStringLiteral("broken.txt")), QByteArray("a\xff\xfe\r\nb\xc3\r\n"));
}

TEST_F(TextFileHelpers, ReadFailures) {
    // No bytes at all means no line to read, which is an error. A file holding a single line end
    // has one empty line and reads as an empty text.
    const QString empty = dir.write(QStringLiteral("empty.txt"), {});
    const QString markOnly = dir.write(QStringLiteral("mark.txt"), "\xEF\xBB\xBF");
    const QString folder = dir.mkdir(QStringLiteral("folder"));
    EXPECT_EQ(errorOf([&] { ReadTextFile(empty); }), forms::ErrInvalidCall);
    EXPECT_EQ(errorOf([&] { ReadTextFile(markOnly); }), forms::ErrInvalidCall);
    EXPECT_EQ(errorOf([&] { ReadTextFile(dir.filePath(QStringLiteral("missing.txt"))); }), forms::ErrFileNotFound);
    EXPECT_EQ(errorOf([&] { ReadTextFile(folder); }), forms::ErrPathAccess);
    EXPECT_EQ(errorOf([&] { ReadTextFile(QString()); }), forms::ErrFileNotFound);
}

TEST_F(TextFileHelpers, AFileLongerThanAnySettingsOrDesignFileIsRefused) {
    // The longest file that can still be read: as many lines as can be
    // counted, each as long as the limit allows. One byte more is refused.
    const QByteArray line = QByteArray(254, 'x') + "\r\n";
    // 256 bytes a line times 32767 lines is 8388352 bytes. The next assertion ties
    // MaxTextFileBytes to that product, so a change to the limit has to change this test as well.
    const QByteArray longest = line.repeated(32767);
    ASSERT_EQ(longest.size(), MaxTextFileBytes);
    const QString path = dir.write(QStringLiteral("longest.txt"), longest);
    const QString text = ReadTextFile(path);
    // Each character is one byte here, so the sizes can be compared directly. The text is 2
    // shorter because the final line end is dropped, and the 32766 pairs left still count as 32767
    // lines.
    EXPECT_EQ(text.size(), longest.size() - 2);
    EXPECT_EQ(CountLines(text), 32767);
    dir.write(QStringLiteral("longest.txt"), longest + "x");
    EXPECT_EQ(errorOf([&] { ReadTextFile(path); }), forms::ErrOverflow);
}

TEST_F(TextFileHelpers, AHugeFileIsRefusedWithoutBeingReadWhole) {
    // 4 GiB of nothing on the disk, one line without end: read whole, it
    // would take 12 GiB of memory. The child may take 1 GiB more than it
    // has; reading stops long before.
    const QString path = dir.write(QStringLiteral("huge.txt"), "[vireta settings file]\r\n");
    // The cast comes before the shift because 4 << 30 does not fit in a 32-bit int. Growing the
    // file by resizing leaves a hole, so it takes up next to no disk space.
    ASSERT_TRUE(QFile::resize(path, qint64(4) << 30));
    // The memory limit holds for a whole process, so the read runs in a child. If it does run out
    // of memory, this test fails and the others still run.
    const testsupport::ChildEnd end = testsupport::RunInChild([&] {
        // 99 marks a limit that could not be set, and 0 below a read that raised no error. Both
        // differ from the expected number, so neither passes for a refusal.
        if (!testsupport::LimitMemoryGrowth(1ull << 30)) return 99;
        return errorOf([&] { ReadTextFile(path); }).value_or(0);
    });
    EXPECT_EQ(end.exitCode, forms::ErrOverflow) << "signal " << end.signal << (end.timedOut ? ", timed out" : "");
}

// Open descriptors of this process: every path through the helpers, the
// failing ones included, must give back what it opened.
int openDescriptors() {
    // Listing the folder opens a descriptor of its own, in the same way at each call. Only the
    // comparison of two results means something, not the number itself.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

TEST_F(TextFileHelpers, NoPathLeavesAFileOpen) {
    const QString empty = dir.write(QStringLiteral("empty.txt"), {});
    const QString good = dir.write(QStringLiteral("good.txt"), "x\r\n");
    // Counted after the test files are made, so that just the helpers' own calls lie between the
    // two counts.
    const int before = openDescriptors();
    EXPECT_EQ(errorOf([&] { ReadTextFile(empty); }), forms::ErrInvalidCall);
    EXPECT_EQ(ReadTextFile(good), QStringLiteral("x"));
    WriteTextFile(good, QStringLiteral("y"));
    forms::testing::fileFaults().write = forms::ErrDiskFull;
    EXPECT_EQ(errorOf([&] { WriteTextFile(good, QStringLiteral("z")); }), forms::ErrDiskFull);
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(TextFileHelpers, ReadFailsWhenTheOpenFails) {
    const QString path = dir.write(QStringLiteral("file.txt"), "x\r\n");
    forms::testing::fileFaults().openForRead = forms::ErrPermissionDenied;
    EXPECT_EQ(errorOf([&] { ReadTextFile(path); }), forms::ErrPermissionDenied);
    EXPECT_EQ(ReadTextFile(path), QStringLiteral("x"));  // the fault fires once
}

struct WriteCase {
    QString text;
    QByteArray onDisk;
};

// One CR LF is added whatever the text holds, even when it is empty. That matches the reader,
// which drops one final line end.
TEST_F(TextFileHelpers, WriteAddsCrLf) {
    const WriteCase cases[] = {
        {QStringLiteral("x"), "x\r\n"},
        {QString(), "\r\n"},
        {QStringLiteral("[vireta settings file]\r\nleft=0\r\ndesign="),
         "[vireta settings file]\r\nleft=0\r\ndesign=\r\n"},
        {QStringLiteral(u"設定"), "\xE8\xA8\xAD\xE5\xAE\x9A\r\n"},
    };
    for (const WriteCase& c : cases) {
        const QString path = dir.filePath(QStringLiteral("out.txt"));
        WriteTextFile(path, c.text);
        EXPECT_EQ(dir.read(QStringLiteral("out.txt")), c.onDisk) << c.text.toStdString();
    }
}

// Writing in place without cutting the file off would leave 997 of the old bytes behind the 3 new
// ones.
TEST_F(TextFileHelpers, WriteReplacesAllOfALongerFile) {
    const QString path = dir.write(QStringLiteral("out.txt"), QByteArray(1000, 'z'));
    WriteTextFile(path, QStringLiteral("x"));
    EXPECT_EQ(dir.read(QStringLiteral("out.txt")), QByteArray("x\r\n"));
    EXPECT_EQ(dir.entries(), QStringList{QStringLiteral("out.txt")});
}

// The text has no final line end because the writer adds one and the reader takes one away. The
// empty line in the middle and the second equals sign have to come through unchanged.
TEST_F(TextFileHelpers, WhatIsWrittenReadsBack) {
    const QString text = QStringLiteral(u"[vireta design file]\r\nbackcolor=000\r\n\r\ndrawcolor=F00=ﾃﾞｻﾞｲﾝ");
    const QString path = dir.filePath(QStringLiteral("design.txt"));
    WriteTextFile(path, text);
    EXPECT_EQ(ReadTextFile(path), text);
}

TEST_F(TextFileHelpers, WriteFailures) {
    const QString folder = dir.mkdir(QStringLiteral("folder"));
    EXPECT_EQ(errorOf([&] { WriteTextFile(folder, QStringLiteral("x")); }), forms::ErrPathAccess);
    EXPECT_EQ(errorOf([&] { WriteTextFile(dir.filePath(QStringLiteral("no/such/file.txt")), QStringLiteral("x")); }),
              forms::ErrPathNotFound);
    // The failed write into no/such must not have made the missing folders on its way.
    EXPECT_EQ(dir.entries(), QStringList{QStringLiteral("folder")});
}

TEST_F(TextFileHelpers, AFailedWriteKeepsTheOldFile) {
    const QString path = dir.write(QStringLiteral("settings.ini"), "[vireta settings file]\r\nleft=15\r\n");
    struct Fault {
        // A pointer to member lets one loop arm either fault, first at the opening and then at the
        // writing, when a temporary file may already exist.
        std::optional<forms::ErrorNumber> forms::testing::FileFaults::*field;
        forms::ErrorNumber number;
    };
    for (const Fault fault : {Fault{&forms::testing::FileFaults::openForWrite, forms::ErrPermissionDenied},
                              Fault{&forms::testing::FileFaults::write, forms::ErrDiskFull}}) {
        forms::testing::fileFaults().*fault.field = fault.number;
        EXPECT_EQ(errorOf([&] { WriteTextFile(path, QStringLiteral("new")); }), fault.number);
        EXPECT_EQ(dir.read(QStringLiteral("settings.ini")), QByteArray("[vireta settings file]\r\nleft=15\r\n"));
        // No half-written temporary is left beside it either.
        EXPECT_EQ(dir.entries(), QStringList{QStringLiteral("settings.ini")});
    }
    // Each fault was used up by the write it broke, so the same path can be written again and now
    // takes the new text.
    WriteTextFile(path, QStringLiteral("new"));
    EXPECT_EQ(dir.read(QStringLiteral("settings.ini")), QByteArray("new\r\n"));
}

// With no old file to keep, a failed write must leave the folder empty, with neither the target
// nor a temporary file in it.
TEST_F(TextFileHelpers, AFailedWriteCreatesNoFile) {
    forms::testing::fileFaults().write = forms::ErrDiskFull;
    EXPECT_EQ(errorOf([&] { WriteTextFile(dir.filePath(QStringLiteral("new.ini")), QStringLiteral("x")); }),
              forms::ErrDiskFull);
    EXPECT_TRUE(dir.entries().isEmpty());
}

}  // namespace
