// Which folder holds settings.ini.
#pragma once

#include <QString>

// Whether a program whose binary lies in `folder` is an installed copy: in
// `installBindir` (the program folder of the prefix it was built for) or
// anywhere under /usr, /opt or /bin, the folders of the system and its
// packages. Symbolic links are followed first, so /bin, a link to /usr/bin
// on many systems, counts by both names.
bool IsInstalledFolder(const QString& folder, const QString& installBindir);

// The user's configuration folder for the program for an installed copy,
// even one run by root, who may write in every system folder: a settings
// file there is owned by no package and outlives the package's removal.
// Otherwise, for a portable copy (the build folder, a copy in a folder of
// its own), the program's own folder when the program may write there, and
// the user's configuration folder when it may not.
QString SettingsFolder();
