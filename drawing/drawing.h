// Starting and stopping the rosette: the main window's Start/Stop button
// and the popup's commands both do it. Defined in drawing/form1.cpp, beside
// the timer's tick they switch.
#pragma once

// Reads and checks the four keys, clears the canvas, starts the timer and
// hides the key entry. Fails (a runtime error) on a key that is not a
// number or out of range; the keys read before the failure stay stored.
void StartDrawing();

// Stops the timer and shows the key entry again; the figure stays.
void StopDrawing();
