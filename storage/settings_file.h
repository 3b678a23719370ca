// settings.ini: the main window's place, size and state, and the design
// file in use, from one run to the next.
#pragma once

#include <QString>

// Where settings.ini lives.
QString SettingsPath();

// Reads settings.ini, or writes the default one when there is none. On any
// failure it shows its message and empties DesignPath.
void LoadSettings();

// The main window's Unload handler: unloads the other two windows and
// writes settings.ini.
void SaveSettings();
