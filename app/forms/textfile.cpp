#include "app/forms/textfile.h"

#include <QDir>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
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
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// When this run began: a temporary file of ours older than that was left by
// a run that ended between making it and renaming it.
const timespec runStarted = [] {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

// Our temporary files are the target's name, a dot, a base-36 number and
// ".tmp" (makeTemporary).
bool isOurTemporary(const QByteArray& entry, const QByteArray& target) {
    if (entry.size() < target.size() + 6 || !entry.startsWith(target + '.') || !entry.endsWith(".tmp")) return false;
    const QByteArray number = entry.mid(target.size() + 1, entry.size() - target.size() - 5);
    if (number.isEmpty() || number.size() > 13) return false;
    return std::all_of(number.begin(), number.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

}  // namespace

QString DecodeText(const QByteArray& bytes) {
    // UTF-8, but a byte that is not part of a well-formed character becomes
    // the lone surrogate U+DC00 + byte, which no UTF-8 text can hold: the
    // text reads as the person wrote it, and EncodeText gives the very
    // bytes back, so a file name in another encoding still names its file.
    QString out;
    out.reserve(bytes.size());
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned c = b[i];
        if (c < 0x80) {
            out.append(QChar(char16_t(c)));
            ++i;
            continue;
        }
        int extra = 0;
        char32_t code = 0, least = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, code = c & 0x1F, least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, code = c & 0x0F, least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, code = c & 0x07, least = 0x10000;
        }
        bool good = extra > 0;
        for (int k = 1; good && k <= extra; ++k) {
            if (i + k >= n || (b[i + k] & 0xC0) != 0x80)
                good = false;
            else
                code = (code << 6) | (b[i + k] & 0x3F);
        }
        good = good && code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (!good) {
            out.append(QChar(char16_t(0xDC00 + c)));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            out.append(QChar::highSurrogate(code));
            out.append(QChar::lowSurrogate(code));
        } else {
            out.append(QChar(char16_t(code)));
        }
        i += extra + 1;
    }
    return out;
}

