/*
 * Turns the argument list into one of three outcomes: an exit code with its text already written,
 * a checked render request, or a window start with at most one design file. The arguments are
 * first rearranged so that keys and file names stand behind "--", then Qt's parser reads them, and
 * only after that are the options looked at. So an unknown option is a mistake even beside --help.
 * Checks run in a fixed order and return at the first failure, so one run reports one mistake.
 */
#include "app/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <initializer_list>
#include <set>

#include "app/render.h"

namespace {

const QString kProgram = QStringLiteral("vireta");
// VIRETA_VERSION must expand to a string literal, since QStringLiteral accepts nothing else.
const QString kVersion = QStringLiteral(VIRETA_VERSION);
const QString kDescription = QStringLiteral(
    "Draws rosette patterns from four keys.\n"
    "\n"
    "  vireta [FILE]        opens the window, with the design file FILE\n"
    "  vireta --render K1 K2 K3 K4 -o OUT.png|OUT.svg [--size WxH] [--design FILE] [--ticks N]\n"
    "                       draws the rosette of the keys into OUT, with no window\n"
    "                       and no display; -o - writes the PNG to standard output");

// Qt's own options for a program with windows; the toolkit reads them itself,
// so they are let through, and left out of the help.
const std::initializer_list<const char*> kToolkitValueOptions = {
    "platform", "platformpluginpath", "platformtheme", "plugin",      "display", "geometry",   "qwindowgeometry",
    "title",    "qwindowtitle",       "icon",          "qwindowicon", "style",   "stylesheet", "session",
    "name",     "qmljsdebugger"};
// These take no value, so the argument after one is read on its own: in "-reverse my.file",
// my.file stays a positional argument.
const std::initializer_list<const char*> kToolkitFlags = {"reverse", "nograb", "dograb", "sync", "widgetcount"};

// The text goes out in the locale's encoding, the one ReadCommandLine assumes for argv, and is
// flushed at once so that it is out before the run ends.
void say(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// A mistake on the command line: one line on stderr, and the run is over.
CommandLine mistake(const QString& what) {
    Complain(what + QStringLiteral(" (vireta --help lists the options)"));
    CommandLine line;
    line.exitCode = 1;
    return line;
}

// A key such as -5 looks like an option to the parser; it is the key check's
// to refuse, with its own message. So every argument that is neither an
// option nor an option's value goes after "--", in its order.
// missing: set to an option that takes a value and comes last, without one.
QStringList positionalsLast(const QStringList& args, const std::set<QString>& takesValue, QString& missing) {
    // Matches the whole argument or not at all: -5, -5. and -.25 are numbers, while -5x and -1e3
    // go on to the parser as options.
    static const QRegularExpression number(QStringLiteral("\\A-(\\d+\\.?\\d*|\\.\\d+)\\z"));
    // The parser skips the first entry as the program's name, so it has to stay in front; value(0)
    // gives an empty string if argv is empty.
    QStringList options{args.value(0)}, positionals;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QStringLiteral("--")) {
            // The user's own "--" is dropped here, because the return below adds one in any case.
            positionals += args.mid(i + 1);
            break;
        }
        if (!arg.startsWith(u'-') || arg == QStringLiteral("-") || number.match(arg).hasMatch()) {
            positionals += arg;
            continue;
        }
        options += arg;
        // One dash or two makes no difference, in step with the parser's long-option mode set in
        // ReadCommandLine.
        QString name = arg.mid(arg.startsWith(QStringLiteral("--")) ? 2 : 1);
        // With "=" the value is already inside the argument, as in --size=400x300. An unknown name
        // is taken to have no value and is left for the parser to report.
        if (name.contains(u'=') || !takesValue.count(name)) continue;
        if (i + 1 == args.size()) {
            missing = arg;
            break;
        }
        // The value is taken whatever it looks like, so "-o -" and "--ticks -5" stay together.
        options += args[++i];
    }
    // For example, "vireta --render -5 2 3 4 -o a.png" becomes "vireta --render -o a.png -- -5 2 3
    // 4".
    return options + QStringList{QStringLiteral("--")} + positionals;
}

// At most 18 digits always fit in 64 bits, so the conversion cannot overflow. Signs, spaces and an
// empty text give nothing; 0 and leading zeros pass, 007 as 7.
std::optional<std::int64_t> wholeNumber(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("\\A\\d{1,18}\\z"));
    if (!digits.match(text).hasMatch()) return std::nullopt;
    return text.toLongLong();
}

}  // namespace

