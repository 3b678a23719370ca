// The state that all windows share, read and written directly, and the
// program's first procedure.
#pragma once

#include <QString>
#include <QStringView>

#include <array>

#include "app/forms/types.h"
#include "app/forms/watched.h"

// The nine colours of a design, named by the keys of a design file.
struct DesignColours {
    forms::Long bordercolorlight = 0;
    forms::Long bordercolordark = 0;
    forms::Long backcolor = 0;
    forms::Long drawcolor = 0;
    forms::Long ppfontcolor = 0;
    forms::Long ppselcolor = 0;
    forms::Long ppselfontcolor = 0;
    forms::Long pptitlebackcolor = 0;
    forms::Long pptitlefontcolor = 0;

    friend bool operator==(const DesignColours&, const DesignColours&) = default;
};

// Each colour of a design by its key in a design file. (The colour
// editor's menu names the same nine colours by captions of its own, in the
// menu's order: design/form2_editor.cpp.)
struct DesignColourKey {
    QStringView key;
    forms::Long DesignColours::*field;
};
inline constexpr std::array<DesignColourKey, 9> DesignColourKeys = {{
    {u"bordercolorlight", &DesignColours::bordercolorlight},
    {u"bordercolordark", &DesignColours::bordercolordark},
    {u"backcolor", &DesignColours::backcolor},
    {u"drawcolor", &DesignColours::drawcolor},
    {u"ppfontcolor", &DesignColours::ppfontcolor},
    {u"ppselcolor", &DesignColours::ppselcolor},
    {u"ppselfontcolor", &DesignColours::ppselfontcolor},
    {u"pptitlebackcolor", &DesignColours::pptitlebackcolor},
    {u"pptitlefontcolor", &DesignColours::pptitlefontcolor},
}};

// Watched: a drawing whose timer sleeps over a finished figure wakes up
// whenever anyone reads or writes a key.
struct KeySetRecord {
    forms::WatchedInt16 Key1;
    forms::WatchedInt16 Key2;
    forms::WatchedInt16 Key3;
    forms::WatchedInt16 Key4;
};

inline DesignColours Design;
inline KeySetRecord KeySet;
inline QString ButtonCaption;
inline QString CrLf;
inline QString DesignPath;
inline bool PaletteDeactivated = false;
inline forms::Int16 PopupMode;
// The design file named on the command line, empty when none: Main loads it
// once the settings are read, as if it had been dropped on the icon.
inline QString DesignArgument;

// The blue-on-black design the program starts with.
DesignColours DefaultDesign();

// The program's own start: design, splash, windows, settings, colours.
void Main();

// Back to the values at start, for tests that run the program many times.
void ResetModule1();
