#include "app/forms/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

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
void fireFault(std::optional<ErrorNumber>& fault) {
    if (!fault) return;
    const ErrorNumber number = *fault;
    fault.reset();
    Raise(number, QStringLiteral("File operation failed (test fault)"));
}

QString describe(const QString& what, const QString& path) {
    return QStringLiteral("%1: %2").arg(what, QDir::toNativeSeparators(path));
}

// The error with its own text and the path it met.
[[noreturn]] void raiseAt(ErrorNumber number, const QString& path) { Raise(number, describe(ErrorText(number), path)); }

[[noreturn]] void raiseWriteError(int error, const QString& path) {
    // A file-size limit on the process is a full disk as far as the file
    // is concerned: the text does not fit.
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) raiseAt(ErrDiskFull, path);
    Raise(ErrPathAccess, describe(QStringLiteral("Cannot write file"), path));
}

QByteArray folderOf(const QByteArray& file) {
    const qsizetype slash = file.lastIndexOf('/');
    if (slash < 0) return QByteArrayLiteral(".");
    if (slash == 0) return QByteArrayLiteral("/");
    return file.left(slash);
}

// A file of our own beside target, made where nothing was, so that no one
// else's file is ever opened by mistake.
int makeTemporary(const QByteArray& target, QByteArray& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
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

bool IsSymbolicLink(const QString& path) {
    struct stat st {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

QString ResolvedPath(const QString& path) {
    if (path.isEmpty()) return {};
    char* resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!resolved) return {};
    const QString out = QFile::decodeName(resolved);
    std::free(resolved);
    return out;
}

QString DanglingLinkEnd(const QString& path) {
    if (!IsSymbolicLink(path)) return {};
    QByteArray at = QFile::encodeName(path);
    // As many links as the system itself follows before it gives up.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(at.constData(), &st) != 0) return errno == ENOENT ? QFile::decodeName(at) : QString();
        if (!S_ISLNK(st.st_mode)) return {};
        QByteArray target(qsizetype(st.st_size > 0 ? st.st_size + 1 : 4096), '\0');
        const ssize_t n = ::readlink(at.constData(), target.data(), size_t(target.size()));
        if (n <= 0 || n >= target.size()) return {};
        target.truncate(n);
        at = target.startsWith('/') ? target : folderOf(at) + '/' + target;
    }
    return {};
}

TextInputFile::TextInputFile(const QString& path, qint64 limit) : limit_(limit) {
    fireFault(testing::fileFaults().openForRead);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) raiseAt(ErrFileNotFound, path);
    if (info.isDir()) Raise(ErrPathAccess, describe(QStringLiteral("Is a folder"), path));
    // A device or a pipe is no text file: /dev/zero would be read until
    // memory runs out, and a pipe blocks the open until a writer comes.
    if (!info.isFile()) Raise(ErrPathAccess, describe(QStringLiteral("Not a plain file"), path));
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        if (!info.isReadable()) raiseAt(ErrPermissionDenied, path);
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
    // One byte past the limit is enough to know that the file is too long.
    const qint64 want = limit_ < 0 ? ChunkSize : std::clamp<qint64>(limit_ + 1 - read_, 0, ChunkSize);
    if (want == 0) return false;
    buffer_.resize(had + qsizetype(want));
    const qint64 got = file_->read(buffer_.data() + had, want);
    buffer_.resize(had + (got > 0 ? qsizetype(got) : 0));
    if (got < 0) Raise(ErrPathAccess, describe(QStringLiteral("Cannot read file"), file_->fileName()));
    read_ += std::max<qint64>(got, 0);
    if (limit_ >= 0 && read_ > limit_) {
        const QString name = file_->fileName();
        close();
        Raise(ErrOverflow, describe(QStringLiteral("File too long"), name));
    }
    return got > 0;
}

bool TextInputFile::atEnd() const { return pos_ >= buffer_.size(); }