CommandLine ReadCommandLine(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i) args += QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    // By default Qt would read -size as the four short options s, i, z and e; the toolkit's
    // options are commonly written with one dash as well.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(kDescription);
    // Qt's own help option would add --help-all, for the toolkit's options.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    parser.addOption(help);
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    parser.addOption(version);
    const QCommandLineOption render(QStringLiteral("render"),
                                    QStringLiteral("Draw the rosette of the keys K1 K2 K3 K4 into a file."));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("The file to draw into: .png (the picture) or .svg (the vector "
                                                   "copy); - for the PNG on standard output."),
                                    QStringLiteral("OUT"));
    const QCommandLineOption size(QStringLiteral("size"),
                                  QStringLiteral("The canvas, W by H pixels (default %1x%2, a first start's).")
                                      .arg(kRenderWidth)
                                      .arg(kRenderHeight),
                                  QStringLiteral("WxH"));
    const QCommandLineOption design(QStringLiteral("design"),
                                    QStringLiteral("The design file whose colours to draw in (default: the "
                                                   "program's own blue on black)."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption ticks(QStringLiteral("ticks"),
                                   QStringLiteral("Draw N lines, one a tick (default: until the figure is "
                                                  "complete; a figure that never is needs it)."),
                                   QStringLiteral("N"));
    for (const QCommandLineOption* o : {&render, &output, &size, &design, &ticks}) parser.addOption(*o);
    // Filled from the same option objects the parser gets, under each of their names, so that
    // positionalsLast and the parser agree on which options consume the next argument.
    std::set<QString> takesValue;
    for (const QCommandLineOption* o : {&output, &size, &design, &ticks})
        for (const QString& name : o->names()) takesValue.insert(name);
    for (const char* name : kToolkitValueOptions) {
        QCommandLineOption o(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
        takesValue.insert(o.names().constFirst());
    }
    for (const char* name : kToolkitFlags) {
        QCommandLineOption o(QString::fromLatin1(name));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A design file to open the window with."),
                                 QStringLiteral("[FILE]"));

    QString missing;
    const QStringList arranged = positionalsLast(args, takesValue, missing);
    // This has to come before parsing: the "--" that was added would otherwise be taken as the
    // value of a last -o, and the keys after it would lose their protection.
    if (!missing.isEmpty()) return mistake(QStringLiteral("%1 needs a value").arg(missing));
    if (!parser.parse(arranged)) {
        QString error = parser.errorText();
        // The full stop goes because mistake() continues the line with a hint in brackets.
        if (error.endsWith(u'.')) error.chop(1);
        return mistake(error);
    }

    CommandLine line;
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // The usage line names the program as it was called.
        text.replace(QRegularExpression(QStringLiteral("\\AUsage: \\S+")), QStringLiteral("Usage: ") + kProgram);
        say(stdout, text);
        line.exitCode = 0;
        return line;
    }
    if (parser.isSet(version)) {
        say(stdout, kProgram + u' ' + kVersion + u'\n');
        line.exitCode = 0;
        return line;
    }
    const QStringList positional = parser.positionalArguments();
    if (!parser.isSet(render)) {
        // The last name is the long one, so a stray -o is reported as --output.
        for (const QCommandLineOption* o : {&output, &size, &design, &ticks})
            if (parser.isSet(*o)) return mistake(QStringLiteral("--%1 goes with --render").arg(o->names().constLast()));
        if (positional.size() > 1) return mistake(QStringLiteral("one design file at a time"));
        // Resolved against the working directory of this moment; whether the file exists is not
        // checked here.
        if (!positional.isEmpty()) line.design = QFileInfo(positional.constFirst()).absoluteFilePath();
        return line;
    }

    RenderRequest r;
    // Only the count is checked; the texts go on as typed, so a key of -5 gets through.
    if (positional.size() != 4)
        return mistake(QStringLiteral("--render takes the four keys K1 K2 K3 K4, not %1").arg(positional.size()));
    r.keys = positional;
    if (!parser.isSet(output)) return mistake(QStringLiteral("--render needs -o OUT.png or -o OUT.svg"));
    // If an option is given more than once, value() returns the last one.
    r.output = parser.value(output);
    // Only what follows the last dot counts, in either case: a.b.SVG is an svg. A lone "-" has no
    // suffix and is compared by itself.
    const QString suffix = QFileInfo(r.output).suffix().toLower();
    if (r.output != QStringLiteral("-") && suffix != QStringLiteral("png") && suffix != QStringLiteral("svg"))
        return mistake(QStringLiteral("the output %1 is neither .png nor .svg").arg(r.output));
    r.svg = r.output != QStringLiteral("-") && suffix == QStringLiteral("svg");
    r.width = kRenderWidth;
    r.height = kRenderHeight;
    if (parser.isSet(size)) {
        static const QRegularExpression form(QStringLiteral("\\A(\\d{1,5})x(\\d{1,5})\\z"));
        const auto m = form.match(parser.value(size));
        // Five digits at most keep toInt in range. A text of the wrong form becomes 0 by 0, so the
        // range check below refuses it together with sizes such as 0x300.
        const int w = m.hasMatch() ? m.captured(1).toInt() : 0, h = m.hasMatch() ? m.captured(2).toInt() : 0;
        if (w < 1 || h < 1 || w > kRenderLargest || h > kRenderLargest)
            return mistake(QStringLiteral("--size %1 is not W by H pixels, each from 1 to %2, such as 400x300")
                               .arg(parser.value(size))
                               .arg(kRenderLargest));
        r.width = w;
        r.height = h;
    }
    // Kept as typed, unlike the window's design file, which is made absolute.
    if (parser.isSet(design)) r.design = parser.value(design);
    if (parser.isSet(ticks)) {
        r.ticks = wholeNumber(parser.value(ticks));
        // Refused here, so that an empty ticks in the request can only mean that the option was
        // not given.
        if (!r.ticks) return mistake(QStringLiteral("--ticks %1 is not a number of ticks").arg(parser.value(ticks)));
    }
    line.render = r;
    return line;
}

// An empty DISPLAY counts as unset. The text already begins with the program's name and has no
// line end, whereas Complain() adds both.
QString NoDisplayMessage() {
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString where = display.isEmpty() ? QStringLiteral("no display to open the windows on (DISPLAY is not set)")
                                            : QStringLiteral("cannot open the display %1").arg(display);
    return kProgram + QStringLiteral(": ") + where +
           QStringLiteral("; vireta --render draws a rosette into a file without one");
}

void Complain(const QString& what) { say(stderr, kProgram + QStringLiteral(": ") + what + u'\n'); }
