// settings.ini with the real windows: the file a first start writes, what a
// prepared file does to the main window, every way the file can fail, and
// the file the main window writes when it closes, read back at the next
// start.
#include "storage/settings_file.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "app/form2.h"
#include "app/forms/runtime.h"
#include "app/forms/textfile.h"
#include "app/module1.h"
#include "app/windows.h"
#include "drawing/form1.h"
#include "popup/form3.h"
#include "tests/support/program_fixture.h"
#include "tests/support/real_faults.h"

namespace {

const QString kFailed = QStringLiteral("設定読みとりに失敗しました。");
const QString kDesignFailed = QStringLiteral("ﾃﾞｻﾞｲﾝ変更に失敗しました。");
const QByteArray kDefaultFile = "[vireta settings file]\r\nleft=0\r\ntop=0\r\nwidth=4800\r\nheight=3000\r\ndesign=\r\n";

QByteArray lines(const QStringList& text) {
    QByteArray out;
    for (const QString& line : text) out += line.toUtf8() + "\r\n";
    return out;
}

struct Geometry {
    float left, top, width, height;
    friend bool operator==(const Geometry&, const Geometry&) = default;
};
void PrintTo(const Geometry& g, std::ostream* os) {
    *os << "(" << g.left << ", " << g.top << ", " << g.width << " x " << g.height << ")";
}
Geometry geometryOf(Form1& f) { return {f.Left(), f.Top(), f.Width(), f.Height()}; }

class SettingsTest : public testsupport::ProgramTest {
protected:
    // A start of the program as the next run would make it: fresh windows
    // and state, the same folder.
    void restart() {
        DestroyWindows();
        ResetModule1();
        messages.clear();
        startProgram();
    }
    void startWith(const QByteArray& settings) {
        dir.write(QStringLiteral("settings.ini"), settings);
        restart();
    }
    QByteArray settingsFile() const { return dir.read(QStringLiteral("settings.ini")); }

    // A design file in the program's folder that sets backcolor.
    QString designFile(const QString& name, const QString& code) {
        return dir.write(name, lines({QStringLiteral("[vireta design file]"), QStringLiteral("backcolor=") + code}));
    }

    // Where a start leaves the main window when the file sets nothing.
    Geometry untouched() {
        startWith(lines({QStringLiteral("[vireta settings file]")}));
        return geometryOf(form1());
    }

