// Design files: a header line and key=colour lines naming the nine colours.
#pragma once

#include <QString>

// Reads the design file, sets the colours it names and applies the design
// to all windows. On any failure it shows its message, empties DesignPath
// and applies nothing; colours set before the failing line stay set.
void LoadDesign(const QString& path);
