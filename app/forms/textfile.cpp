#include "app/forms/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include "app/forms/types.h"

namespace forms {

namespace testing {
FileFaults& fileFaults() {
    static FileFaults faults;
    return faults;
}
void resetFileFaults() { fileFaults() = FileFaults{}; }
}  // namespace testing

namespace {

// Reads are done in pieces of this size; a line may span pieces.
constexpr qsizetype ChunkSize = 64 * 1024;

// The fault a test asked for, once.
void fireFault(int& fault) {
    if (fault == 0) return;
    const int number = fault;
    fault = 0;
    Raise(number, QStringLiteral("File operation failed (test fault)"));
}

QString describe(const QString& what, const QString& path) {
    return QStringLiteral("%1: %2").arg(what, QDir::toNativeSeparators(path));
}

[[noreturn]] void raiseWriteError(const QSaveFile& file, const QString& path) {
    if (file.error() == QFileDevice::ResourceError) Raise(ErrDiskFull, describe(QStringLiteral("Disk full"), path));
    Raise(ErrPathAccess, describe(QStringLiteral("Cannot write file"), path));
}

QString decodeLine(const QByteArray& bytes) {
    // Stateless: every line decodes on its own, so a broken sequence at the
    // end of one line cannot swallow the start of the next. The file's
    // opening mark has been taken off already; any later one is a character.
    QStringDecoder decoder(QStringConverter::System,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes);
}

}  // namespace

bool FileExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

TextInputFile::TextInputFile(const QString& path) {
    fireFault(testing::fileFaults().openForRead);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) Raise(ErrFileNotFound, describe(QStringLiteral("File not found"), path));
    if (info.isDir()) Raise(ErrPathAccess, describe(QStringLiteral("Is a folder"), path));
    // A device or a pipe is no text file: /dev/zero would be read until
    // memory runs out, and a pipe blocks the open until a writer comes.
    if (!info.isFile()) Raise(ErrPathAccess, describe(QStringLiteral("Not a plain file"), path));
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        if (!info.isReadable()) Raise(ErrPermissionDenied, describe(QStringLiteral("Permission denied"), path));
        Raise(ErrPathAccess, describe(QStringLiteral("Cannot open file"), path));
    }
    file_ = std::move(file);
    // A byte order mark can only be told from text once three bytes are in.
    while (buffer_.size() < 3 && fill()) {
    }
    if (buffer_.startsWith("\xEF\xBB\xBF")) pos_ = 3;
    if (pos_ >= buffer_.size()) fill();
}

TextInputFile::~TextInputFile() = default;

bool TextInputFile::fill() {
    if (!file_) return false;
    buffer_.remove(0, pos_);
    pos_ = 0;
    const qsizetype had = buffer_.size();
    buffer_.resize(had + ChunkSize);
    const qint64 got = file_->read(buffer_.data() + had, ChunkSize);
    buffer_.resize(had + (got > 0 ? qsizetype(got) : 0));
    if (got < 0) Raise(ErrPathAccess, describe(QStringLiteral("Cannot read file"), file_->fileName()));
    return got > 0;
}

bool TextInputFile::atEnd() const { return pos_ >= buffer_.size(); }

QString TextInputFile::readLine() {
    if (!file_) Raise(ErrInvalidCall, QStringLiteral("File is closed"));
    if (atEnd()) Raise(ErrInputPastEnd, describe(QStringLiteral("Input past end of file"), file_->fileName()));
    QByteArray line;
    for (;;) {
        if (pos_ >= buffer_.size() && !fill()) break;
        const char* bytes = buffer_.constData();
        const qsizetype size = buffer_.size();
        qsizetype i = pos_;
        while (i < size && bytes[i] != '\r' && bytes[i] != '\n') ++i;
        line.append(bytes + pos_, i - pos_);
        pos_ = i;
        if (i == size) continue;
        const char end = bytes[i];
        ++pos_;
        // A CR may be the first half of CR LF; its LF can lie in the next piece.
        if (end == '\r' && (pos_ < buffer_.size() || fill()) && buffer_[pos_] == '\n') ++pos_;
        break;
    }
    // Keep the buffer primed so that atEnd() can answer without reading.
    if (pos_ >= buffer_.size()) fill();
    return decodeLine(line);
}

void TextInputFile::close() {
    file_.reset();
    buffer_.clear();
    pos_ = 0;
}

TextOutputFile::TextOutputFile(const QString& path) : path_(path) {
    fireFault(testing::fileFaults().openForWrite);
    const QFileInfo info(path);
    if (path.isEmpty()) Raise(ErrPathAccess, QStringLiteral("No file name"));
    if (info.isDir()) Raise(ErrPathAccess, describe(QStringLiteral("Is a folder"), path));
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir()) Raise(ErrPathNotFound, describe(QStringLiteral("Path not found"), path));
    auto file = std::make_unique<QSaveFile>(path);
    // Never fall back to writing the file in place: that would give up the
    // promise that a failed write leaves the old file whole.
    file->setDirectWriteFallback(false);
    if (!file->open(QIODevice::WriteOnly)) {
        if ((info.exists() && !info.isWritable()) || !folder.isWritable())
            Raise(ErrPermissionDenied, describe(QStringLiteral("Permission denied"), path));
        Raise(ErrPathAccess, describe(QStringLiteral("Cannot create file"), path));
    }
    file_ = std::move(file);
}

TextOutputFile::~TextOutputFile() = default;

void TextOutputFile::writeLine(const QString& text) {
    if (!file_) Raise(ErrInvalidCall, QStringLiteral("File is closed"));
    if (testing::fileFaults().write != 0) {
        // As a real write error would: the file can no longer be committed.
        file_->cancelWriting();
        fireFault(testing::fileFaults().write);
    }
    QStringEncoder encoder(QStringConverter::System);
    const QByteArray bytes = encoder(text + QStringLiteral("\r\n"));
    if (file_->write(bytes) != bytes.size()) raiseWriteError(*file_, path_);
}

void TextOutputFile::close() {
    if (!file_) return;
    std::unique_ptr<QSaveFile> file = std::move(file_);
    if (!file->commit()) raiseWriteError(*file, path_);
}

}  // namespace forms