    void expectOnly(const QString& text) {
        QStringList texts;
        for (const auto& m : messages) texts << m.text;
        ASSERT_EQ(messages.size(), 1u) << texts.join(u'|').toStdString();
        EXPECT_EQ(messages[0].text, text);
        EXPECT_EQ(messages[0].icon, forms::MsgIcon::Exclamation);
        EXPECT_EQ(messages[0].title, QStringLiteral("Vireta " VIRETA_VERSION));
    }
};

TEST_F(SettingsTest, FirstStartWritesTheDefaultFileAndCentresTheWindowAtItsPresentSize) {
    startProgram();
    EXPECT_EQ(settingsFile(), kDefaultFile);
    EXPECT_EQ(dir.entries(), QStringList{QStringLiteral("settings.ini")});
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(DesignPath.isEmpty());
    EXPECT_EQ(Design, DefaultDesign());
    Form1& f = form1();
    // The file's values are for the next start; this one keeps the size.
    EXPECT_NE(f.Width(), 4800);
    EXPECT_NEAR(f.Left(), forms::Screen::Width() / 2 - f.Width() / 2, 15);
    EXPECT_NEAR(f.Top(), forms::Screen::Height() / 2 - f.Height() / 2, 15);
}

TEST_F(SettingsTest, PreparedFilePlacesTheWindowAndLoadsTheDesign) {
    const QString design = designFile(QStringLiteral("red.txt"), QStringLiteral("F00"));
    const QByteArray file =
        lines({QStringLiteral("[vireta settings file]"), QStringLiteral("left=1500"), QStringLiteral("top=750"),
               QStringLiteral("width=6000"), QStringLiteral("height=4500"), QStringLiteral("design=") + design,
               QStringLiteral("windowstate=0")});
    startWith(file);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(geometryOf(form1()), (Geometry{1500, 750, 6000, 4500}));
    EXPECT_EQ(DesignPath, design);
    EXPECT_EQ(Design.backcolor, 0x0000F0);
    EXPECT_EQ(form1().BackColor(), 0x0000F0);
    EXPECT_EQ(settingsFile(), file);
}

struct QuietLine {
    const char* name;
    const char16_t* line;       // after the header
    std::optional<float> left;  // the window's Left afterwards; none: untouched
};
void PrintTo(const QuietLine& c, std::ostream* os) { *os << c.name; }

class QuietSettingsLine : public SettingsTest, public ::testing::WithParamInterface<QuietLine> {};

TEST_P(QuietSettingsLine, TakesEffectOrNotWithoutAMessage) {
    const Geometry before = untouched();
    startWith(lines({QStringLiteral("[vireta settings file]"), QString::fromUtf16(GetParam().line)}));
    EXPECT_TRUE(messages.empty());
    Geometry expected = before;
    if (GetParam().left) expected.left = *GetParam().left;
    EXPECT_EQ(geometryOf(form1()), expected);
    EXPECT_TRUE(DesignPath.isEmpty());
    EXPECT_EQ(Design, DefaultDesign());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, QuietSettingsLine,
    ::testing::Values(
        QuietLine{"plain", u"left=1500", 1500}, QuietLine{"blanks around", u"left= 1500 ", 1500},
        // Halves go to the even neighbour.
        QuietLine{"half up", u"left=1499.5", 1500}, QuietLine{"half down", u"left=1500.5", 1500},
        QuietLine{"negative", u"left=-300", -300}, QuietLine{"twice, the last wins", u"left=300\r\nleft=1500", 1500},
        QuietLine{"capital key", u"Left=1500", std::nullopt},
        QuietLine{"blank in the key", u"left =1500", std::nullopt}, QuietLine{"no equals sign", u"left", std::nullopt},
        QuietLine{"empty design", u"design=", std::nullopt}, QuietLine{"other key", u"colour=blue", std::nullopt},
        QuietLine{"empty lines", u"\r\n\r\n", std::nullopt}, QuietLine{"header only", u"", std::nullopt}));

TEST_F(SettingsTest, HeaderIsReadWithoutRegardToCase) {
    startWith(lines({QStringLiteral("[VIRETA Settings FILE]"), QStringLiteral("left=1500")}));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(form1().Left(), 1500);
}

struct BadSettings {
    const char* name;
    QByteArray bytes;
};
void PrintTo(const BadSettings& c, std::ostream* os) { *os << c.name; }

class BrokenSettingsLine : public SettingsTest, public ::testing::WithParamInterface<BadSettings> {};

// The line before the bad one is applied, the design line after it is not
// read, and the file is left for the next close to replace.
TEST_P(BrokenSettingsLine, StopsThereWithTheMessage) {
    const Geometry before = untouched();
    const QString design = designFile(QStringLiteral("red.txt"), QStringLiteral("F00"));
    const QByteArray file =
        "[vireta settings file]\r\ntop=750\r\n" + GetParam().bytes + "\r\ndesign=" + design.toUtf8() + "\r\n";
    startWith(file);
    expectOnly(kFailed);
    EXPECT_TRUE(DesignPath.isEmpty());
    EXPECT_EQ(Design, DefaultDesign());
    Geometry expected = before;
    expected.top = 750;
    EXPECT_EQ(geometryOf(form1()), expected);
    EXPECT_EQ(form1().WindowState(), 0);
    EXPECT_EQ(settingsFile(), file);
}

INSTANTIATE_TEST_SUITE_P(Lines, BrokenSettingsLine,
                         ::testing::Values(BadSettings{"beyond 16 bits", "left=40000"},
                                           BadSettings{"below 16 bits", "width=-32769"},
                                           BadSettings{"not a number", "height=tall"}, BadSettings{"no value", "left="},
                                           BadSettings{"hexadecimal", "left=&H10"},
                                           BadSettings{"state 3", "windowstate=3"},
                                           BadSettings{"state -1", "windowstate=-1"}));

// The design named before the bad line is loaded and stays, but its path
// is forgotten with the failure, so the next close does not name it.
TEST_F(SettingsTest, ABadLineAfterTheDesignLineForgetsItsPath) {
    const QString design = designFile(QStringLiteral("red.txt"), QStringLiteral("F00"));
    startWith(lines(
        {QStringLiteral("[vireta settings file]"), QStringLiteral("design=") + design, QStringLiteral("left=40000")}));
    expectOnly(kFailed);
    EXPECT_TRUE(DesignPath.isEmpty());
    EXPECT_EQ(Design.backcolor, 0x0000F0);
}

class BrokenSettingsFile : public SettingsTest, public ::testing::WithParamInterface<BadSettings> {};

TEST_P(BrokenSettingsFile, ChangesNothingButShowsTheMessage) {
    const Geometry before = untouched();
    startWith(GetParam().bytes);
    expectOnly(kFailed);
    EXPECT_TRUE(DesignPath.isEmpty());
    EXPECT_EQ(Design, DefaultDesign());
    EXPECT_EQ(geometryOf(form1()), before);
    EXPECT_EQ(settingsFile(), GetParam().bytes);
}

QByteArray manySettings(int count) {
    QByteArray out = "[vireta settings file]\r\n";
    for (int i = 1; i < count; ++i) out += "top=750\r\n";
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenSettingsFile,
    ::testing::Values(BadSettings{"empty", ""}, BadSettings{"only a line end", "\r\n"},
                      BadSettings{"blank before the header", " [vireta settings file]\r\nleft=1500\r\n"},
                      BadSettings{"blank after the header", "[vireta settings file] \r\nleft=1500\r\n"},
                      BadSettings{"a design file", "[vireta design file]\r\nbackcolor=F00\r\n"},
                      BadSettings{"40000 lines", manySettings(40000)},
                      BadSettings{"binary", QByteArray("\x7F"
                                                       "ELF\x02\x01\x01\x00\r\n\x00\x00\xFF",
                                                       14)},
                      BadSettings{"invalid UTF-8", "[vireta settings file\xE3\x81]\r\nleft=1500\r\n"}));

TEST_F(SettingsTest, FolderInPlaceOfTheFileIsAFailureAndStaysAFolder) {
    dir.mkdir(QStringLiteral("settings.ini"));
    startProgram();
    expectOnly(kFailed);
    EXPECT_EQ(dir.entries(), QStringList{QStringLiteral("settings.ini")});
    EXPECT_TRUE(dir.read(QStringLiteral("settings.ini")).isEmpty());
    EXPECT_TRUE(DesignPath.isEmpty());
}

TEST_F(SettingsTest, DefaultFileThatCannotBeWrittenIsAFailure) {
    // Neither the program's folder nor a configuration folder can be made.
    const QString file = dir.write(QStringLiteral("file"), "x");
    forms::testing::seams().appPath = file + QStringLiteral("/bin");
    forms::testing::seams().configPath = file + QStringLiteral("/config");
    startProgram();
    expectOnly(kFailed);
    EXPECT_EQ(dir.entries(), QStringList{QStringLiteral("file")});
}

TEST_F(SettingsTest, DesignThatFailsShowsOnlyItsOwnMessageAndReadingGoesOn) {
    // A path with "=" is cut there, so this design is never found.
    const QString cut = designFile(QStringLiteral("a=b.txt"), QStringLiteral("F00"));
    startWith(lines(
        {QStringLiteral("[vireta settings file]"), QStringLiteral("design=") + cut, QStringLiteral("left=1500")}));
    expectOnly(kDesignFailed);
    EXPECT_TRUE(DesignPath.isEmpty());
    EXPECT_EQ(Design, DefaultDesign());
    EXPECT_EQ(form1().Left(), 1500);
}

TEST_F(SettingsTest, EveryDesignLineLoadsItsFile) {
    const QString red = designFile(QStringLiteral("red.txt"), QStringLiteral("F00"));
    const QString draw = dir.write(QStringLiteral("draw.txt"), "[vireta design file]\r\ndrawcolor=0F0\r\n");
    startWith(lines(
        {QStringLiteral("[vireta settings file]"), QStringLiteral("design=") + red, QStringLiteral("design=") + draw}));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Design.backcolor, 0x0000F0);
    EXPECT_EQ(Design.drawcolor, 0x00F000);
    EXPECT_EQ(DesignPath, draw);
}

