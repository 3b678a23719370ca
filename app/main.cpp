/*
 * Turns the command line into one run, a picture from Render or the windows of Main, and hands its
 * result back as the exit code.
 */
#include "app/command_line.h"
#include "app/forms/runtime.h"
#include "app/module1.h"
#include "app/render.h"
#include "app/windows.h"

int main(int argc, char** argv) {
    const CommandLine line = ReadCommandLine(argc, argv);
    if (line.exitCode) return *line.exitCode;
    // Set before run, since Main loads it; Render reads its own request.design instead.
    DesignArgument = line.design;
    int result = 0;
    {
        forms::Runtime runtime(argc, argv, {.windowless = bool(line.render), .noDisplay = NoDisplayMessage()});
        result = line.render ? Render(*line.render) : runtime.run(Main);
        // The windows must go while runtime still exists; it ends with this block.
        DestroyWindows();
    }
    return result;
}
