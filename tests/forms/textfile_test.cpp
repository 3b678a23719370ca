/*
 * Checks the line reader, the writer that puts a whole file in place, and the text decoding both
 * rely on, mostly against real files in a temporary folder. The writer works in the order open,
 * write, close, and only close makes the new text visible, so failures are judged both by the
 * error code and by what is left in the folder. Work that might hang or that limits the whole
 * process runs in a child, which answers through its exit code. Injected faults are shared state,
 * which the fixture resets around its tests.
 */
#include "app/forms/textfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <optional>
#include <thread>

#include "app/forms/types.h"
#include "tests/support/errors.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/real_faults.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::errorOf;

// A text given unit by unit: lone surrogates included, which no literal holds.
QString units(std::initializer_list<char16_t> list) {
    QString s;
    for (const char16_t u : list) s.append(QChar(u));
    return s;
}

// Gives each test its own folder, so that a listing of the folder shows exactly what the test and
// the code under it have left there.
class TextFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a folder
        // that was not made.
        ASSERT_TRUE(dir.isValid());
        forms::testing::resetFileFaults();
    }
    // A fault that was armed but never fired would otherwise hit the first matching call of a
    // later test.
    void TearDown() override { forms::testing::resetFileFaults(); }

    // Reads until atEnd rather than until readLine fails, because reading past the end is an error
    // here. An error on the way goes up to the caller.
    QStringList readAll(const QString& path) {
        forms::TextInputFile file(path);
        QStringList lines;
        while (!file.atEnd()) lines << file.readLine();
        file.close();
        return lines;
    }

    testsupport::TempDir dir;
};