QString TextInputFile::readLine() {
    if (!file_) Raise(ErrInvalidCall, QStringLiteral("File is closed"));
    if (atEnd()) raiseAt(ErrInputPastEnd, file_->fileName());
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

TextOutputFile::TextOutputFile(const QString& path, Links links) : path_(path) {
    fireFault(testing::fileFaults().openForWrite);
    if (path.isEmpty()) Raise(ErrPathAccess, QStringLiteral("No file name"));
    target_ = QFile::encodeName(path);
    struct stat st {};
    bool exists = false;
    if (::lstat(target_.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode) && links == Links::Refuse)
            Raise(ErrPathAccess, describe(QStringLiteral("Is a symbolic link"), path));
        if (S_ISLNK(st.st_mode)) {
            // A link to a plain file (a folder of dotfiles): the file it
            // leads to is replaced, and the link stays. A link that leads
            // nowhere is not a place to make a file at.
            char* resolved = ::realpath(target_.constData(), nullptr);
            if (!resolved) Raise(ErrPathAccess, describe(QStringLiteral("Link leads nowhere"), path));
            target_ = resolved;
            std::free(resolved);
            if (::stat(target_.constData(), &st) != 0)
                Raise(ErrPathAccess, describe(QStringLiteral("Link leads nowhere"), path));
        }
        if (S_ISDIR(st.st_mode)) Raise(ErrPathAccess, describe(QStringLiteral("Is a folder"), path));
        // A pipe or a device is never replaced by a file.
        if (!S_ISREG(st.st_mode)) Raise(ErrPathAccess, describe(QStringLiteral("Not a plain file"), path));
        exists = true;
    } else if (errno != ENOENT) {
        if (errno == ENOTDIR) raiseAt(ErrPathNotFound, path);
        Raise(ErrPathAccess, describe(QStringLiteral("Cannot create file"), path));
    }
    const QByteArray folder = folderOf(target_);
    struct stat folderStat {};
    if (::stat(folder.constData(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode)) raiseAt(ErrPathNotFound, path);
    // The rename would replace a read-only file; it must be refused as
    // writing it in place would be.
    if ((exists && ::access(target_.constData(), W_OK) != 0 && errno == EACCES) ||
        (::access(folder.constData(), W_OK | X_OK) != 0 && errno == EACCES))
        raiseAt(ErrPermissionDenied, path);
    fd_ = makeTemporary(target_, temp_);
    if (fd_ < 0) {
        if (errno == EACCES || errno == EPERM) raiseAt(ErrPermissionDenied, path);
        if (errno == ENOSPC || errno == EDQUOT) raiseAt(ErrDiskFull, path);
        Raise(ErrPathAccess, describe(QStringLiteral("Cannot create file"), path));
    }
    if (exists) {
        // The new file takes the old one's permissions and, where the
        // process may give them, its owner and group.
        if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
            // Only root may give a file away; an ordinary user's file is theirs already.
        }
        if (::fchmod(fd_, st.st_mode & 07777) != 0) {
            // The file is ours: this cannot fail but on a file system without modes.
        }
    }
}

TextOutputFile::~TextOutputFile() { discard(); }

void TextOutputFile::discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.isEmpty()) ::unlink(temp_.constData());
    temp_.clear();
}

void TextOutputFile::writeLine(const QString& text) {
    QStringEncoder encoder(QStringConverter::System);
    write(encoder(text + QStringLiteral("\r\n")));
}

void TextOutputFile::write(const QByteArray& bytes) {
    if (fd_ < 0) Raise(ErrInvalidCall, QStringLiteral("File is closed"));
    if (testing::fileFaults().write) {
        // As a real write error would: the file can no longer be closed into place.
        failed_ = true;
        fireFault(testing::fileFaults().write);
    }
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            failed_ = true;
            raiseWriteError(error, path_);
        }
        p += n;
        left -= n;
    }
}

void TextOutputFile::close() {
    if (fd_ < 0) {
        if (failed_) Raise(ErrPathAccess, describe(QStringLiteral("Cannot write file"), path_));
        return;
    }
    if (failed_) {
        discard();
        Raise(ErrPathAccess, describe(QStringLiteral("Cannot write file"), path_));
    }
    // The bytes must be on the disk before the name points at them: a
    // file system that finds no room only when it writes back says so
    // here. One that cannot sync at all has nothing to report.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != ENOTSUP) {
        const int error = errno;
        discard();
        raiseWriteError(error, path_);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        const int error = errno;
        discard();
        raiseWriteError(error, path_);
    }
    if (::rename(temp_.constData(), target_.constData()) != 0) {
        const int error = errno;
        discard();
        raiseWriteError(error, path_);
    }
    temp_.clear();
    // And the new name itself, as far as the folder can be synced.
    const int folder = ::open(folderOf(target_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

}  // namespace forms
