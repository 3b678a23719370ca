/*
 * Keeps a test's files in one uniquely named folder, with every name resolved against it and bytes
 * passed through without text conversion.
 */
#include "tests/support/temp_dir.h"

#include <QDir>
#include <QFile>

namespace testsupport {

TempDir::TempDir() : dir_(QDir::tempPath() + QStringLiteral("/vireta-test-XXXXXX")) {}

QString TempDir::write(const QString& name, const QByteArray& bytes) const {
    const QString path = filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
    return path;
}

QByteArray TempDir::read(const QString& name) const {
    QFile file(filePath(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QStringList TempDir::entries() const {
    // System also lists entries such as broken symbolic links, so leftovers of that kind show up.
    return QDir(path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString TempDir::mkdir(const QString& name) const {
    // mkpath creates missing parents too, so a nested name works.
    QDir(path()).mkpath(name);
    return filePath(name);
}

}  // namespace testsupport