TEST_F(SettingsTest, PendingEventsRunAfterEachLine) {
    dir.write(QStringLiteral("settings.ini"), lines({QStringLiteral("[vireta settings file]"),
                                                     QStringLiteral("left=1500"), QStringLiteral("left=3000")}));
    std::optional<float> seen;
    // Posted once the main window is loaded: after the splash is on the
    // screen, before the settings are read.
    form1().Load = [&] {
        form1().Form_Load();
        QMetaObject::invokeMethod(
            qApp, [&] { seen = form1().Left(); }, Qt::QueuedConnection);
    };
    startProgram();
    EXPECT_EQ(seen, 1500.0f);
    EXPECT_EQ(form1().Left(), 3000);
}

// The main window is closed as the user closes it; the file it leaves is
// read by the next start.
class SettingsRoundTrip : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        design = designFile(QStringLiteral("red.txt"), QStringLiteral("F00"));
        startProgram();
        Form1& f = form1();
        f.setVisible(true);
        f.setLeft(1500);
        f.setTop(750);
        f.setWidth(6000);
        f.setHeight(4500);
        processEvents();
        ASSERT_EQ(geometryOf(f), (Geometry{1500, 750, 6000, 4500}));
        DesignPath = design;
    }
    static QByteArray fileFor(const char* geometry, const QString& design, int state) {
        return QByteArray("[vireta settings file]\r\n") + geometry + "design=" + design.toUtf8() +
               "\r\nwindowstate=" + QByteArray::number(state) + "\r\n";
    }
    QString design;
};