TEST_F(TextFiles, LinesEndAtCrLfLfOrCr) {
    struct Case {
        QByteArray bytes;
        QStringList lines;
    };
    // A line end closes a line and does not open a new one: "x\r\n" is one line, and only a second
    // line end adds an empty one. CR LF counts once, but LF CR counts twice, so "a\n\rb" has an
    // empty line in the middle. In "a\r\r\nb" the first CR stands alone and the second belongs to
    // the LF.
    const Case cases[] = {
        {"", {}},
        {"x", {"x"}},
        {"x\r\n", {"x"}},
        {"x\n", {"x"}},
        {"x\r", {"x"}},
        {"x\r\n\r\n", {"x", ""}},
        {"\r\n", {""}},
        {"\n\n", {"", ""}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a=b\tc \r\n", {"a=b\tc "}},  // nothing but the line end is taken off
    };
    for (const Case& c : cases) {
        const QString path = dir.write(QStringLiteral("lines.txt"), c.bytes);
        EXPECT_EQ(readAll(path), c.lines) << c.bytes.toStdString();
    }
}

TEST_F(TextFiles, LinesLongerThanOneReadAndCrLfSplitAcrossTwo) {
    // The reader takes the file in 64 KiB pieces: put a CR as the last byte
    // of the first piece and its LF as the first of the second, and make a
    // line that spans several pieces.
    const QByteArray first(64 * 1024 - 1, 'a');
    // The 65535 letters above make the CR byte 65536, the last of the first piece. At 200 KiB this
    // line is longer than three pieces together.
    const QByteArray longLine(200 * 1024, 'b');
    const QString path = dir.write(QStringLiteral("long.txt"), first + "\r\n" + longLine + "\r\nend");
    const QStringList lines = readAll(path);
    // A reader that forgot the CR between two pieces would take the LF for a line end of its own
    // and return a fourth, empty line.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QString::fromLatin1(first));
    EXPECT_EQ(lines[1], QString::fromLatin1(longLine));
    EXPECT_EQ(lines[2], QStringLiteral("end"));
}

TEST_F(TextFiles, DecodesUtf8AndKeepsWhatIsNotUtf8) {
    struct Case {
        QByteArray bytes;
        QStringList lines;
    };
    // A byte that is not part of valid UTF-8 becomes the lone surrogate 0xDC00 plus the byte, so
    // 0xFF turns into 0xDCFF. The text with a NUL needs its length given, or it would end at the
    // NUL.
    const Case cases[] = {
        {"\xE8\xA8\xAD\xE5\xAE\x9A\r\n", {QStringLiteral(u"設定")}},
        {"\xFF\xFE\x80\n", {units({0xDCFF, 0xDCFE, 0xDC80})}},
        {QByteArray("a\0b", 3), {QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b")}},
        // The mark at the start of a file is skipped; one further on is text.
        {"\xEF\xBB\xBFx\r\n\xEF\xBB\xBFy", {QStringLiteral("x"), QStringLiteral(u"\uFEFFy")}},
    };
    for (const Case& c : cases) {
        const QString path = dir.write(QStringLiteral("text.txt"), c.bytes);
        // Shown as hex, since several of these bytes cannot be printed.
        EXPECT_EQ(readAll(path), c.lines) << c.bytes.toHex().toStdString();
    }
}

TEST_F(TextFiles, ABrokenSequenceStaysInItsLine) {
    // The first two bytes of a three-byte character, then the line end: the
    // decoder must not take the line end or the next line as the rest of it.
    const QStringList lines = readAll(dir.write(QStringLiteral("cut.txt"), "a\xE8\xA8\r\nb"));
    ASSERT_EQ(lines.size(), 2);
    // Both bytes of the cut character are kept one by one: 0xE8 as 0xDCE8 and 0xA8 as 0xDCA8.
    EXPECT_EQ(lines[0], units({u'a', 0xDCE8, 0xDCA8}));
    EXPECT_EQ(lines[1], QStringLiteral("b"));
}

// Decoding and encoding again must give back the same bytes, whether or not they are valid UTF-8;
// otherwise a name or text would change merely by passing through the program.
TEST(TextCodec, EveryByteSequenceComesBackAsItWas) {
    struct Case {
        const char* what;
        QByteArray bytes;
        qsizetype characters;  // UTF-16 units of the decoded text
    };
    // Valid characters count as UTF-16 does: the second case has one unit for each of the first
    // two characters and a pair for the last, 4 in all. Invalid bytes count one each, so
    // "\xFF\xFE.txt" gives 2 + 4 = 6. Overlong forms, encoded surrogates and values beyond
    // U+10FFFF are invalid too, and must not be decoded into a character that would encode
    // differently.
    const Case cases[] = {
        {"ASCII", "abc", 3},
        {"two, three and four bytes", "\xC3\xA9\xE8\xA8\xAD\xF0\x9F\x98\x80", 4},
        {"a name no UTF-8 holds", "\xFF\xFE.txt", 6},
        {"an overlong slash", "\xC0\xAF", 2},
        {"an encoded surrogate", "\xED\xA0\x80", 3},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 4},
        {"cut short at the end", "a\xF0\x9F\x98", 4},
        {"a lone continuation byte", "\x80x", 2},
        {"NUL", QByteArray("a\0b", 3), 3},
    };
    for (const Case& c : cases) {
        const QString text = forms::DecodeText(c.bytes);
        EXPECT_EQ(text.size(), c.characters) << c.what;
        EXPECT_EQ(forms::EncodeText(text), c.bytes) << c.what;
    }
    // Well-formed text is plain UTF-8 both ways; half a pair cannot be kept.
    EXPECT_EQ(forms::EncodeText(QStringLiteral(u"設定")), QByteArray("\xE8\xA8\xAD\xE5\xAE\x9A"));
    // 0xD800 lies outside the range that stands for kept bytes, so there is no byte to restore and
    // the replacement character U+FFFD is written.
    EXPECT_EQ(forms::EncodeText(QString(QChar(0xD800))), QByteArray("\xEF\xBF\xBD"));
}

TEST_F(TextFiles, ReadingPastTheEndFails) {
    forms::TextInputFile file(dir.write(QStringLiteral("one.txt"), "x\r\n"));
    EXPECT_FALSE(file.atEnd());
    EXPECT_EQ(file.readLine(), QStringLiteral("x"));
    // The line end after "x" is used up with the line, so the end is reached at once and no empty
    // line follows.
    EXPECT_TRUE(file.atEnd());
    EXPECT_EQ(errorOf([&] { file.readLine(); }), forms::ErrInputPastEnd);
}

TEST_F(TextFiles, OpenForReadingFails) {
    const QString folder = dir.mkdir(QStringLiteral("folder"));
    // The constructor opens the file, so building the object is enough to get the error.
    EXPECT_EQ(errorOf([&] { forms::TextInputFile f(dir.filePath(QStringLiteral("missing"))); }),
              forms::ErrFileNotFound);
    EXPECT_EQ(errorOf([&] { forms::TextInputFile f(folder); }), forms::ErrPathAccess);
    // The braces matter: with round brackets this would declare a function and open nothing.
    EXPECT_EQ(errorOf([&] { forms::TextInputFile f{QString()}; }), forms::ErrFileNotFound);
}

TEST_F(TextFiles, ANameHoldingNulNamesNoFileNotTheOneBeforeIt) {
    // The system would read the name only up to the NUL, and find "good".
    const QString good = dir.write(QStringLiteral("good"), "x\r\n");
    // The part before the NUL is the path of an existing file, so a name cut short there would be
    // found.
    const QString cut = good + QChar(u'\0') + QStringLiteral(".txt");
    EXPECT_FALSE(forms::FileExists(cut));
    EXPECT_EQ(errorOf([&] { forms::TextInputFile f(cut); }), forms::ErrFileNotFound);
    // The codes differ by direction: a name that cannot exist is "not found" for reading but an
    // access error for writing.
    EXPECT_EQ(errorOf([&] { forms::TextOutputFile f(cut); }), forms::ErrPathAccess);
    EXPECT_EQ(readAll(good), QStringList{QStringLiteral("x")});
}

TEST_F(TextFiles, WhatIsNotAPlainFileIsRefusedWithoutWaiting) {
    // Each would keep a reader waiting or reading for ever.
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // Nobody ever writes to this pipe, so a plain blocking open for reading would wait without
    // end.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(fifo, link));
    for (const QString& path : {fifo, link, QStringLiteral("/dev/zero"), QStringLiteral("/dev/tty")}) {
        // The child has five seconds, so a reader that hangs fails this test instead of stalling
        // the whole run. Exit code 0 would mean that the open went through.
        const testsupport::ChildEnd end = testsupport::RunInChild(
            [&] { return errorOf([&] { forms::TextInputFile f(path); }).value_or(0); }, std::chrono::seconds(5));
        EXPECT_FALSE(end.timedOut) << path.toStdString();
        EXPECT_EQ(end.exitCode, forms::ErrPathAccess) << path.toStdString();
    }
}

TEST_F(TextFiles, APipeSwappedInBetweenNeverBlocksTheOpen) {
    // Another process exchanges a plain file and a pipe under one name as
    // fast as it can: whichever the open meets, it returns.
    const QString path = dir.write(QStringLiteral("settings.ini"), "[x]\r\n");
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const testsupport::ChildEnd end = testsupport::RunInChild(
        [&] {
            // Encoded before the thread starts and alive until after the join, since the thread
            // uses their raw pointers.
            const QByteArray a = QFile::encodeName(path), b = QFile::encodeName(fifo);
            std::atomic<bool> stop{false};
            // The exchange is a single step, so the name is never missing: an open meets either
            // the file or the pipe. A check of the name followed by a separate blocking open could
            // pass on the file and then wait on the pipe.
            std::thread swapper([&] {
                while (!stop) ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE);
            });
            int plain = 0, refused = 0;
            for (int i = 0; i < 3000; ++i) {
                if (errorOf([&] { forms::TextInputFile f(path); }) == forms::ErrPathAccess)
                    ++refused;
                else
                    ++plain;
            }
            // The flag has to be set before the join, which would otherwise wait for a loop that
            // does not end.
            stop = true;
            swapper.join();
            // Both must have been met, or the race was not run.
            return plain > 0 && refused > 0 ? 0 : 1;
        },
        std::chrono::seconds(20));
    EXPECT_FALSE(end.timedOut) << "an open waited for a writer";
    EXPECT_EQ(end.exitCode, 0);
}

TEST_F(TextFiles, OnlyOurOwnTemporariesFromEarlierRunsAreRemoved) {
    const QString target = dir.write(QStringLiteral("settings.ini"), "[x]\r\n");
    // Puts the modification time an hour back and leaves the access time alone. Links are not
    // followed, so an aged link does not age its target. It must come after the writing, which
    // sets the time to now.
    const auto age = [&](const QString& name) {
        const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dir.filePath(name)).constData(), times, AT_SYMLINK_NOFOLLOW),
                  0);
    };
    // Only the first two names should go: the target's name, a part in small letters or digits,
    // then ".tmp". Each of the others misses by one thing: capitals, no middle part, another
    // file's name, or a further ending.
    for (const char* name : {"settings.ini.k3x9q0a7b.tmp", "settings.ini.0.tmp", "settings.ini.FOO.tmp",
                             "settings.ini.tmp", "other.ini.k3x9.tmp", "settings.ini.k3x9.tmp.bak"}) {
        dir.write(QString::fromLatin1(name), "left over\r\n");
        age(QString::fromLatin1(name));
    }
    // The name fits, but the file is fresh, and its age is all that tells it from a leftover.
    dir.write(QStringLiteral("settings.ini.inuse.tmp"), "being written now\r\n");  // this run's
    // The folder, and the link made next, fit by name and age; they stay because they are not
    // plain files.
    dir.mkdir(QStringLiteral("settings.ini.dir.tmp"));
    age(QStringLiteral("settings.ini.dir.tmp"));
    ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral("settings.ini.link.tmp"))));
    age(QStringLiteral("settings.ini.link.tmp"));

    forms::RemoveStaleTemporaries(target);

    QStringList left = dir.entries();
    // The sort goes by character code, which puts the capitals of FOO before the small letters.
    left.sort();
    EXPECT_EQ(left, (QStringList{"other.ini.k3x9.tmp", "settings.ini", "settings.ini.FOO.tmp", "settings.ini.dir.tmp",
                                 "settings.ini.inuse.tmp", "settings.ini.k3x9.tmp.bak", "settings.ini.link.tmp",
                                 "settings.ini.tmp"}));

    // Through a link, the write's temporaries lie beside the file it leads to.
    const QString real = dir.mkdir(QStringLiteral("dotfiles"));
    dir.write(QStringLiteral("dotfiles/vireta.ini"), "[x]\r\n");
    dir.write(QStringLiteral("dotfiles/vireta.ini.k3x9.tmp"), "left over\r\n");
    age(QStringLiteral("dotfiles/vireta.ini.k3x9.tmp"));
    ASSERT_TRUE(QFile::link(real + QStringLiteral("/vireta.ini"), dir.filePath(QStringLiteral("linked.ini"))));
    // Called with the link's path, it must search the folder of the target and match the target's
    // name, not "linked.ini".
    forms::RemoveStaleTemporaries(dir.filePath(QStringLiteral("linked.ini")));
    EXPECT_EQ(QDir(real).entryList(QDir::Files), QStringList{QStringLiteral("vireta.ini")});
}

