// The program's command line, read once in main() before the toolkit starts:
// so --help and --version answer on a machine without a display, and a
// render knows to ask for no display at all.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// A rosette drawn into a file instead of a window.
struct RenderRequest {
    QStringList keys;  // the four key texts, as they would be typed into the boxes
    QString output;    // a file name, or "-" for standard output
    bool svg = false;  // the vector copy instead of the picture
    int width = 0, height = 0;
    QString design;                     // empty: the default design
    std::optional<std::int64_t> ticks;  // none: until the figure is complete
};

struct CommandLine {
    // Set when the run is over once the command line is read: --help,
    // --version or a mistake, already written to stdout or stderr.
    std::optional<int> exitCode;
    std::optional<RenderRequest> render;
    // The design file to open in the window, absolute; empty for none.
    QString design;
};

// argv as main() got it; nothing of the toolkit needs to run first.
CommandLine ReadCommandLine(int argc, char** argv);

// What the program says when it finds no display to open its windows on.
QString NoDisplayMessage();

// One line on stderr, after the program's name: what went wrong.
void Complain(const QString& what);
