/*
 * Writes the colours of a design file straight into the shared Design and then applies them, all
 * under one guard.
 */
#include "storage/design_file.h"

#include "app/forms/runtime.h"
#include "app/module1.h"
#include "app/windows.h"
#include "design/apply_design.h"
#include "drawing/form1.h"
#include "storage/colorcode.h"
#include "storage/textlines.h"

namespace {
const QString kHeader = QStringLiteral("[vireta design file]");
const QString kFailed = QStringLiteral("ﾃﾞｻﾞｲﾝ変更に失敗しました。");
}  // namespace

void LoadDesign(const QString& path) {
    try {
        const QString text = ReadTextFile(path);
        if (forms::LCase(GetField(text, LineSeparator(), 1)) != kHeader) forms::Raise(forms::ErrInvalidCall);
        const FieldList lines = SplitLines(text);
        const int count = lines.count();
        for (int i = 2; i <= count; ++i) {
            const KeyValue kv = SplitKeyValue(lines.field(i));
            forms::Long* field = nullptr;
            for (const DesignColourKey& colour : DesignColourKeys)
                if (kv.key == colour.key) field = &(Design.*colour.field);
            // An unknown key is passed over; a known one with nothing after its "=" is still
            // parsed and raises a type mismatch.
            if (field && kv.assigned) *field = ParseColorCode(kv.value);
        }
        ApplyDesign();
    } catch (const forms::RuntimeError&) {
        forms::MsgBox(kFailed, forms::MsgIcon::Exclamation, form1().Caption());
        // Emptied so that SaveSettings does not write the failed path for the next start.
        DesignPath.clear();
    }
}
