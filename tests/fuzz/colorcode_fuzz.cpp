// ParseColorCode on arbitrary text: it returns a colour exactly when the
// first, second and last characters are hexadecimal digits, and otherwise
// fails with a type mismatch; it never crashes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QString>

#include "app/forms/types.h"
#include "storage/colorcode.h"

namespace {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "colorcode_fuzz: %s\n", what);
    std::abort();
}

// -1 for anything but 0-9, A-F, a-f.
int digit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString code = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool readable = code.size() >= 2 && digit(code[0]) >= 0 && digit(code[1]) >= 0 && digit(code.back()) >= 0;
    try {
        const forms::Long colour = ParseColorCode(code);
        check(readable, "accepted a code that is not one");
        const forms::Long expected = 16 * digit(code[0]) + 16 * 256 * digit(code[1]) + 16 * 65536 * digit(code.back());
        check(colour == expected, "wrong colour");
    } catch (const forms::RuntimeError& e) {
        check(!readable, "refused a good code");
        check(e.Number() == forms::ErrTypeMismatch, "wrong error number");
    }
    return 0;
}