QByteArray EncodeText(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        char32_t code = u;
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            code = QChar::surrogateToUcs4(u, text[i + 1].unicode());
            ++i;
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out.append(char(u - 0xDC00));  // a byte DecodeText kept
            continue;
        } else if (QChar::isSurrogate(u)) {
            code = 0xFFFD;  // half a character: nothing to give back
        }
        if (code < 0x80) {
            out.append(char(code));
        } else if (code < 0x800) {
            out.append(char(0xC0 | (code >> 6)));
            out.append(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.append(char(0xE0 | (code >> 12)));
            out.append(char(0x80 | ((code >> 6) & 0x3F)));
            out.append(char(0x80 | (code & 0x3F)));
        } else {
            out.append(char(0xF0 | (code >> 18)));
            out.append(char(0x80 | ((code >> 12) & 0x3F)));
            out.append(char(0x80 | ((code >> 6) & 0x3F)));
            out.append(char(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

QByteArray FileNameBytes(const QString& path) {
    // No name on the system holds a NUL byte, and the system would read such
    // a name only up to it, which may name another file: the empty name
    // names no file at all.
    if (path.contains(QChar(u'\0'))) return {};
    return EncodeText(path);
}
QString FileNameFromBytes(const QByteArray& name) { return DecodeText(name); }

void RemoveStaleTemporaries(const QString& path) {
    // A link's file is written beside the file it leads to, and so are the
    // temporaries of that write.
    QByteArray target = FileNameBytes(path);
    if (IsSymbolicLink(path)) {
        if (char* resolved = ::realpath(target.constData(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }
    const QByteArray folder = folderOf(target);
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray name = slash < 0 ? target : target.mid(slash + 1);
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray entryName(entry->d_name);
        if (!isOurTemporary(entryName, name)) continue;
        const QByteArray full = folder + '/' + entryName;
        struct stat st {};
        // A link or anything but a plain file with our name is someone
        // else's doing, and a file from this run or a later one is in use.
        if (::lstat(full.constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const bool older = st.st_mtim.tv_sec < runStarted.tv_sec ||
                           (st.st_mtim.tv_sec == runStarted.tv_sec && st.st_mtim.tv_nsec < runStarted.tv_nsec);
        if (older) ::unlink(full.constData());
    }
    ::closedir(dir);
}

bool FileExists(const QString& path) {
    struct stat st {};
    return !path.isEmpty() && ::stat(FileNameBytes(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsSymbolicLink(const QString& path) {
    struct stat st {};
    return !path.isEmpty() && ::lstat(FileNameBytes(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

QString ResolvedPath(const QString& path) {
    if (path.isEmpty()) return {};
    char* resolved = ::realpath(FileNameBytes(path).constData(), nullptr);
    if (!resolved) return {};
    const QString out = FileNameFromBytes(resolved);
    std::free(resolved);
    return out;
}

QString DanglingLinkEnd(const QString& path) {
    if (!IsSymbolicLink(path)) return {};
    QByteArray at = FileNameBytes(path);
    // As many links as the system itself follows before it gives up.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(at.constData(), &st) != 0) return errno == ENOENT ? FileNameFromBytes(at) : QString();
        if (!S_ISLNK(st.st_mode)) return {};
        QByteArray target(qsizetype(st.st_size > 0 ? st.st_size + 1 : 4096), '\0');
        const ssize_t n = ::readlink(at.constData(), target.data(), size_t(target.size()));
        if (n <= 0 || n >= target.size()) return {};
        target.truncate(n);
        at = target.startsWith('/') ? target : folderOf(at) + '/' + target;
    }
    return {};
}

TextInputFile::TextInputFile(const QString& path, qint64 limit) : path_(path), limit_(limit) {
    fireFault(testing::fileFaults().openForRead);
    if (path.isEmpty()) raiseAt(ErrFileNotFound, path);
    // Opened without waiting and only then looked at: a name checked first
    // and opened after may by then name a pipe, whose open would wait for a
    // writer that never comes. What the descriptor is decides.
    const int fd = ::open(FileNameBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) raiseAt(ErrFileNotFound, path);
        if (errno == EACCES || errno == EPERM) raiseAt(ErrPermissionDenied, path);
        if (errno == ENOTDIR) raiseAt(ErrFileNotFound, path);
        Raise(ErrPathAccess, describe(QStringLiteral("Cannot open file"), path));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        // A device or a pipe is no text file: /dev/zero would be read until
        // memory runs out, and a pipe waits for a writer.
        Raise(ErrPathAccess,
              describe(folder ? QStringLiteral("Is a folder") : QStringLiteral("Not a plain file"), path));
    }
    fd_ = fd;
    // A byte order mark can only be told from text once three bytes are in.
    while (buffer_.size() < 3 && fill()) {
    }
    if (buffer_.startsWith("\xEF\xBB\xBF")) pos_ = 3;
    if (pos_ >= buffer_.size()) fill();
}

TextInputFile::~TextInputFile() { close(); }

bool TextInputFile::fill() {
    if (fd_ < 0) return false;
    buffer_.remove(0, pos_);
    pos_ = 0;
    const qsizetype had = buffer_.size();
    // One byte past the limit is enough to know that the file is too long.
    const qint64 want = limit_ < 0 ? ChunkSize : std::clamp<qint64>(limit_ + 1 - read_, 0, ChunkSize);
    if (want == 0) return false;
    buffer_.resize(had + qsizetype(want));
    ssize_t got = 0;
    do {
        got = ::read(fd_, buffer_.data() + had, size_t(want));
    } while (got < 0 && errno == EINTR);
    buffer_.resize(had + (got > 0 ? qsizetype(got) : 0));
    // A "plain" file that has nothing to give yet (a kernel log) would wait
    // for ever; it fails as any unreadable file does.
    if (got < 0) {
        const QString name = path_;
        close();
        Raise(ErrPathAccess, describe(QStringLiteral("Cannot read file"), name));
    }
    read_ += got;
    if (limit_ >= 0 && read_ > limit_) {
        const QString name = path_;
        close();
        Raise(ErrOverflow, describe(QStringLiteral("File too long"), name));
    }
    return got > 0;
}

bool TextInputFile::atEnd() const { return pos_ >= buffer_.size(); }

QString TextInputFile::readLine() {
    if (fd_ < 0 && atEnd()) Raise(ErrInvalidCall, QStringLiteral("File is closed"));
    if (atEnd()) raiseAt(ErrInputPastEnd, path_);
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
    // Every line decodes on its own, so a broken sequence at the end of one
    // line cannot swallow the start of the next.
    return DecodeText(line);
}

void TextInputFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
    pos_ = 0;
}

TextOutputFile::TextOutputFile(const QString& path, Links links) : path_(path) {
    fireFault(testing::fileFaults().openForWrite);
    if (path.isEmpty()) Raise(ErrPathAccess, QStringLiteral("No file name"));
    target_ = FileNameBytes(path);
    if (target_.isEmpty()) Raise(ErrPathAccess, describe(QStringLiteral("Bad file name"), path));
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

void TextOutputFile::writeLine(const QString& text) { write(EncodeText(text + QStringLiteral("\r\n"))); }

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
