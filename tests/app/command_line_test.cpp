// The command line: what it reads, what the program says on a machine
// without a display, a render that cannot be done (it says why, exits 1 and
// leaves every file as it was), and a design file named on it.
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "app/command_line.h"
#include "app/module1.h"
#include "app/render.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/program_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vireta_process.h"

namespace {

using testsupport::RunVireta;
using testsupport::TempDir;

CommandLine read(QStringList args) {
    args.prepend(QStringLiteral("vireta"));
    QByteArrayList bytes;
    for (const QString& a : args) bytes += a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& b : bytes) argv.push_back(b.data());
    argv.push_back(nullptr);
    return ReadCommandLine(int(bytes.size()), argv.data());
}

QStringList split(const char* args) { return QString::fromLatin1(args).split(u' ', Qt::SkipEmptyParts); }

TEST(CommandLineTest, ReadsARender) {
    // A negative key is a key, not an option: the key check refuses it.
    const CommandLine line = read(split("--render 5 -7 50 30 --ticks 12 -o - --size 40x30 --design d.txt"));
    ASSERT_FALSE(line.exitCode);
    ASSERT_TRUE(line.render);
    EXPECT_EQ(line.render->keys, split("5 -7 50 30"));
    EXPECT_EQ(line.render->output, QStringLiteral("-"));
    EXPECT_FALSE(line.render->svg);
    EXPECT_EQ(line.render->width, 40);
    EXPECT_EQ(line.render->height, 30);
    EXPECT_EQ(line.render->ticks, 12);
    EXPECT_EQ(line.render->design, QStringLiteral("d.txt"));

    const CommandLine defaults = read(split("--render 5 7 50 30 -o A.SVG"));
    ASSERT_TRUE(defaults.render);
    EXPECT_TRUE(defaults.render->svg);
    EXPECT_EQ(defaults.render->width, kRenderWidth);
    EXPECT_EQ(defaults.render->height, kRenderHeight);
    EXPECT_FALSE(defaults.render->ticks);
}

TEST(CommandLineTest, ADesignFileIsNamedByItsWholePath) {
    const CommandLine line = read({QStringLiteral("colours.txt")});
    ASSERT_FALSE(line.exitCode);
    EXPECT_FALSE(line.render);
    EXPECT_EQ(line.design, QDir::current().absoluteFilePath(QStringLiteral("colours.txt")));
    EXPECT_TRUE(read({}).design.isEmpty());
    // The toolkit's own options go through to it.
    EXPECT_FALSE(read(split("-platform offscreen -reverse")).exitCode);
}

TEST(CommandLineTest, MistakesEndTheRun) {
    for (const char* args : {"--render 5 7 50 -o a.png", "--render 5 7 50 30", "--render 5 7 50 30 -o a.gif",
                             "--render 5 7 50 30 -o a.png --size 0x10", "--render 5 7 50 30 -o a.png --size 8193x10",
                             "--render 5 7 50 30 -o a.png --size 10", "--render 5 7 50 30 -o a.png --ticks -1",
                             "--render 5 7 50 30 -o a.png --ticks many", "-o a.png", "--ticks 5", "a.txt b.txt",
                             "--render 5 7 50 30 -o", "--no-such-option"}) {
        const CommandLine line = read(split(args));
        EXPECT_EQ(line.exitCode, 1) << args;
        EXPECT_FALSE(line.render) << args;
    }
}

TEST(CommandLineTest, HelpAndVersionNeedNoDisplay) {
    TempDir dir;
    const auto version = RunVireta({QStringLiteral("--version")}, dir.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, QByteArray("vireta " VIRETA_VERSION "\n"));
    const auto help = RunVireta({QStringLiteral("--help")}, dir.path());
    EXPECT_EQ(help.status, 0);
    for (const char* shown : {"Usage: vireta", "--render", "-o, --output", "--size", "--design", "--ticks", "FILE"})
        EXPECT_TRUE(help.out.contains(shown)) << shown;
    EXPECT_FALSE(help.out.contains("-platform")) << "the toolkit's options are its own";
    EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
}

