// Which folder holds settings.ini.
#pragma once

#include <QString>

// The program's own folder when the program may write there (the build
// folder, a copy in a folder of its own); otherwise, for a program installed
// in a system folder, the user's configuration folder for the program.
QString SettingsFolder();
