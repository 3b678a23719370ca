// The colour codes of design files: three hexadecimal digits for red, green
// and blue, each digit d giving the component 16 * d.
#pragma once

#include <QString>

#include "app/forms/types.h"

// The colour 0x00BBGGRR of a code: its first character gives red, its second
// green and its last blue, so "F80" is 0x80F0 and "AB" has green and blue
// both from B. A missing character or one that is not a hexadecimal digit
// (upper or lower case) is a type-mismatch error (13).
forms::Long ParseColorCode(const QString& code);
