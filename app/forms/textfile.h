// Text files of the runtime: a file opened for reading one line at a time, a
// file opened for writing that replaces the old one, and whether a file
// exists. Every failure throws RuntimeError with the ErrorNumber of its kind.
//
// Encoding: UTF-8. A byte that is not part of a well-formed character reads
// as the lone surrogate U+DC00 + byte and is written back as that byte, so
// nothing a file holds is lost on its way through the program (DecodeText).
// Such bytes never stop a read. A UTF-8 byte order mark at the very start of a file is skipped, as
// an editor that wrote it meant it as a mark and not as text.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "app/forms/types.h"

namespace forms {

// Text to and from the bytes of a file or of a file name. DecodeText keeps
// every byte that is not UTF-8 as U+DC00 + byte; EncodeText gives those
// bytes back, so EncodeText(DecodeText(b)) == b for any b.
QString DecodeText(const QByteArray& bytes);
QByteArray EncodeText(const QString& text);

// A file name is bytes to the system, not text: every name the system
// allows goes through these, and comes back the same.
QByteArray FileNameBytes(const QString& path);
QString FileNameFromBytes(const QByteArray& name);

// Removes the temporary files that a write of path (TextOutputFile) left
// behind when its run ended before the rename: only plain files named as
// ours are, and only those older than this run.
void RemoveStaleTemporaries(const QString& path);

// True when path names an existing file (a folder is not a file).
bool FileExists(const QString& path);

// Whether path itself is a symbolic link, whatever it leads to.
bool IsSymbolicLink(const QString& path);
// The absolute path that path names once every link on the way is
// followed; empty when it leads to nothing.
QString ResolvedPath(const QString& path);
// Where a symbolic link that leads to nothing ends: the name its last link
// gives, at which nothing is. Empty when path is no link, when it leads to
// something, or when its links go round in a circle.
QString DanglingLinkEnd(const QString& path);

// A file opened for reading. Lines end at CR LF, at a lone LF or at a lone
// CR: files made by hand on this system end their lines in LF, and old ones
// may end them in CR; either way the line end is not part of the line.
class TextInputFile {
public:
    // Fails with ErrFileNotFound when there is no such file, ErrPathAccess
    // for a folder or for anything else that is not a plain file (a device,
    // a pipe), ErrPermissionDenied when it may not be read. Never waits: a
    // file that has no bytes to give yet (a pipe swapped in, a kernel log)
    // fails with ErrPathAccess. With a limit (bytes, 0 or more), a file that
    // holds more fails with ErrOverflow as soon as the read gets past the
    // limit, so that a file without end is never read whole.
    explicit TextInputFile(const QString& path, qint64 limit = -1);
    ~TextInputFile();
    TextInputFile(const TextInputFile&) = delete;
    TextInputFile& operator=(const TextInputFile&) = delete;

    // True when no line is left. A final line end does not start a line of
    // its own: "x" CR LF holds one line, "x" CR LF CR LF two.
    bool atEnd() const;
    // The next line without its line end; past the end it fails with
    // ErrInputPastEnd.
    QString readLine();
    void close();

private:
    bool fill();  // reads more bytes into the buffer; false at the end

    QString path_;  // as the caller named it, for messages
    int fd_ = -1;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    qint64 limit_ = -1;
    qint64 read_ = 0;  // bytes taken from the file so far
};

// A file opened for writing. Nothing reaches the path until close(): the
// text goes to a temporary file in the same folder, every write of it is
// checked and it is synced to the disk before close() renames it over the
// old file. A failed or abandoned write leaves the old file whole and no
// temporary file behind.
//
// Only a plain file is replaced, or one made where nothing is. A symbolic
// link to a plain file has that file replaced and stays a link; anything
// else (a folder, a pipe, a device, a link that leads nowhere or to
// something that is not a plain file) is refused and left as it is.
class TextOutputFile {
public:
    // Whether a symbolic link at the path has the file it leads to replaced,
    // or is refused (ErrPathAccess) as anything else that is not a plain
    // file is.
    enum class Links { Follow, Refuse };
    // Fails with ErrPathNotFound when the folder does not exist,
    // ErrPathAccess for a folder, for what is not a plain file or for a file
    // that cannot be made, ErrPermissionDenied when it may not be written.
    explicit TextOutputFile(const QString& path, Links links = Links::Follow);
    // Without close() the old file stays as it was.
    ~TextOutputFile();
    TextOutputFile(const TextOutputFile&) = delete;
    TextOutputFile& operator=(const TextOutputFile&) = delete;

    // Writes text followed by CR LF. Fails with ErrDiskFull when the disk
    // is full (or the file would grow beyond the size the process may
    // write), ErrPathAccess on another write error; the file can then no
    // longer be closed into place.
    void writeLine(const QString& text);
    // Writes bytes as they are (a picture); fails as writeLine.
    void write(const QByteArray& bytes);
    // Puts the written text in place of the old file; fails as writeLine.
    void close();

private:
    void discard() noexcept;

    QString path_;       // as the caller named it, for messages
    QByteArray target_;  // the file that close() replaces
    QByteArray temp_;    // the temporary file beside it
    int fd_ = -1;
    bool failed_ = false;
};

// Lets a test make the next file operation of a kind fail. The program
// never sets these.
namespace testing {
struct FileFaults {
    // Each holds the error the next such operation fails with, or nothing;
    // it is cleared when it fires.
    std::optional<ErrorNumber> openForRead;
    std::optional<ErrorNumber> openForWrite;
    std::optional<ErrorNumber> write;
};
FileFaults& fileFaults();
void resetFileFaults();
}  // namespace testing

}  // namespace forms
