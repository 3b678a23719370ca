// Inside the runtime only: the program's colours (0x00BBGGRR) as Qt's.
#pragma once

#include <QColor>

#include "app/forms/types.h"

namespace forms::detail {

inline QRgb toRgb(Long colour) {
    return 0xFF000000u | (QRgb(colour & 0xFF) << 16) | QRgb(colour & 0xFF00) | QRgb((colour >> 16) & 0xFF);
}
inline Long fromRgb(QRgb rgb) { return Long(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16)); }
inline QColor toColor(Long colour) { return QColor::fromRgb(toRgb(colour)); }

}  // namespace forms::detail