TEST(CommandLineTest, WithoutADisplayTheWindowSaysSoInOneLine) {
    TempDir dir;
    // None named, and one named where no X server listens.
    for (const QString& display : {QString(), QStringLiteral(":471")}) {
        const auto run = RunVireta({}, dir.path(), display);
        EXPECT_EQ(run.status, 1) << "not Qt's abort";
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith("vireta: ")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(display.isEmpty() ? QByteArray("DISPLAY is not set") : display.toLatin1()))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("--render"));
        EXPECT_EQ(dir.entries(), QStringList()) << "no settings.ini either";
    }
}

TEST(CommandLineTest, RenderToStandardOutput) {
    TempDir dir;
    const auto piped = RunVireta(split("--render 5 7 50 30 -o -"), dir.path());
    ASSERT_EQ(piped.status, 0) << piped.err.toStdString();
    const auto written = RunVireta(split("--render 5 7 50 30 -o a.png"), dir.path());
    ASSERT_EQ(written.status, 0) << written.err.toStdString();
    EXPECT_TRUE(piped.out.startsWith("\x89PNG"));
    EXPECT_EQ(piped.out, dir.read(QStringLiteral("a.png")));
    EXPECT_EQ(dir.entries(), QStringList{QStringLiteral("a.png")}) << "no settings, no temporary file";
}

// A render that cannot be done: each says why on stderr, exits 1 and leaves
// the folder exactly as it was.
struct Refused {
    const char* name;
    const char* args;
    QByteArray says;
    std::function<void(const TempDir&)> setUp;
};

void writeFiles(const TempDir& dir) {
    dir.write(QStringLiteral("kept.png"), "kept");
    dir.write(QStringLiteral("bad-header.txt"), "[another file]\r\ndrawcolor=0F0\r\n");
    dir.write(QStringLiteral("bad-colour.txt"), "[vireta design file]\r\ndrawcolor=0F0\r\nbackcolor=G00\r\n");
}

const QByteArray kDesignFailed = QStringLiteral("ﾃﾞｻﾞｲﾝ変更に失敗しました。").toUtf8();
const QByteArray kKeysRefused = "do not draw: Key1 and Key2 must be numbers of 1 or more";

const Refused kRefused[] = {
    {"NotANumber", "--render abc 7 50 30 -o out.png", kKeysRefused, writeFiles},
    {"Key1Zero", "--render 0 7 50 30 -o out.png", kKeysRefused, writeFiles},
    {"NegativeKey3", "--render 5 7 -1 30 -o out.png", kKeysRefused, writeFiles},
    {"LoneMinus", "--render 5 7 50 - -o out.png", kKeysRefused, writeFiles},
    {"LongerThanABox", "--render 5 7 1000 30 -o out.png", "does not fit in a key box", writeFiles},
    {"NeverComplete", "--render 361 371 100 50 -o out.png", "--ticks N", writeFiles},
    {"DesignHeader", "--render 5 7 50 30 -o out.png --design bad-header.txt", kDesignFailed, writeFiles},
    {"DesignColour", "--render 5 7 50 30 -o out.png --design bad-colour.txt", kDesignFailed, writeFiles},
    {"DesignMissing", "--render 5 7 50 30 -o out.png --design none.txt", kDesignFailed, writeFiles},
    {"NoSuchFolder", "--render 5 7 50 30 -o none/out.png", "Path not found", writeFiles},
    {"OntoAFolder", "--render 5 7 50 30 -o folder.png", "Is a folder",
     [](const TempDir& dir) {
         writeFiles(dir);
         dir.mkdir(QStringLiteral("folder.png"));
     }},
    {"OntoAFifo", "--render 5 7 50 30 -o fifo.png", "Not a plain file",
     [](const TempDir& dir) {
         writeFiles(dir);
         ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.png"))).constData(), 0644), 0);
     }},
    {"OntoALink", "--render 5 7 50 30 -o link.png", "Is a symbolic link",
     [](const TempDir& dir) {
         writeFiles(dir);
         ASSERT_TRUE(QFile::link(QStringLiteral("kept.png"), dir.filePath(QStringLiteral("link.png"))));
     }},
    {"OntoALinkToNothing", "--render 5 7 50 30 -o link.png", "Is a symbolic link",
     [](const TempDir& dir) {
         writeFiles(dir);
         ASSERT_TRUE(QFile::link(QStringLiteral("made.png"), dir.filePath(QStringLiteral("link.png"))));
     }},
};

