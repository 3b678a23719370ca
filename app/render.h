// A rosette drawn into a file, with no window shown and no display needed:
// the window's own engine, key check, design loader and canvas copy, on a
// canvas of the size asked for.
#pragma once

struct RenderRequest;

// The canvas of a first start, when the main window has its design size.
inline constexpr int kRenderWidth = 223;
inline constexpr int kRenderHeight = 180;
// The longest side a render draws: a canvas this size already takes a
// quarter of a gigabyte.
inline constexpr int kRenderLargest = 8192;

// Draws and writes the file; what goes wrong is said on stderr. The exit
// status of the run: 0 when the file was written, 1 otherwise.
int Render(const RenderRequest& request);