TEST_F(SettingsRoundTrip, CloseWritesTheSevenLinesAndTheNextStartAppliesThem) {
    form1().Unload();
    EXPECT_FALSE(form2().isLoaded());
    EXPECT_FALSE(form3().isLoaded());
    EXPECT_EQ(settingsFile(), fileFor("left=1500\r\ntop=750\r\nwidth=6000\r\nheight=4500\r\n", design, 0));

    restart();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(geometryOf(form1()), (Geometry{1500, 750, 6000, 4500}));
    EXPECT_EQ(form1().WindowState(), 0);
    EXPECT_EQ(DesignPath, design);
    EXPECT_EQ(Design.backcolor, 0x0000F0);
}

class SavedState : public SettingsRoundTrip, public ::testing::WithParamInterface<int> {};

TEST_P(SavedState, IsSavedWithTheRestoredGeometryAndComesBack) {
    const int state = GetParam();
    form1().setWindowState(state);
    // The platform takes its time to maximise; the close comes after it.
    processEvents(50);
    if (state == 2) {
        ASSERT_GT(form1().ScaleWidth() * 15, 6000);
    }
    form1().Unload();
    EXPECT_EQ(QString::fromLatin1(settingsFile()),
              QString::fromLatin1(fileFor("left=1500\r\ntop=750\r\nwidth=6000\r\nheight=4500\r\n", design, state)));

    restart();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(geometryOf(form1()), (Geometry{1500, 750, 6000, 4500}));
    EXPECT_EQ(form1().WindowState(), state);
    // Revealed by the splash's click, the main window takes its state.
    click(form2().Image1, 10, 10);
    processEvents(50);
    EXPECT_TRUE(form1().Visible());
    if (state == 2) {
        EXPECT_EQ(form1().Width(), forms::Screen::Width());
    }
    form1().setWindowState(0);
    processEvents(50);
    EXPECT_EQ(geometryOf(form1()), (Geometry{1500, 750, 6000, 4500}));
}

INSTANTIATE_TEST_SUITE_P(States, SavedState, ::testing::Values(2, 1));

TEST_F(SettingsRoundTrip, PlaceBeyondSixteenBitsIsSavedAsTheNearestItCanBeRead) {
    form1().setLeft(40005);
    form1().setTop(-40005);
    processEvents();
    form1().Unload();
    EXPECT_EQ(settingsFile(), fileFor("left=32767\r\ntop=-32768\r\nwidth=6000\r\nheight=4500\r\n", design, 0));
    restart();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(DesignPath, design);
    EXPECT_EQ(Design.backcolor, 0x0000F0);
}

TEST_F(SettingsRoundTrip, FailedWriteAtCloseKeepsTheOldFileWhole) {
    const QByteArray old = settingsFile();
    ASSERT_EQ(old, kDefaultFile);
    forms::testing::fileFaults().write = forms::ErrDiskFull;
    form1().Unload();
    EXPECT_FALSE(form1().isLoaded());
    // Saving has no guard: the error ends the Unload handler, and no more.
    ASSERT_EQ(escapedErrors.size(), 1u);
    EXPECT_EQ(escapedErrors[0].number, forms::ErrDiskFull);
    escapedErrors.clear();
    EXPECT_EQ(settingsFile(), old);
    EXPECT_EQ(dir.entries(), (QStringList{QStringLiteral("red.txt"), QStringLiteral("settings.ini")}));
    EXPECT_EQ(endCalls, 0);
}