// What the folder holds: names, kinds and contents.
QStringList snapshot(const TempDir& dir) {
    QStringList out;
    for (const QString& name : dir.entries()) {
        const QFileInfo info(dir.filePath(name));
        out += name + u' ' +
               (info.isSymLink() ? u'l'
                : info.isDir()   ? u'd'
                : info.isFile()  ? u'f'
                                 : u'o') +
               u' ' +
               (info.isSymLink() ? info.symLinkTarget()
                                 : QString::fromLatin1(info.isFile() ? dir.read(name).toHex() : QByteArray()));
    }
    return out;
}

class RenderRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(RenderRefused, SaysWhyAndTouchesNothing) {
    const Refused& c = GetParam();
    TempDir dir;
    c.setUp(dir);
    const QStringList before = snapshot(dir);
    const auto run = RunVireta(split(c.args), dir.path(), {}, 30);
    EXPECT_EQ(run.status, 1) << "and it ended by itself";
    EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith("vireta: ")) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(snapshot(dir), before);
}

void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Cases, RenderRefused, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

TEST(RenderRefusedAsAUser, AFolderThatMayNotBeWritten) {
    TempDir dir;
    const QString folder = dir.mkdir(QStringLiteral("locked"));
    testsupport::RunAsOrdinaryUser(
        [&] {
            ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0555), 0);
            const auto run = RunVireta(split("--render 5 7 50 30 -o locked/out.png"), dir.path());
            EXPECT_EQ(run.status, 1);
            EXPECT_TRUE(run.err.contains("Permission denied")) << run.err.toStdString();
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        },
        {dir.path(), folder});
}

// vireta FILE: the design as if dropped on the icon, once the settings are
// read; remembered only when it loads.
class DesignArgumentTest : public testsupport::ProgramTest {
protected:
    QString design(const QString& name, const QByteArray& colour) {
        return dir.write(name, "[vireta design file]\r\ndrawcolor=" + colour + "\r\n");
    }
    void remember(const QString& path) {
        dir.write(QStringLiteral("settings.ini"),
                  "[vireta settings file]\r\ndesign=" + QFile::encodeName(path) + "\r\n");
    }
};

TEST_F(DesignArgumentTest, LoadsOverTheRememberedDesign) {
    remember(design(QStringLiteral("remembered.txt"), "0F0"));
    DesignArgument = design(QStringLiteral("named.txt"), "F00");
    startProgram();
    EXPECT_EQ(Design.drawcolor, 0x0000F0);
    EXPECT_EQ(DesignPath, dir.filePath(QStringLiteral("named.txt")));
    EXPECT_TRUE(messages.empty());
}

TEST_F(DesignArgumentTest, AFailureIsShownAndNothingIsRemembered) {
    remember(design(QStringLiteral("remembered.txt"), "0F0"));
    DesignArgument = dir.write(QStringLiteral("named.txt"), "not a design\r\n");
    startProgram();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("ﾃﾞｻﾞｲﾝ変更に失敗しました。"));
    EXPECT_TRUE(DesignPath.isEmpty()) << "as after a failed drop";
    EXPECT_EQ(Design.drawcolor, 0x00F000) << "the colours loaded before stay";
}

}  // namespace
