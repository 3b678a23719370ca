// Design files on disk, read by the real loader with the real windows:
// which colours a file sets, which it leaves, what the windows show
// afterwards, and every way a file can fail.
#include "storage/design_file.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>

#include <sys/stat.h>

#include <ostream>

#include "app/forms/runtime.h"
#include "app/module1.h"
#include "app/windows.h"
#include "drawing/form1.h"
#include "popup/form3.h"
#include "tests/support/program_fixture.h"
#include "tests/support/real_faults.h"

namespace {

const QString kFailed = QStringLiteral("ﾃﾞｻﾞｲﾝ変更に失敗しました。");

// Lines joined and ended by CR LF, as a design file is written by hand on
// the system the files come from.
QByteArray lines(const QStringList& text) {
    QByteArray out;
    for (const QString& line : text) out += line.toUtf8() + "\r\n";
    return out;
}

// The colours the windows show: what ApplyDesign pushed into them last.
// (The two colours of a highlighted popup item only show on hover.)
struct Shown {
    forms::Long light, dark, back, canvas, draw, item, titleBack, titleFont;
    friend bool operator==(const Shown&, const Shown&) = default;
};
void PrintTo(const Shown& s, std::ostream* os) {
    *os << std::hex << "light " << s.light << " dark " << s.dark << " back " << s.back << " canvas " << s.canvas
        << " draw " << s.draw << " item " << s.item << " title " << s.titleBack << "/" << s.titleFont;
}

Shown shown() {
    Form1& f = form1();
    forms::PictureBox& canvas = f.Picture1;
    const int w = int(canvas.Width()), h = int(canvas.Height());
    // The canvas is sunken: dark edge top and left, light edge bottom and right.
    return {canvas.Point(w - 1, h - 1),  canvas.Point(0, 0),         f.BackColor(),
            canvas.Point(w / 2, h / 2),  f.Text1(1).ForeColor(),     form3().Label1(0).ForeColor(),
            form3().PpTitle.BackColor(), form3().PpTitle.ForeColor()};
}

Shown shownFor(const DesignColours& d) {
    return {d.bordercolorlight, d.bordercolordark, d.backcolor,        d.backcolor,
            d.drawcolor,        d.ppfontcolor,     d.pptitlebackcolor, d.pptitlefontcolor};
}

class DesignFileTest : public testsupport::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        startProgram();
        ASSERT_TRUE(messages.empty());
        ASSERT_EQ(Design, DefaultDesign());
    }

    // Writes the file, stores its path as a caller does, and loads it.
    QString load(const QByteArray& bytes, const QString& name = QStringLiteral("blue.txt")) {
        const QString path = dir.write(name, bytes);
        DesignPath = path;
        LoadDesign(path);
        return path;
    }

    void expectFailureMessage() {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, kFailed);
        EXPECT_EQ(messages[0].icon, forms::MsgIcon::Exclamation);
        EXPECT_EQ(messages[0].title, QStringLiteral("Vireta " VIRETA_VERSION));
    }
};

TEST_F(DesignFileTest, EveryKeySetsItsOwnColourAndTheWindowsShowThem) {
    load(lines({QStringLiteral("[vireta design file]"), QStringLiteral("bordercolorlight=100"),
                QStringLiteral("bordercolordark=200"), QStringLiteral("backcolor=300"), QStringLiteral("drawcolor=400"),
                QStringLiteral("ppfontcolor=500"), QStringLiteral("ppselcolor=600"),
                QStringLiteral("ppselfontcolor=700"), QStringLiteral("pptitlebackcolor=800"),
                QStringLiteral("pptitlefontcolor=900")}));
    EXPECT_TRUE(messages.empty());
    DesignColours expected;
    expected.bordercolorlight = 0x000010;
    expected.bordercolordark = 0x000020;
    expected.backcolor = 0x000030;
    expected.drawcolor = 0x000040;
    expected.ppfontcolor = 0x000050;
    expected.ppselcolor = 0x000060;
    expected.ppselfontcolor = 0x000070;
    expected.pptitlebackcolor = 0x000080;
    expected.pptitlefontcolor = 0x000090;
    EXPECT_EQ(Design, expected);
    EXPECT_EQ(shown(), shownFor(expected));
    EXPECT_FALSE(DesignPath.isEmpty());
}

struct LineCase {
    const char16_t* line;   // the one line after the header
    forms::Long backcolor;  // what backcolor is afterwards
};
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << '"' << QString::fromUtf16(c.line).toStdString() << "\" gives 0x" << std::hex << c.backcolor;
}