TEST_F(SettingsRoundTrip, AFullDiskAtCloseKeepsTheOldFileForTheNextStart) {
    // The program's folder on a small disk that is full when the window closes.
    const QString folder = dir.mkdir(QStringLiteral("disk"));
    const testsupport::SmallDisk disk(folder, 64);
    if (!disk.mounted()) GTEST_SKIP() << disk.whyNot();
    forms::testing::seams().appPath = folder;
    const QByteArray old = fileFor("left=1500\r\ntop=750\r\nwidth=6000\r\nheight=4500\r\n", design, 0);
    {
        QFile f(folder + QStringLiteral("/settings.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(old), old.size());
    }
    restart();
    ASSERT_TRUE(messages.empty());
    ASSERT_TRUE(disk.fill(QStringLiteral("filler")));
    form1().setLeft(3000);
    form1().Unload();
    EXPECT_FALSE(form1().isLoaded());
    ASSERT_EQ(escapedErrors.size(), 1u);
    EXPECT_EQ(escapedErrors[0].number, forms::ErrDiskFull);
    escapedErrors.clear();
    QFile f(folder + QStringLiteral("/settings.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    f.close();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("filler"), QStringLiteral("settings.ini")}));

    restart();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(geometryOf(form1()), (Geometry{1500, 750, 6000, 4500}));
    EXPECT_EQ(DesignPath, design);
    EXPECT_EQ(Design.backcolor, 0x0000F0);
}

// What lies at a path, without following it.
QString nodeAt(const QString& path) {
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0) return QStringLiteral("nothing");
    if (S_ISLNK(st.st_mode)) return QStringLiteral("link to ") + QFile::symLinkTarget(path).section(u'/', -1);
    if (S_ISFIFO(st.st_mode)) return QStringLiteral("pipe");
    if (S_ISCHR(st.st_mode)) return QStringLiteral("device %1:%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("unreadable");
    return QStringLiteral("file ") + QString::fromUtf8(f.readAll());
}

// A settings.ini that is a symbolic link is followed to a settings file it
// read (a folder of dotfiles), and to nothing else; a node that is no
// plain file is never replaced by one.
class SettingsNodes : public SettingsTest {
protected:
    // Starts and closes the program over each kind of settings.ini in
    // turn: the device nodes (devices) or every other kind.
    void startAndCloseOverEachNode(bool devices);
};

void SettingsNodes::startAndCloseOverEachNode(bool devices) {
    const QByteArray settings =
        lines({QStringLiteral("[vireta settings file]"), QStringLiteral("left=1500"), QStringLiteral("top=750"),
               QStringLiteral("width=6000"), QStringLiteral("height=4500"), QStringLiteral("design="),
               QStringLiteral("windowstate=0")});
    const QString notes = QStringLiteral("file my notes\n");
    struct Case {
        const char* name;
        bool device;
        std::function<void(const testsupport::TempDir&)> make;  // settings.ini and its target
        bool fails;                                             // the settings message at the start
        QString target;                                         // what lies at target after the close
    };
    const auto link = [](const testsupport::TempDir& d) {
        ASSERT_EQ(symlink("target", QFile::encodeName(d.filePath(QStringLiteral("settings.ini"))).constData()), 0);
    };
    const auto node = [](const testsupport::TempDir& d, mode_t type) {
        ASSERT_EQ(mknod(QFile::encodeName(d.filePath(QStringLiteral("target"))).constData(), type | 0600,
                        type == S_IFCHR ? makedev(1, 3) : 0),
                  0);
    };
    const Case cases[] = {
        {"a link to a settings file", false,
         [&](const testsupport::TempDir& d) {
             d.write(QStringLiteral("target"), settings);
             link(d);
         },
         false, QStringLiteral("file ") + QString::fromUtf8(settings)},
        {"a link to another file", false,
         [&](const testsupport::TempDir& d) {
             d.write(QStringLiteral("target"), "my notes\n");
             link(d);
         },
         true, notes},
        {"a link to a pipe", false,
         [&](const testsupport::TempDir& d) {
             node(d, S_IFIFO);
             link(d);
         },
         true, QStringLiteral("pipe")},
        {"a link to a device", true,
         [&](const testsupport::TempDir& d) {
             node(d, S_IFCHR);
             link(d);
         },
         true, QStringLiteral("device 1:3")},
    };
    for (const Case& c : cases) {
        if (c.device != devices) continue;
        SCOPED_TRACE(c.name);
        const testsupport::TempDir d;
        forms::testing::seams().appPath = d.path();
        c.make(d);
        restart();
        if (c.fails) {
            expectOnly(kFailed);
        } else {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(form1().Left(), 1500);
        }
        form1().Unload();
        // A link that did not lead to the settings read is left alone
        // without a fault.
        EXPECT_TRUE(escapedErrors.empty());
        EXPECT_EQ(nodeAt(d.filePath(QStringLiteral("settings.ini"))), QStringLiteral("link to target"));
        EXPECT_EQ(nodeAt(d.filePath(QStringLiteral("target"))), c.target);
        QStringList entries{QStringLiteral("settings.ini")};
        if (c.target != u"nothing") entries << QStringLiteral("target");
        EXPECT_EQ(d.entries(), entries);
    }
    // A pipe or a device in the place of the file itself stays what it is.
    for (const mode_t type : {S_IFIFO, S_IFCHR}) {
        if ((type == S_IFCHR) != devices) continue;
        const testsupport::TempDir d;
        forms::testing::seams().appPath = d.path();
        node(d, type);
        ASSERT_TRUE(QFile::rename(d.filePath(QStringLiteral("target")), d.filePath(QStringLiteral("settings.ini"))));
        restart();
        expectOnly(kFailed);
        form1().Unload();
        // The writer refuses what is not a plain file: that ends the Unload
        // handler, as a failed write does.
        ASSERT_EQ(escapedErrors.size(), 1u);
        EXPECT_EQ(escapedErrors[0].number, forms::ErrPathAccess);
        escapedErrors.clear();
        EXPECT_EQ(nodeAt(d.filePath(QStringLiteral("settings.ini"))),
                  type == S_IFIFO ? QStringLiteral("pipe") : QStringLiteral("device 1:3"));
        EXPECT_EQ(d.entries(), QStringList{QStringLiteral("settings.ini")});
    }
}

// A link that leads where nothing is yet (dotfiles set up before the first
// run) gets the default file at its end, and the close writes through it;
// one whose end cannot be made fails as a default file that cannot be
// written does, and leaves nothing behind.
TEST_F(SettingsNodes, ALinkToNothingGetsTheDefaultFileAtItsEnd) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> links;  // link, what it names
        const char* end;                                         // where the file is made; null: nowhere
    };
    const Case cases[] = {
        {"to a name in its folder", {{"settings.ini", "vireta.ini"}}, "vireta.ini"},
        {"into a folder of dotfiles", {{"settings.ini", "dotfiles/vireta.ini"}}, "dotfiles/vireta.ini"},
        {"through a second link", {{"settings.ini", "hop"}, {"hop", "dotfiles/vireta.ini"}}, "dotfiles/vireta.ini"},
        {"into a folder that is not there", {{"settings.ini", "nowhere/vireta.ini"}}, nullptr},
        {"round in a circle", {{"settings.ini", "hop"}, {"hop", "settings.ini"}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::TempDir d;
        forms::testing::seams().appPath = d.path();
        d.mkdir(QStringLiteral("dotfiles"));
        for (const auto& [from, to] : c.links)
            ASSERT_EQ(symlink(to, QFile::encodeName(d.filePath(QString::fromLatin1(from))).constData()), 0);
        const QStringList before = d.entries();
        restart();
        if (!c.end) {
            expectOnly(kFailed);
            EXPECT_EQ(d.entries(), before);
            EXPECT_TRUE(QDir(d.filePath(QStringLiteral("dotfiles"))).isEmpty());
            continue;
        }
        EXPECT_TRUE(messages.empty());
        const QString end = QString::fromLatin1(c.end);
        EXPECT_EQ(d.read(end), kDefaultFile);
        form1().setLeft(1500);
        form1().Unload();
        EXPECT_TRUE(escapedErrors.empty());
        EXPECT_TRUE(forms::IsSymbolicLink(d.filePath(QStringLiteral("settings.ini"))));
        EXPECT_TRUE(d.read(end).contains("\r\nleft=1500\r\n")) << d.read(end).toStdString();
        EXPECT_TRUE(d.read(end).endsWith("\r\nwindowstate=0\r\n"));
        restart();
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(form1().Left(), 1500);
    }
}

TEST_F(SettingsNodes, OnlyAPlainFileOrALinkToTheSettingsFileReadIsWritten) { startAndCloseOverEachNode(false); }

TEST_F(SettingsNodes, ADeviceOrALinkToOneIsNeverReplaced) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may make a device node";
    startAndCloseOverEachNode(true);
}

TEST_F(SettingsRoundTrip, ALinkToTheSettingsFileKeepsLeadingThereAndItsFileTakesTheClose) {
    const QString real = dir.mkdir(QStringLiteral("dotfiles")) + QStringLiteral("/settings.ini");
    dir.write(QStringLiteral("dotfiles/settings.ini"),
              fileFor("left=1500\r\ntop=750\r\nwidth=6000\r\nheight=4500\r\n", QString(), 0));
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("settings.ini"))));
    ASSERT_TRUE(QFile::link(real, dir.filePath(QStringLiteral("settings.ini"))));
    restart();
    ASSERT_TRUE(messages.empty());
    form1().setLeft(3000);
    form1().Unload();
    EXPECT_EQ(QFile::symLinkTarget(dir.filePath(QStringLiteral("settings.ini"))), real);
    EXPECT_EQ(settingsFile(), fileFor("left=3000\r\ntop=750\r\nwidth=6000\r\nheight=4500\r\n", QString(), 0));
}

