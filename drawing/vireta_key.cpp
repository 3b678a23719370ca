#include "drawing/vireta_key.h"

#include <QRegularExpression>

#include "app/windows.h"
#include "drawing/form1.h"

std::optional<std::array<QString, 4>> ParseViretaKey(const QString& text) {
    // A number a three-character box can hold: up to three digits, or a
    // minus sign and up to two.
    static const QString number = QStringLiteral("(\\d{1,3}|-\\d{1,2})");
    static const QString gap = QStringLiteral("(?: |   )");
    static const QString key = QStringLiteral("Key1 : ") + number + gap + QStringLiteral("Key2 : ") + number + gap +
                               QStringLiteral("Key3 : ") + number + gap + QStringLiteral("Key4 : ") + number;
    static const QRegularExpression plain(QStringLiteral("\\A\\s*") + key + QStringLiteral("\\s*\\z"));
    static const QRegularExpression bracketed(QStringLiteral("\\A\\s*\\[ ") + key + QStringLiteral(" \\]\\s*\\z"));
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
