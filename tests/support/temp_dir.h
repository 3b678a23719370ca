// A temporary folder for one test.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// A fresh folder for one test, removed with everything in it afterwards.
// Files are named relative to it and read and written as raw bytes, so a
// test states exactly what lies on disk.
class TempDir {
public:
    TempDir();
    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    // Writes bytes to the file, replacing it; returns the file's path.
    QString write(const QString& name, const QByteArray& bytes) const;
    // The file's bytes; empty when it cannot be read.
    QByteArray read(const QString& name) const;
    // The names in the folder, hidden ones included, sorted.
    QStringList entries() const;
    // Makes a subfolder and returns its path.
    QString mkdir(const QString& name) const;

private:
    QTemporaryDir dir_;
};

}  // namespace testsupport