// A design file whose name holds a line break loads, but is not remembered:
// written as it is, its name would put lines of its own into the file.
TEST_F(SettingsRoundTrip, ADesignFileWhoseNameIsNotUtf8LoadsAndIsSavedAsTheSameBytes) {
    // A name any Linux file system takes, but no UTF-8 text holds.
    const QByteArray name = QFile::encodeName(dir.path()) + "/\xFF\xFE design.txt";
    {
        QFile file;
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(file.open(fd, QIODevice::WriteOnly, QFile::AutoCloseHandle));
        file.write(lines({QStringLiteral("[vireta design file]"), QStringLiteral("backcolor=0F0")}));
    }
    const QByteArray placed = QByteArray(
                                  "[vireta settings file]\r\nleft=1500\r\ntop=750\r\nwidth=6000\r\n"
                                  "height=4500\r\ndesign=") +
                              name + "\r\nwindowstate=0\r\n";
    startWith(placed);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Design.backcolor, 0x00F000);
    form1().Unload();
    EXPECT_EQ(settingsFile(), placed);
}

TEST_F(SettingsRoundTrip, ADesignPathThatWouldNotReadBackAsOneLineIsNotWritten) {
    const char16_t* const names[] = {u"a\nwindowstate=3", u"a\rwidth=32767\rheight=32767", u"a\r\nleft=40000", u"\n"};
    for (const char16_t* name : names) {
        SCOPED_TRACE(QString::fromUtf16(name).toUtf8().toPercentEncoding().toStdString());
        const QByteArray placed = fileFor("left=1500\r\ntop=750\r\nwidth=6000\r\nheight=4500\r\n", QString(), 0);
        dir.write(QStringLiteral("settings.ini"), placed);
        restart();
        ASSERT_TRUE(messages.empty());
        const Geometry before = geometryOf(form1());
        const QString path = designFile(QString::fromUtf16(name), QStringLiteral("0F0"));
        form1().Picture2_OLEDragDrop(forms::DropData{{path}, {}});
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(Design.backcolor, 0x00F000);
        EXPECT_EQ(DesignPath, path);
        form1().Unload();
        EXPECT_EQ(settingsFile(), placed);

        restart();
        EXPECT_TRUE(messages.empty());
        EXPECT_TRUE(DesignPath.isEmpty());
        EXPECT_EQ(Design, DefaultDesign());
        EXPECT_EQ(geometryOf(form1()), before);
        EXPECT_EQ(form1().WindowState(), 0);
        QFile::remove(path);
    }
}

