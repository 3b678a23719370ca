#include "app/render.h"

#include <cstdio>

#include "app/command_line.h"
#include "app/form2.h"
#include "app/forms/event.h"
#include "app/forms/textfile.h"
#include "app/module1.h"
#include "app/windows.h"
#include "design/apply_design.h"
#include "drawing/drawing.h"
#include "drawing/form1.h"
#include "popup/form3.h"
#include "storage/design_file.h"

namespace {

// Every figure comes to rest once its lines are all on the canvas, some only
// after a very long joint cycle of their angles; a render without --ticks
// draws at most this many lines (some seconds) before it asks for a count.
constexpr std::int64_t kLongestRender = 600000;

int fail(const QString& what) {
    Complain(what);
    return 1;
}

QString keysText(const QStringList& keys) { return keys.join(u' '); }

// Standard output may be a pipe, a terminal or a file: a write that does
// not go through whole (a full disk) is a failed run.
bool writeToStdout(const QByteArray& bytes) {
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) &&
           std::fflush(stdout) == 0;
}

}  // namespace

int Render(const RenderRequest& request) {
    // Main's first step: the default design and the line separator.
    Design = DefaultDesign();
    CrLf = forms::Chr(13) + forms::Chr(10);

    // The three windows loaded in Main's order, none of them shown.
    form2().ensureLoaded();
    Form1& f = form1();
    f.ensureLoaded();
    form3().ensureLoaded();
    // The window is never shown, so no layout pass sizes the canvas: it is
    // given its size here and centred as the layout centres it.
    f.Picture1.setWidth(request.width);
    f.Picture1.setHeight(request.height);
    f.CentreCanvas();

    if (!request.design.isEmpty()) {
        // As a design file dropped on the icon: the loader says itself what
        // went wrong, and an empty DesignPath tells that it did.
        DesignPath = request.design;
        LoadDesign(DesignPath);
        if (DesignPath.isEmpty()) return 1;
    }
    ApplyDesign();

    for (int i = 1; i <= 4; ++i) {
        const QString& key = request.keys[i - 1];
        // A longer text would be cut by the box, and another rosette drawn.
        if (key.size() > f.Text1(i).MaxLength())
            return fail(QStringLiteral("the key %1 does not fit in a key box, which holds %2 characters")
                            .arg(key)
                            .arg(f.Text1(i).MaxLength()));
        f.Text1(i).setText(key);
    }
    try {
        StartDrawing();
    } catch (const forms::RuntimeError&) {
        return fail(QStringLiteral("the keys %1 do not draw: Key1 and Key2 must be numbers of 1 or more, Key3 and "
                                   "Key4 of 0 or more, none above 32767")
                        .arg(keysText(request.keys)));
    }

    // The ticks the timer would deliver, each run as the timer runs it: a
    // tick that fails draws nothing and the next one comes all the same.
    // Once the figure is complete the timer rests, and every further tick
    // would draw a line already on the canvas.
    const std::int64_t ticks = request.ticks.value_or(kLongestRender);
    for (std::int64_t done = 0; done < ticks && !f.Timer1.Sleeping(); ++done)
        forms::Dispatch([&] { f.Timer1_Timer(); });
    if (!request.ticks && !f.Timer1.Sleeping())
        return fail(QStringLiteral("the rosette of %1 takes more than %2 lines to complete, or never does; --ticks N "
                                   "says how many to draw")
                        .arg(keysText(request.keys))
                        .arg(kLongestRender));

    // What the copy command puts on the clipboard: the canvas's picture, or
    // the lines as a vector picture.
    QByteArray bytes;
    if (request.svg) {
        bytes = f.CanvasSvg();
        if (bytes.isEmpty())
            return fail(QStringLiteral("the rosette of %1 has too many different lines for a vector picture; a "
                                       ".png holds it")
                            .arg(keysText(request.keys)));
    } else {
        bytes = f.Picture1.Image().Png();
    }

    if (request.output == QStringLiteral("-")) {
        if (!writeToStdout(bytes)) return fail(QStringLiteral("cannot write the picture to standard output"));
        return 0;
    }
    try {
        // Written beside the target and renamed over it once whole; only a
        // plain file is replaced, and never through a link.
        forms::TextOutputFile out(request.output, forms::TextOutputFile::Links::Refuse);
        out.write(bytes);
        out.close();
    } catch (const forms::RuntimeError& e) {
        return fail(QStringLiteral("cannot write the picture: ") + e.Description());
    }
    return 0;
}
