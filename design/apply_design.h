// Pushing the design's colours into all three windows.
#pragma once

// Colours every window, its surfaces, labels and boxes; repaints the framed
// surfaces (which wipes the drawing); recolours the icon; paints the
// palette at blue 0 and the popup's separators.
void ApplyDesign();

// Recolours the main window's icon surface from the icon's own pixels: its
// blue figure in the drawing colour, all else in the background colour.
void TintIcon();
