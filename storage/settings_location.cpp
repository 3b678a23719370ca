/*
 * Chooses the folder of settings.ini by comparing the program's folder, both as written and with
 * its links resolved, with the system folders and the install folder.
 */
#include "storage/settings_location.h"

#include <QDir>

#include "app/forms/runtime.h"

namespace {
bool inOrUnder(const QString& path, const QString& folder) {
    // The added slash keeps "/optical" from counting as under "/opt".
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

bool inSystemFolder(const QString& path) {
    for (const char* system : {"/usr", "/opt", "/bin"})
        if (inOrUnder(path, QLatin1String(system))) return true;
    return false;
}
}  // namespace

bool IsInstalledFolder(const QString& folder, const QString& installBindir) {
    // QDir takes an empty path for the current folder.
    if (folder.isEmpty()) return false;
    QStringList bindirs;
    // An install folder that does not exist adds an empty canonical path, which matches nothing
    // because the loop below skips empty paths.
    if (!installBindir.isEmpty()) bindirs << QDir::cleanPath(installBindir) << QDir(installBindir).canonicalPath();
    for (const QString& path : {QDir::cleanPath(folder), QDir(folder).canonicalPath()}) {
        if (path.isEmpty()) continue;  // a folder that does not exist has no canonical path
        if (inSystemFolder(path) || bindirs.contains(path)) return true;
    }
    return false;
}

QString SettingsFolder() {
    const QString folder = forms::App::Path();
    if (!IsInstalledFolder(folder, QStringLiteral(VIRETA_INSTALL_BINDIR)) && forms::App::PathWritable()) return folder;
    return forms::App::ConfigPath();
}
