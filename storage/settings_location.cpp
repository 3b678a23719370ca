#include "storage/settings_location.h"

#include "app/forms/runtime.h"

QString SettingsFolder() {
    if (forms::App::PathWritable()) return forms::App::Path();
    return forms::App::ConfigPath();
}
