#include "drawing/vireta_key.h"

#include <QRegularExpression>

#include "app/windows.h"
#include "drawing/form1.h"

namespace {
const QString kOpen = QStringLiteral("[ ");
const QString kClose = QStringLiteral(" ]");
const QString kGap = QStringLiteral(" ");
const QString kInitialGap = QStringLiteral("   ");

QString summary(const std::array<QString, 4>& keys, const QString& gap) {
    return QStringLiteral("Key1 : ") + keys[0] + gap + QStringLiteral("Key2 : ") + keys[1] + gap +
           QStringLiteral("Key3 : ") + keys[2] + gap + QStringLiteral("Key4 : ") + keys[3];
}
}  // namespace

QString KeySummary(const std::array<QString, 4>& keys) { return summary(keys, kGap); }

QString InitialKeySummary() {
    const QString zero = QStringLiteral("0");
    return summary({zero, zero, zero, zero}, kInitialGap);
}

QString BracketedKeySummary(const QString& line) { return kOpen + line + kClose; }

std::optional<std::array<QString, 4>> ParseViretaKey(const QString& text) {
    // A number a three-character box can hold: up to three digits, or a
    // minus sign and up to two.
    static const QString number = QStringLiteral("(\\d{1,3}|-\\d{1,2})");
    // The summary's own words are letters, digits, blanks and colons, which
    // a pattern takes as they are; the numbers and the gap go in as pattern.
    static const QString key =
        summary({number, number, number, number},
                QStringLiteral("(?:") + kGap + QStringLiteral("|") + kInitialGap + QStringLiteral(")"));
    static const QRegularExpression plain(QStringLiteral("\\A\\s*") + key + QStringLiteral("\\s*\\z"));
    static const QRegularExpression bracketed(QStringLiteral("\\A\\s*") + QRegularExpression::escape(kOpen) + key +
                                              QRegularExpression::escape(kClose) + QStringLiteral("\\s*\\z"));
    QRegularExpressionMatch m = plain.match(text);
    if (!m.hasMatch()) m = bracketed.match(text);
    if (!m.hasMatch()) return std::nullopt;
    return std::array<QString, 4>{m.captured(1), m.captured(2), m.captured(3), m.captured(4)};
}

bool FillKeysFrom(const QString& text) {
    const auto keys = ParseViretaKey(text);
    if (!keys) return false;
    Form1& f = form1();
    for (int i = 1; i <= 4; ++i) f.Text1(i).setText((*keys)[size_t(i - 1)]);
    return true;
}