TEST_F(SettingsTest, AHugeSettingsFileOrDesignFileIsRefusedWithoutBeingReadWhole) {
    // The child may map 1 GiB more than it has; reading the 4 GiB sparse
    // settings file or the kernel's endless page map whole would need more.
    const Geometry before = untouched();
    const QString huge = dir.write(QStringLiteral("settings.ini"), "[vireta settings file]\r\nleft=1500");
    ASSERT_TRUE(QFile::resize(huge, qint64(4) << 30));
    const testsupport::ChildEnd hugeEnd = testsupport::RunInChild([&] {
        if (!testsupport::LimitMemoryGrowth(1ull << 30)) return 99;
        restart();
        if (messages.size() != 1 || messages[0].text != kFailed) return 1;
        if (!DesignPath.isEmpty()) return 2;
        return geometryOf(form1()) == before ? 0 : 3;
    });
    EXPECT_EQ(hugeEnd.exitCode, 0) << "signal " << hugeEnd.signal << (hugeEnd.timedOut ? ", timed out" : "");
    EXPECT_EQ(QFileInfo(huge).size(), qint64(4) << 30);

    // The design line fails on its own and the lines after it are read.
    const QByteArray file = lines({QStringLiteral("[vireta settings file]"),
                                   QStringLiteral("design=/proc/self/pagemap"), QStringLiteral("left=1500")});
    dir.write(QStringLiteral("settings.ini"), file);
    const testsupport::ChildEnd pagemapEnd = testsupport::RunInChild([&] {
        if (!testsupport::LimitMemoryGrowth(1ull << 30)) return 99;
        restart();
        if (messages.size() != 1 || messages[0].text != kDesignFailed) return 1;
        if (!DesignPath.isEmpty() || Design != DefaultDesign()) return 2;
        return form1().Left() == 1500 ? 0 : 3;
    });
    EXPECT_EQ(pagemapEnd.exitCode, 0) << "signal " << pagemapEnd.signal << (pagemapEnd.timedOut ? ", timed out" : "");
    EXPECT_EQ(settingsFile(), file);
}

