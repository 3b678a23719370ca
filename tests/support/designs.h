// A design for the tests of colours.
#pragma once

#include "app/module1.h"

namespace testsupport {

// Nine colours unlike the defaults and unlike each other, the background
// not black, so that each check of a pixel or a property tells which colour
// it really got.
inline DesignColours DistinctDesign() {
    DesignColours d;
    d.bordercolorlight = 0x8080FF;
    d.bordercolordark = 0x0000C0;
    d.backcolor = 0x303030;
    d.drawcolor = 0x00FFFF;
    d.ppfontcolor = 0x00C0C0;
    d.ppselcolor = 0xC00000;
    d.ppselfontcolor = 0x00FF00;
    d.pptitlebackcolor = 0x800080;
    d.pptitlefontcolor = 0xFFFFFF;
    return d;
}

}  // namespace testsupport