TEST_F(TextFiles, AFileThatMayNotBeReadFails) {
    // Root may read a file whatever its mode says, so the refusal can only be seen as an ordinary
    // user.
    testsupport::RunAsOrdinaryUser(
        [&] {
            const QString path = dir.write(QStringLiteral("secret.txt"), "x\r\n");
            ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
            EXPECT_EQ(errorOf([&] { forms::TextInputFile f(path); }), forms::ErrPermissionDenied);
        },
        {dir.path()});
}

TEST_F(TextFiles, WhatMayNotBeWrittenFailsAndStaysAsItWas) {
    testsupport::RunAsOrdinaryUser(
        [&] {
            // A read-only file in a folder that may be written: replacing it by
            // a rename would work, but it must be refused as writing it would be.
            const QString readOnly = dir.write(QStringLiteral("read-only.ini"), "old\r\n");
            ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
            EXPECT_EQ(errorOf([&] { forms::TextOutputFile f(readOnly); }), forms::ErrPermissionDenied);
            EXPECT_EQ(dir.read(QStringLiteral("read-only.ini")), QByteArray("old\r\n"));

            const QString folder = dir.mkdir(QStringLiteral("locked"));
            // The folder can still be entered and listed, but nothing can be created in it,
            // neither the new file nor a temporary.
            ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            EXPECT_EQ(errorOf([&] { forms::TextOutputFile f(folder + QStringLiteral("/new.txt")); }),
                      forms::ErrPermissionDenied);
            // Without the write permission an ordinary user could not remove anything from the
            // folder, so it is given back.
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        },
        {dir.path()});
}