class DesignLine : public DesignFileTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(DesignLine, LoadsWithoutAMessage) {
    load(lines({QStringLiteral("[vireta design file]"), QString::fromUtf16(GetParam().line)}));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Design.backcolor, GetParam().backcolor);
    EXPECT_EQ(form1().BackColor(), GetParam().backcolor);
}

INSTANTIATE_TEST_SUITE_P(Lines, DesignLine,
                         ::testing::Values(LineCase{u"backcolor=F80", 0x0080F0}, LineCase{u"backcolor=f80", 0x0080F0},
                                           LineCase{u"backcolor=FFF", 0xF0F0F0},
                                           // Two characters: the second gives green and blue.
                                           LineCase{u"backcolor=AB", 0xB0B0A0},
                                           // A second "=" ends the code.
                                           LineCase{u"backcolor=F00=rest", 0x0000F0},
                                           // Only the first, the second and the last character count.
                                           LineCase{u"backcolor=12xx3", 0x302010},
                                           // Keys are compared exactly; a foreign key's code is not read.
                                           LineCase{u"BackColor=F00", 0x000000}, LineCase{u"backcolor =F00", 0x000000},
                                           LineCase{u"colour=not a code", 0x000000},
                                           // A line without "=" is no setting, even one that reads as a key.
                                           LineCase{u"backcolor", 0x000000}, LineCase{u"", 0x000000}));

TEST_F(DesignFileTest, HeaderIsReadWithoutRegardToCase) {
    load(lines({QStringLiteral("[VIRETA Design FILE]"), QStringLiteral("backcolor=F00")}));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Design.backcolor, 0x0000F0);
}

TEST_F(DesignFileTest, LinesTakeEffectInOrderAndTheLastOfAKeyWins) {
    load(lines({QStringLiteral("[vireta design file]"), QStringLiteral("drawcolor=F00"),
                QStringLiteral("backcolor=0F0"), QStringLiteral("drawcolor=00F")}));
    DesignColours expected = DefaultDesign();
    expected.drawcolor = 0xF00000;
    expected.backcolor = 0x00F000;
    EXPECT_EQ(Design, expected);
}

TEST_F(DesignFileTest, HandMadeFilesWithOtherLineEndsAndAMarkLoadToo) {
    const QByteArray files[] = {
        "[vireta design file]\nbackcolor=F00\n",                  // written on this system
        "[vireta design file]\rbackcolor=F00",                    // old line ends, no final one
        "\xEF\xBB\xBF[vireta design file]\r\nbackcolor=F00\r\n",  // an editor's byte order mark
    };
    for (const QByteArray& bytes : files) {
        Design = DefaultDesign();
        messages.clear();
        load(bytes);
        EXPECT_TRUE(messages.empty()) << bytes.toStdString();
        EXPECT_EQ(Design.backcolor, 0x0000F0) << bytes.toStdString();
    }
}

TEST_F(DesignFileTest, HeaderOnlyChangesNothingButRepaintsAndWipesTheDrawing) {
    forms::PictureBox& canvas = form1().Picture1;
    canvas.PSet(20, 20, 0x00FF00);
    load(lines({QStringLiteral("[vireta design file]")}));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Design, DefaultDesign());
    EXPECT_EQ(canvas.Point(20, 20), 0x000000);
}

struct BadFile {
    const char* name;
    QByteArray bytes;
};
void PrintTo(const BadFile& f, std::ostream* os) { *os << f.name; }

QByteArray manyLines(int count) {
    QByteArray out = "[vireta design file]\r\n";
    for (int i = 1; i < count; ++i) out += "backcolor=F00\r\n";
    return out;
}

class BrokenDesignFile : public DesignFileTest, public ::testing::WithParamInterface<BadFile> {};

