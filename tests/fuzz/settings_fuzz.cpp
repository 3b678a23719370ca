// LoadSettings on arbitrary file contents, with the real windows: it fails
// exactly when a line the model cannot read comes before the end (a wrong
// header, a value that is no 16-bit number, a state other than 0, 1, 2);
// then its message comes last and DesignPath is empty. Every design line
// with a value before that loads its file, with its own message when the
// file fails. The settings file is never changed and no file is made.

#include <QFileInfo>

#include <cstddef>
#include <cstdint>

#include "storage/settings_file.h"
#include "tests/fuzz/loader_fuzz.h"

using namespace loaderfuzz;

namespace {

// Whether a text is a 16-bit number to the runtime's conversion.
std::optional<int> number(const QString& text) {
    try {
        return int(forms::CInt(text));
    } catch (const forms::RuntimeError&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startProgram(argc, argv);
    // A design file that loads, for design lines to find as "@/good.txt".
    writeFile(folder().filePath(QStringLiteral("good.txt")), "[vireta design file]\r\nbackcolor=F00\r\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // A design path into the kernel's files could block a read (a log
    // that waits for news); everything else on the disk only reads.
    if (bytes.contains("proc/") || bytes.contains("sys/")) return -1;
    // "@/" stands for the program's folder, where good.txt lies.
    bytes.replace("@/", folder().path().toUtf8() + '/');
    const QString path = SettingsPath();
    writeFile(path, bytes);
    const QStringList filesBefore = QDir(folder().path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    // What the file must do, line by line.
    const std::vector<QString> lines = fileLines(bytes);
    bool fails = !readable(lines, QStringLiteral("[vireta settings file]"));
    DesignColours design = Design;
    QString designPath = QStringLiteral("(before)");
    int designFailures = 0;
    for (std::size_t i = 1; !fails && i < lines.size(); ++i) {
        const auto setting = settingOf(lines[i]);
        if (!setting) continue;
        const QString& key = setting->key;
        if (key == u"left" || key == u"top" || key == u"height" || key == u"width") {
            fails = !number(setting->value);
        } else if (key == u"windowstate") {
            const auto state = number(setting->value);
            fails = !state || *state < 0 || *state > 2;
        } else if (key == u"design" && !setting->value.isEmpty()) {
            designPath = setting->value;
            const QFileInfo info(designPath);
            const bool file = info.isFile() && info.isReadable();
            if (!file || !applyDesignLines(fileLines(readFile(designPath)), design)) {
                ++designFailures;
                designPath.clear();
            }
        }
    }
    if (fails) designPath.clear();

    messages().clear();
    DesignPath = QStringLiteral("(before)");

    LoadSettings();

    check(Design == design, "the design is not the one the design lines make");
    check(DesignPath == designPath, "wrong DesignPath");
    check(messages().size() == std::size_t(designFailures + (fails ? 1 : 0)), "wrong number of messages");
    for (int i = 0; i < designFailures; ++i) checkMessage(messages()[i], QStringLiteral("ﾃﾞｻﾞｲﾝ変更に失敗しました。"));
    if (fails) checkMessage(messages().back(), QStringLiteral("設定読みとりに失敗しました。"));
    check(readFile(path) == bytes, "the settings file changed");
    check(QDir(folder().path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) == filesBefore, "a file was made");
    return 0;
}
