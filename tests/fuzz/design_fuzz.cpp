// LoadDesign on arbitrary file contents, with the real windows: the design
// it leaves is the one the file's lines make, colour by colour up to a
// failing line; a file that fails shows exactly the failure message, empties
// DesignPath and repaints nothing; one that loads shows its colours; the
// file itself is never changed; nothing crashes.

#include <cstddef>
#include <cstdint>

#include "storage/design_file.h"
#include "tests/fuzz/loader_fuzz.h"

using namespace loaderfuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startProgram(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = folder().filePath(QStringLiteral("design.txt"));
    writeFile(path, bytes);

    DesignColours expected = Design;
    const bool loads = applyDesignLines(fileLines(bytes), expected);
    const Shown before = shown();
    messages().clear();
    DesignPath = path;

    LoadDesign(path);

    check(Design == expected, "the design is not the one the lines make");
    check(readFile(path) == bytes, "the file changed");
    if (loads) {
        check(messages().empty(), "a message for a good file");
        check(DesignPath == path, "DesignPath changed for a good file");
        check(shown() == shownFor(Design), "the windows do not show the design");
    } else {
        check(messages().size() == 1, "not one message for a bad file");
        checkMessage(messages()[0], QStringLiteral("ﾃﾞｻﾞｲﾝ変更に失敗しました。"));
        check(DesignPath.isEmpty(), "DesignPath kept for a bad file");
        check(shown() == before, "a bad file was shown");
    }
    return 0;
}