// A file that fails leaves everything as it was but DesignPath: the design,
// what the windows show (the drawing on the canvas included) and the file.
TEST_P(BrokenDesignFile, ShowsTheMessageAndChangesNothingElse) {
    forms::PictureBox& canvas = form1().Picture1;
    canvas.PSet(20, 20, 0x00FF00);
    const Shown before = shown();
    const QString path = load(GetParam().bytes);
    expectFailureMessage();
    EXPECT_TRUE(DesignPath.isEmpty());
    EXPECT_EQ(Design, DefaultDesign());
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(canvas.Point(20, 20), 0x00FF00);
    EXPECT_EQ(dir.read(QStringLiteral("blue.txt")), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenDesignFile,
    ::testing::Values(BadFile{"empty", ""}, BadFile{"only a line end", "\r\n"},
                      BadFile{"blank before the header", " [vireta design file]\r\nbackcolor=F00\r\n"},
                      BadFile{"blank after the header", "[vireta design file] \r\nbackcolor=F00\r\n"},
                      BadFile{"the settings header", "[vireta settings file]\r\nbackcolor=F00\r\n"},
                      BadFile{"one character", "[vireta design file]\r\nbackcolor=F\r\n"},
                      BadFile{"no code", "[vireta design file]\r\nbackcolor=\r\n"},
                      BadFile{"blank first", "[vireta design file]\r\nbackcolor= 80\r\n"},
                      BadFile{"blank second", "[vireta design file]\r\nbackcolor=F 0\r\n"},
                      BadFile{"blank last", "[vireta design file]\r\nbackcolor=F8 \r\n"},
                      BadFile{"not hexadecimal", "[vireta design file]\r\nbackcolor=F8G\r\n"},
                      BadFile{"40000 lines", manyLines(40000)},
                      BadFile{"binary", QByteArray("\x00\x01\x02\xFF\xFE\x89PNG\r\n\x1A\n\x00", 14)},
                      BadFile{"invalid UTF-8", "[vireta design file\xC3]\r\nbackcolor=F00\r\n"},
                      BadFile{"UTF-16", QByteArray("\xFF\xFE[\0v\0i\0r\0e\0t\0a\0", 16)}));

TEST_F(DesignFileTest, ColoursBeforeABadLineStayInTheDesignButAreNotShown) {
    const Shown before = shown();
    load(lines({QStringLiteral("[vireta design file]"), QStringLiteral("backcolor=F00"),
                QStringLiteral("drawcolor=0F0"), QStringLiteral("ppfontcolor=00F"), QStringLiteral("ppselcolor=X"),
                QStringLiteral("pptitlebackcolor=FFF")}));
    expectFailureMessage();
    EXPECT_TRUE(DesignPath.isEmpty());
    DesignColours expected = DefaultDesign();
    expected.backcolor = 0x0000F0;
    expected.drawcolor = 0x00F000;
    expected.ppfontcolor = 0xF00000;
    EXPECT_EQ(Design, expected);
    EXPECT_EQ(shown(), before);
}

TEST_F(DesignFileTest, PathsThatAreNoFileFailAtOnce) {
    const QString paths[] = {
        dir.filePath(QStringLiteral("missing.txt")),
        dir.mkdir(QStringLiteral("folder")),
        QString(),
        // A device and a pipe would read forever or wait for a writer.
        QStringLiteral("/dev/zero"),
        dir.filePath(QStringLiteral("pipe")),
    };
    ASSERT_EQ(mkfifo(paths[4].toLocal8Bit().constData(), 0600), 0);
    for (const QString& path : paths) {
        messages.clear();
        DesignPath = path;
        QElapsedTimer timer;
        timer.start();
        LoadDesign(path);
        EXPECT_LT(timer.elapsed(), 2000) << path.toStdString();
        expectFailureMessage();
        EXPECT_TRUE(DesignPath.isEmpty()) << path.toStdString();
        EXPECT_EQ(Design, DefaultDesign());
    }
}

TEST_F(DesignFileTest, EndlessAndHugeFilesAreRefusedWithoutBeingReadWhole) {
    // The kernel's page map of a process reads as a plain file of 8 bytes
    // for every page the process could map: more than the machine holds. A
    // 4 GiB sparse file with the right header is one line of zeros after it.
    const QString huge = dir.write(QStringLiteral("huge.txt"), "[vireta design file]\r\n");
    ASSERT_TRUE(QFile::resize(huge, qint64(4) << 30));
    for (const QString& path : {QStringLiteral("/proc/self/pagemap"), huge}) {
        SCOPED_TRACE(path.toStdString());
        // The child may map 1 GiB more than it has: reading either file
        // whole would need far more.
        const testsupport::ChildEnd end = testsupport::RunInChild([&] {
            if (!testsupport::LimitMemoryGrowth(1ull << 30)) return 99;
            DesignPath = path;
            LoadDesign(path);
            if (messages.size() != 1 || messages[0].text != kFailed) return 1;
            if (!DesignPath.isEmpty()) return 2;
            if (Design != DefaultDesign()) return 3;
            return 0;
        });
        EXPECT_EQ(end.exitCode, 0) << "signal " << end.signal << (end.timedOut ? ", timed out" : "");
    }
}

}  // namespace