TEST_F(TextFiles, WritingIsSeenOnlyAfterClose) {
    const QString path = dir.write(QStringLiteral("out.txt"), "old\r\n");
    forms::TextOutputFile file(path);
    file.writeLine(QStringLiteral("new"));
    file.writeLine(QStringLiteral("more"));
    // Until close, anyone who reads the path gets the old text whole, never a mixture.
    EXPECT_EQ(dir.read(QStringLiteral("out.txt")), QByteArray("old\r\n"));
    file.close();
    EXPECT_EQ(dir.read(QStringLiteral("out.txt")), QByteArray("new\r\nmore\r\n"));
    // The temporary must be gone as well once the new text is in place.
    EXPECT_EQ(dir.entries(), QStringList{QStringLiteral("out.txt")});
}

TEST_F(TextFiles, AnAbandonedWriteLeavesTheOldFileAndNoTemporary) {
    const QString path = dir.write(QStringLiteral("out.txt"), "old\r\n");
    {
        // Leaving the block destroys the writer without a close, which is how a write is given up.
        // The second block does the same for a name that did not exist, and no file may appear
        // there.
        forms::TextOutputFile file(path);
        file.writeLine(QStringLiteral("new"));
    }
    {
        forms::TextOutputFile file(dir.filePath(QStringLiteral("never.txt")));
        file.writeLine(QStringLiteral("x"));
    }
    EXPECT_EQ(dir.read(QStringLiteral("out.txt")), QByteArray("old\r\n"));
    EXPECT_EQ(dir.entries(), QStringList{QStringLiteral("out.txt")});
}