// Where the window comes back to: centred on the primary screen at its size.
Geometry centredOnThePrimaryScreen(const Geometry& g) {
    const forms::Screen::Area screen = forms::Screen::Areas().front();
    return {screen.left + screen.width / 2 - g.width / 2, screen.top + screen.height / 2 - g.height / 2, g.width,
            g.height};
}

void expectNear(const Geometry& a, const Geometry& b) {
    EXPECT_NEAR(a.left, b.left, 15);
    EXPECT_NEAR(a.top, b.top, 15);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
}

TEST_F(SettingsTest, AWindowPlacedOffEveryScreenComesBackAndIsSavedWhereItCameBack) {
    struct Case {
        const char* place;
        bool comesBack;
    };
    const Case cases[] = {
        {"left=30000\r\ntop=30000", true},
        {"left=-30000\r\ntop=750", true},
        {"left=1500\r\ntop=-600", true},
        // Part of it off the screen, but its title bar can be grabbed.
        {"left=-3000\r\ntop=750", false},
        // One edge alone, the other left to the window manager.
        {"left=30000", true},
        {"top=30000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        startWith(QByteArray("[vireta settings file]\r\n") + c.place + "\r\nwidth=6000\r\nheight=4500\r\n");
        EXPECT_TRUE(messages.empty());
        const Geometry placed = geometryOf(form1());
        EXPECT_EQ(placed.width, 6000);
        if (c.comesBack)
            expectNear(placed, centredOnThePrimaryScreen(placed));
        else
            EXPECT_EQ(placed, (Geometry{-3000, 750, 6000, 4500}));
        form1().Unload();
        restart();
        EXPECT_EQ(geometryOf(form1()), placed);
    }
}

TEST_F(SettingsTest, AWindowOffEveryScreenComesBackAlsoWhenALaterLineFailsOrItIsMaximised) {
    startWith("[vireta settings file]\r\nleft=30000\r\ntop=30000\r\nwidth=6000\r\nheight=4500\r\nleft=bad\r\n");
    expectOnly(kFailed);
    expectNear(geometryOf(form1()), centredOnThePrimaryScreen(geometryOf(form1())));

    startWith("[vireta settings file]\r\nleft=30000\r\ntop=30000\r\nwidth=6000\r\nheight=4500\r\nwindowstate=2\r\n");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(form1().WindowState(), 2);
    click(form2().Image1, 10, 10);
    processEvents(50);
    form1().setWindowState(0);
    processEvents(50);
    expectNear(geometryOf(form1()), centredOnThePrimaryScreen(geometryOf(form1())));
}

TEST_F(SettingsRoundTrip, AMaximisedWindowIsNotSavedWithItsTopAboveTheScreen) {
    form1().setTop(-600);
    processEvents();
    form1().setWindowState(2);
    processEvents(50);
    form1().Unload();
    EXPECT_EQ(settingsFile(), fileFor("left=1500\r\ntop=0\r\nwidth=6000\r\nheight=4500\r\n", design, 2));
}

}  // namespace
