#include "app/forms/textfile.h"

#include <gtest/gtest.h>

#include <QFile>

#include <optional>

#include "app/forms/types.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/temp_dir.h"

namespace {

template <typename F>
std::optional<int> errorOf(F&& call) {
    try {
        call();
    } catch (const forms::RuntimeError& e) {
        return e.Number();
    }
    return std::nullopt;
}

class TextFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        forms::testing::resetFileFaults();
    }
    void TearDown() override { forms::testing::resetFileFaults(); }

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
    const QByteArray longLine(200 * 1024, 'b');
    const QString path = dir.write(QStringLiteral("long.txt"), first + "\r\n" + longLine + "\r\nend");
    const QStringList lines = readAll(path);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QString::fromLatin1(first));
    EXPECT_EQ(lines[1], QString::fromLatin1(longLine));
    EXPECT_EQ(lines[2], QStringLiteral("end"));
}

TEST_F(TextFiles, DecodesUtf8AndReplacesWhatIsNotUtf8) {
    struct Case {
        QByteArray bytes;
        QStringList lines;
    };
    const Case cases[] = {
        {"\xE8\xA8\xAD\xE5\xAE\x9A\r\n", {QStringLiteral(u"設定")}},
        {"\xFF\xFE\x80\n", {QStringLiteral(u"\uFFFD\uFFFD\uFFFD")}},
        {QByteArray("a\0b", 3), {QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b")}},
        // The mark at the start of a file is skipped; one further on is text.
        {"\xEF\xBB\xBFx\r\n\xEF\xBB\xBFy", {QStringLiteral("x"), QStringLiteral(u"\uFEFFy")}},
    };
    for (const Case& c : cases) {
        const QString path = dir.write(QStringLiteral("text.txt"), c.bytes);
        EXPECT_EQ(readAll(path), c.lines) << c.bytes.toHex().toStdString();
    }
}

TEST_F(TextFiles, ABrokenSequenceStaysInItsLine) {
    // The first two bytes of a three-byte character, then the line end: the
    // decoder must not take the line end or the next line as the rest of it.
    const QStringList lines = readAll(dir.write(QStringLiteral("cut.txt"), "a\xE8\xA8\r\nb"));
    ASSERT_EQ(lines.size(), 2);
    ASSERT_GE(lines[0].size(), 2);
    EXPECT_EQ(lines[0][0], u'a');
    for (qsizetype i = 1; i < lines[0].size(); ++i) EXPECT_EQ(lines[0][i], QChar(0xFFFD));
    EXPECT_EQ(lines[1], QStringLiteral("b"));
}

TEST_F(TextFiles, ReadingPastTheEndFails) {
    forms::TextInputFile file(dir.write(QStringLiteral("one.txt"), "x\r\n"));
    EXPECT_FALSE(file.atEnd());
    EXPECT_EQ(file.readLine(), QStringLiteral("x"));
    EXPECT_TRUE(file.atEnd());
    EXPECT_EQ(errorOf([&] { file.readLine(); }), forms::ErrInputPastEnd);
}

TEST_F(TextFiles, OpenForReadingFails) {
    const QString folder = dir.mkdir(QStringLiteral("folder"));
    EXPECT_EQ(errorOf([&] { forms::TextInputFile f(dir.filePath(QStringLiteral("missing"))); }),
              forms::ErrFileNotFound);
    EXPECT_EQ(errorOf([&] { forms::TextInputFile f(folder); }), forms::ErrPathAccess);
    EXPECT_EQ(errorOf([&] { forms::TextInputFile f{QString()}; }), forms::ErrFileNotFound);
}

TEST_F(TextFiles, AFileThatMayNotBeReadFails) {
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
            ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            EXPECT_EQ(errorOf([&] { forms::TextOutputFile f(folder + QStringLiteral("/new.txt")); }),
                      forms::ErrPermissionDenied);
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        },
        {dir.path()});
}

TEST_F(TextFiles, WritingIsSeenOnlyAfterClose) {
    const QString path = dir.write(QStringLiteral("out.txt"), "old\r\n");
    forms::TextOutputFile file(path);
    file.writeLine(QStringLiteral("new"));
    file.writeLine(QStringLiteral("more"));
    EXPECT_EQ(dir.read(QStringLiteral("out.txt")), QByteArray("old\r\n"));
    file.close();
    EXPECT_EQ(dir.read(QStringLiteral("out.txt")), QByteArray("new\r\nmore\r\n"));
    EXPECT_EQ(dir.entries(), QStringList{QStringLiteral("out.txt")});
}

TEST_F(TextFiles, AnAbandonedWriteLeavesTheOldFileAndNoTemporary) {
    const QString path = dir.write(QStringLiteral("out.txt"), "old\r\n");
    {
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
    forms::testing::fileFaults().write = forms::ErrDiskFull;
    EXPECT_EQ(errorOf([&] { file.writeLine(QStringLiteral("new")); }), forms::ErrDiskFull);
    // A caller that goes on anyway gets an error at close, not a half file.
    EXPECT_TRUE(errorOf([&] { file.close(); }).has_value());
    EXPECT_EQ(dir.read(QStringLiteral("out.txt")), QByteArray("old\r\n"));
}

TEST_F(TextFiles, OpenForWritingFails) {
    const QString folder = dir.mkdir(QStringLiteral("folder"));
    EXPECT_EQ(errorOf([&] { forms::TextOutputFile f(folder); }), forms::ErrPathAccess);
    EXPECT_EQ(errorOf([&] { forms::TextOutputFile f(dir.filePath(QStringLiteral("none/x.txt"))); }),
              forms::ErrPathNotFound);
    EXPECT_EQ(errorOf([&] { forms::TextOutputFile f{QString()}; }), forms::ErrPathAccess);
}

TEST_F(TextFiles, FaultsFireOnceEach) {
    const QString path = dir.write(QStringLiteral("f.txt"), "x");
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

TEST_F(TextFiles, FileExistsForFilesOnly) {
    const QString file = dir.write(QStringLiteral("settings.ini"), "");
    const QString folder = dir.mkdir(QStringLiteral("folder"));
    EXPECT_TRUE(forms::FileExists(file));
    EXPECT_FALSE(forms::FileExists(folder));
    EXPECT_FALSE(forms::FileExists(dir.filePath(QStringLiteral("missing.ini"))));
    EXPECT_FALSE(forms::FileExists(QString()));
}

}  // namespace