TEST_F(TextFiles, AFailedWriteCannotBeClosedIntoPlace) {
    const QString path = dir.write(QStringLiteral("out.txt"), "old\r\n");
    forms::TextOutputFile file(path);
    // Armed after the open, so that the first write meets it.
    forms::testing::fileFaults().write = forms::ErrDiskFull;
    EXPECT_EQ(errorOf([&] { file.writeLine(QStringLiteral("new")); }), forms::ErrDiskFull);
    // A caller that goes on anyway gets an error at close, not a half file.
    EXPECT_TRUE(errorOf([&] { file.close(); }).has_value());
    EXPECT_EQ(dir.read(QStringLiteral("out.txt")), QByteArray("old\r\n"));
}

TEST_F(TextFiles, OpenForWritingFails) {
    const QString folder = dir.mkdir(QStringLiteral("folder"));
    EXPECT_EQ(errorOf([&] { forms::TextOutputFile f(folder); }), forms::ErrPathAccess);
    // A missing parent folder has its own code, different from the one for a path that exists but
    // cannot be written as a file.
    EXPECT_EQ(errorOf([&] { forms::TextOutputFile f(dir.filePath(QStringLiteral("none/x.txt"))); }),
              forms::ErrPathNotFound);
    EXPECT_EQ(errorOf([&] { forms::TextOutputFile f{QString()}; }), forms::ErrPathAccess);
}

TEST_F(TextFiles, FaultsFireOnceEach) {
    const QString path = dir.write(QStringLiteral("f.txt"), "x");
    // Three faults are armed together, and each waits for its own kind of call. The write fault
    // therefore outlasts the failed opens and hits the first writeLine; the last write, with
    // nothing armed any more, goes through.
    auto& faults = forms::testing::fileFaults();
    faults.openForRead = forms::ErrPermissionDenied;
    faults.openForWrite = forms::ErrPathAccess;
    faults.write = forms::ErrDiskFull;
    EXPECT_EQ(errorOf([&] { forms::TextInputFile f(path); }), forms::ErrPermissionDenied);
    EXPECT_EQ(errorOf([&] { forms::TextInputFile f(path); }), std::nullopt);
    EXPECT_EQ(errorOf([&] { forms::TextOutputFile f(path); }), forms::ErrPathAccess);
    EXPECT_EQ(errorOf([&] {
                  forms::TextOutputFile f(path);
                  f.writeLine(QStringLiteral("a"));
              }),
              forms::ErrDiskFull);
    EXPECT_EQ(errorOf([&] {
                  forms::TextOutputFile f(path);
                  f.writeLine(QStringLiteral("b"));
                  f.close();
              }),
              std::nullopt);
    EXPECT_EQ(dir.read(QStringLiteral("f.txt")), QByteArray("b\r\n"));
}

// The text of a settings file that needs more than one page of the disk.
QString longText() { return QString(5000, u'x'); }

TEST_F(TextFiles, AFullDiskLeavesTheOldFileWholeAndNoTemporary) {
    const QString folder = dir.mkdir(QStringLiteral("disk"));
    const testsupport::SmallDisk disk(folder, 64);
    // The small disk cannot be mounted everywhere, so the test is skipped with the reason instead
    // of failing.
    if (!disk.mounted()) GTEST_SKIP() << disk.whyNot();
    const QString path = folder + QStringLiteral("/settings.ini");
    const QByteArray old = "[vireta settings file]\r\nleft=1500\r\ntop=750\r\n";
    {
        // Written with plain QFile, not with the class under test. The inner block closes the
        // file, and so flushes it, before the disk is filled.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(old), old.size());
    }
    ASSERT_TRUE(disk.fill(QStringLiteral("filler")));
    // Taken after the filling, so the filler is in both listings. Hidden entries are included, or
    // a temporary with a leading dot would go unnoticed.
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    // The whole sequence is wrapped because the error may come from the write or only from the
    // close, when buffered text reaches the disk.
    EXPECT_EQ(errorOf([&] {
                  forms::TextOutputFile file(path);
                  file.writeLine(longText());
                  file.close();
              }),
              forms::ErrDiskFull);
    // The same for a path with no file yet: not even an empty one may remain.
    EXPECT_EQ(errorOf([&] {
                  forms::TextOutputFile file(folder + QStringLiteral("/new.ini"));
                  file.writeLine(QStringLiteral("x"));
                  file.close();
              }),
              forms::ErrDiskFull);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

TEST_F(TextFiles, AFileSizeLimitLeavesTheOldFileWholeAndNoTemporary) {
    const QString path = dir.write(QStringLiteral("settings.ini"), "old\r\n");
    // Reported in the exit code: 0 when the write seemed to work.
    const testsupport::ChildEnd end = testsupport::RunInChild([&] {
        // The limit holds for the whole process, hence the child. 100 bytes are far below the 5000
        // to be written, and 99 reports that the limit could not be set.
        if (!testsupport::LimitFileSize(100)) return 99;
        const auto error = errorOf([&] {
            forms::TextOutputFile file(path);
            file.writeLine(longText());
            file.close();
        });
        return error.value_or(0);
    });
    // Going over the limit raises a signal that ends a process by default, so the message names
    // the signal in case the child died of it.
    EXPECT_EQ(end.exitCode, forms::ErrDiskFull) << "signal " << end.signal;
    EXPECT_EQ(dir.read(QStringLiteral("settings.ini")), QByteArray("old\r\n"));
    EXPECT_EQ(dir.entries(), QStringList{QStringLiteral("settings.ini")});
}

// What lies at a path, without following it: enough to tell whether a
// write replaced a node it should not have.
QString nodeAt(const QString& path) {
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (lstat(native.constData(), &st) != 0) return QStringLiteral("nothing");
    // Only the last part of the target is kept, so the result does not depend on where the
    // temporary folder lies.
    if (S_ISLNK(st.st_mode)) return QStringLiteral("link to ") + QFile::symLinkTarget(path).section(u'/', -1);
    if (S_ISFIFO(st.st_mode)) return QStringLiteral("pipe");
    if (S_ISCHR(st.st_mode)) return QStringLiteral("device %1:%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev));
    if (S_ISDIR(st.st_mode)) return QStringLiteral("folder");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("unreadable file");
    // Percent encoding makes the line end visible: "new" with CR LF reads "new%0D%0A".
    return QStringLiteral("file ") + QString::fromLatin1(f.readAll().toPercentEncoding());
}

// Writes over each kind of node in turn: the device nodes (devices) or
// every other kind.
void writeOverEachNode(bool devices) {
    struct Case {
        const char* name;
        bool device;
        // Takes the folder as a parameter because each case runs in a fresh one.
        std::function<void(const testsupport::TempDir&)> make;  // makes out.txt and what it leads to
        std::optional<int> error;
        QString out, target;  // what lies at out.txt and at target afterwards
    };
    const auto link = [](const testsupport::TempDir& d, const char* to) {
        // The link's text is relative, so it is resolved from the folder that holds the link.
        ASSERT_EQ(symlink(to, QFile::encodeName(d.filePath(QStringLiteral("out.txt"))).constData()), 0);
    };
    const auto fifo = [](const testsupport::TempDir& d, const char* name) {
        ASSERT_EQ(mkfifo(QFile::encodeName(d.filePath(QString::fromLatin1(name))).constData(), 0600), 0);
    };
    // The numbers of the device that discards what is written to it.
    const auto device = [](const testsupport::TempDir& d, const char* name) {
        ASSERT_EQ(
            mknod(QFile::encodeName(d.filePath(QString::fromLatin1(name))).constData(), S_IFCHR | 0600, makedev(1, 3)),
            0);
    };
    // The rule behind the table: a plain file is replaced, or made where nothing lies. Links are
    // followed to the end and stay links, so the new text lands in the target. A link that leads
    // nowhere or to itself is refused, as are pipes, folders and devices, and everything then
    // stays as it was.
    const Case cases[] = {
        {"nothing there", false, [](const testsupport::TempDir&) {}, std::nullopt, QStringLiteral("file new%0D%0A"),
         QStringLiteral("nothing")},
        {"a link to a plain file", false,
         [&](const testsupport::TempDir& d) {
             d.write(QStringLiteral("target"), "old\r\n");
             link(d, "target");
         },
         std::nullopt, QStringLiteral("link to target"), QStringLiteral("file new%0D%0A")},
        {"a link to a link to a plain file", false,
         [&](const testsupport::TempDir& d) {
             d.write(QStringLiteral("target"), "old\r\n");
             ASSERT_EQ(symlink("target", QFile::encodeName(d.filePath(QStringLiteral("middle"))).constData()), 0);
             link(d, "middle");
         },
         std::nullopt, QStringLiteral("link to middle"), QStringLiteral("file new%0D%0A")},
        {"a dangling link", false, [&](const testsupport::TempDir& d) { link(d, "target"); }, forms::ErrPathAccess,
         QStringLiteral("link to target"), QStringLiteral("nothing")},
        {"a link to itself", false, [&](const testsupport::TempDir& d) { link(d, "out.txt"); }, forms::ErrPathAccess,
         QStringLiteral("link to out.txt"), QStringLiteral("nothing")},
        {"a pipe", false, [&](const testsupport::TempDir& d) { fifo(d, "out.txt"); }, forms::ErrPathAccess,
         QStringLiteral("pipe"), QStringLiteral("nothing")},
        {"a link to a pipe", false,
         [&](const testsupport::TempDir& d) {
             fifo(d, "target");
             link(d, "target");
         },
         forms::ErrPathAccess, QStringLiteral("link to target"), QStringLiteral("pipe")},
        {"a link to a folder", false,
         [&](const testsupport::TempDir& d) {
             d.mkdir(QStringLiteral("target"));
             link(d, "target");
         },
         forms::ErrPathAccess, QStringLiteral("link to target"), QStringLiteral("folder")},
        {"a device", true, [&](const testsupport::TempDir& d) { device(d, "out.txt"); }, forms::ErrPathAccess,
         QStringLiteral("device 1:3"), QStringLiteral("nothing")},
        {"a link to a device", true,
         [&](const testsupport::TempDir& d) {
             device(d, "target");
             link(d, "target");
         },
         forms::ErrPathAccess, QStringLiteral("link to target"), QStringLiteral("device 1:3")},
    };
    for (const Case& c : cases) {
        if (c.device != devices) continue;
        SCOPED_TRACE(c.name);
        const testsupport::TempDir d;
        c.make(d);
        EXPECT_EQ(errorOf([&] {
                      forms::TextOutputFile file(d.filePath(QStringLiteral("out.txt")));
                      file.writeLine(QStringLiteral("new"));
                      file.close();
                  }),
                  c.error);
        // Both places are checked: a rename onto the link itself would leave a plain file at
        // out.txt and the old text at the target.
        EXPECT_EQ(nodeAt(d.filePath(QStringLiteral("out.txt"))), c.out);
        EXPECT_EQ(nodeAt(d.filePath(QStringLiteral("target"))), c.target);
        // Nothing else is left beside them, no temporary above all.
        for (const QString& name : d.entries())
            EXPECT_TRUE(name == u"out.txt" || name == u"target" || name == u"middle") << name.toStdString();
    }
}

TEST_F(TextFiles, OnlyAPlainFileIsReplacedOrOneMadeWhereNothingIs) { writeOverEachNode(false); }

TEST_F(TextFiles, ADeviceIsNeverReplaced) {
    // Elsewhere mknod would fail while the case is set up, before the writer is tried at all.
    if (geteuid() != 0) GTEST_SKIP() << "only root may make a device node";
    writeOverEachNode(true);
}

TEST_F(TextFiles, BytesGoAsTheyAreAndALinkMayBeRefused) {
    // The length is given because the bytes hold a NUL. The CR, LF and lone CR among them would
    // show any treatment as lines.
    const QByteArray bytes("\x89PNG\r\n\x1a\n\0\r", 10);
    forms::TextOutputFile file(dir.filePath(QStringLiteral("out.png")), forms::TextOutputFile::Links::Refuse);
    file.write(bytes);
    file.close();
    EXPECT_EQ(dir.read(QStringLiteral("out.png")), bytes) << "no line end added, none changed";

    dir.write(QStringLiteral("target"), "old\r\n");
    ASSERT_EQ(symlink("target", QFile::encodeName(dir.filePath(QStringLiteral("link"))).constData()), 0);
    // The refusal already comes from the constructor, even though the link leads to a plain file
    // that could be written by default.
    EXPECT_EQ(errorOf([&] {
                  forms::TextOutputFile refused(dir.filePath(QStringLiteral("link")),
                                                forms::TextOutputFile::Links::Refuse);
              }),
              forms::ErrPathAccess);
    EXPECT_EQ(nodeAt(dir.filePath(QStringLiteral("link"))), QStringLiteral("link to target"));
    EXPECT_EQ(nodeAt(dir.filePath(QStringLiteral("target"))), QStringLiteral("file old%0D%0A"));
    EXPECT_EQ(dir.entries(),
              (QStringList{QStringLiteral("link"), QStringLiteral("out.png"), QStringLiteral("target")}));
}

TEST_F(TextFiles, AReplacedFileKeepsItsPermissions) {
    const QString path = dir.write(QStringLiteral("out.txt"), "old\r\n");
    // The new text arrives as a new file, which would have default permissions unless the old ones
    // were carried over. Group read without any right for others is a mode worth telling apart.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    forms::TextOutputFile file(path);
    file.writeLine(QStringLiteral("new"));
    file.close();
    // Qt reports the rights of the current user next to those of the owner. The test owns the
    // file, so the User flags appear although they were never set.
    EXPECT_EQ(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                            QFileDevice::WriteUser | QFileDevice::ReadGroup);
}

TEST_F(TextFiles, AReadWithALimitStopsJustPastIt) {
    struct Case {
        QByteArray bytes;
        qint64 limit;
        std::optional<int> error;
    };
    const QByteArray line(100, 'x');
    // The limit counts bytes, line ends included, and may be reached exactly: 100 + 2 + 100 = 202
    // passes, while 201 is one too few. A limit of 0 still admits an empty file.
    const Case cases[] = {
        {line + "\r\n" + line, 202, std::nullopt},
        {line + "\r\n" + line, 201, forms::ErrOverflow},
        {"", 0, std::nullopt},
        {"x", 0, forms::ErrOverflow},
        // One line far longer than the reader's pieces, well past the limit.
        {QByteArray(300 * 1024, 'y'), 70 * 1024, forms::ErrOverflow},
    };
    for (const Case& c : cases) {
        const QString path = dir.write(QStringLiteral("limited.txt"), c.bytes);
        // Opening and reading are wrapped together, so the error counts whichever of them raises
        // it.
        EXPECT_EQ(errorOf([&] {
                      forms::TextInputFile file(path, c.limit);
                      while (!file.atEnd()) file.readLine();
                  }),
                  c.error)
            << c.bytes.size() << " bytes, limit " << c.limit;
    }
}

TEST_F(TextFiles, FileExistsForFilesOnly) {
    const QString file = dir.write(QStringLiteral("settings.ini"), "");
    const QString folder = dir.mkdir(QStringLiteral("folder"));
    // An empty file exists like any other; a folder, a missing path and an empty name do not
    // count.
    EXPECT_TRUE(forms::FileExists(file));
    EXPECT_FALSE(forms::FileExists(folder));
    EXPECT_FALSE(forms::FileExists(dir.filePath(QStringLiteral("missing.ini"))));
    EXPECT_FALSE(forms::FileExists(QString()));
}

}  // namespace
