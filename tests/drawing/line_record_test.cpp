// The drawing as a vector picture: the record keeps each different line
// once, and the SVG made from it, rendered by a real SVG renderer, matches
// the canvas picture.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "app/forms/controls.h"
#include "app/forms/window.h"
#include "app/module1.h"
#include "app/windows.h"
#include "design/apply_design.h"
#include "design/bevel.h"
#include "drawing/drawing.h"
#include "drawing/form1.h"
#include "drawing/line_record.h"
#include "popup/form3.h"
#include "storage/design_file.h"
#include "tests/support/image_match.h"
#include "tests/support/program_fixture.h"

namespace {

// Checks the record of drawn lines on its own, then as an SVG, then inside the running program. A
// line drawn on the canvas is also added to a LineRecord, CanvasSvg turns the record into line
// elements between the frame's edges, and the copy command offers that SVG beside the bitmap. The
// record has to stay in step with the canvas: same order, same colours, emptied whenever the
// canvas is wiped. The SVG comparison uses a bare window; the later tests go through the main
// window and its popup.
TEST(LineRecordTest, KeepsEachDifferentLineOnceInDrawingOrder) {
    LineRecord r;
    r.add(1, 2, 3.5f, 4, 0xFF0000);
    r.add(5, 6, 7, 8, 0xFF0000);
    r.add(1, 2, 3.5f, 4, 0xFF0000);  // again: not recorded
    r.add(1, 2, 3.5f, 4, 0x00FF00);  // another colour is another line
    ASSERT_EQ(r.lines().size(), 3u);
    EXPECT_EQ(r.lines()[1].x1, 5);
    EXPECT_EQ(r.lines()[2].colour, 0x00FF00);
    // Back in the first colour, the line lies over the green one again.
    r.add(1, 2, 3.5f, 4, 0xFF0000);
    // Repeated within the same stretch of colour, so it is dropped and the count stays at four.
    r.add(1, 2, 3.5f, 4, 0xFF0000);
    ASSERT_EQ(r.lines().size(), 4u);
    EXPECT_EQ(r.lines()[3].colour, 0xFF0000);
    r.clear();
    EXPECT_TRUE(r.lines().empty());
}

TEST(LineRecordTest, ARosetteUpTo360StaysWithinTheBound) {
    LineRecord r;
    const double k = 3.14 / 180;
    int a1 = 0, a2 = 0;
    // Keys 7 and 11: every angle pair comes round again after 360 ticks.
    for (int tick = 0; tick < 200000; ++tick) {
        a1 = (a1 + 7) % 360;
        a2 = (a2 + 11) % 360;
        const float px = float(std::nearbyint(50 * std::cos(a1 * k) + 100));
        const float py = float(std::nearbyint(50 * std::sin(a1 * k) + 100));
        // Only the pen is rounded; the far end keeps its fraction. Equal angles give bit-identical
        // floats, so comparing coordinates exactly is enough to find a repeat.
        r.add(px, py, float(30 * std::cos(a2 * k) + px), float(30 * std::sin(a2 * k) + py), 0xFF0000);
    }
    // 7 and 11 share no factor with 360, so the pairs repeat after exactly 360 ticks. The 200000
    // ticks go round more than 555 times without adding a line.
    EXPECT_EQ(r.lines().size(), 360u);
    EXPECT_TRUE(r.complete());
}

TEST(LineRecordTest, PastItsCapacityTheRecordGivesUpWhole) {
    LineRecord r;
    // The bound is inclusive, which adds one line more than fits. float(i) must differ each time
    // or repeats would be dropped; floats hold whole numbers exactly up to 16777216.
    for (std::size_t i = 0; i <= LineRecord::kCapacity; ++i) r.add(float(i), 0, 0, 0, 0xFF);
    EXPECT_FALSE(r.complete());
    EXPECT_TRUE(r.lines().empty());
    r.add(1, 1, 2, 2, 0xFF);
    EXPECT_TRUE(r.lines().empty()) << "stays given up until the canvas is cleared";
    r.clear();
    r.add(1, 1, 2, 2, 0xFF);
    EXPECT_TRUE(r.complete());
    EXPECT_EQ(r.lines().size(), 1u);
}

struct Canvas : forms::Window {
    Canvas() {
        setDesignSize(260, 220);
        surface.setWidth(240);
        surface.setHeight(200);
    }
    // Members are built before the constructor's body runs, so the body can already set the box's
    // size, and the Window base is complete when it is passed as parent.
    forms::PictureBox surface{*this};
};

class SvgTest : public testsupport::ProgramTest {};

TEST_F(SvgTest, RenderedSvgMatchesTheCanvasPicture) {
    const QString renderer = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if (renderer.isEmpty()) GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    Design = DefaultDesign();
    Canvas c;
    forms::PictureBox& s = c.surface;
    s.setBackColor(Design.backcolor);
    DrawBevel(s, Design.bordercolorlight, Design.bordercolordark, QString(), 0);
    LineRecord record;
    const double k = 3.14 / 180;
    int a1 = 0, a2 = 0;
    // Blue, then green over it, then blue over the green again.
    for (int tick = 0; tick < 1200; ++tick) {
        a1 = (a1 + 5) % 360;
        a2 = (a2 + 7) % 360;
        const float px = float(std::nearbyint(70 * std::cos(a1 * k) + 120));
        const float py = float(std::nearbyint(70 * std::sin(a1 * k) + 100));
        const float x2 = float(40 * std::cos(a2 * k) + px), y2 = float(40 * std::sin(a2 * k) + py);
        // With steps of 5 and 7 the angle pairs repeat after 360 ticks, so each stretch of 400
        // covers the whole rosette. A record that dropped the last blue stretch as already known
        // would render green.
        const forms::Long colour = tick >= 400 && tick < 800 ? 0x00FF00 : Design.drawcolor;
        s.Line(px, py, x2, y2, colour);
        record.add(px, py, x2, y2, colour);
    }
    const QByteArray svg =
        CanvasSvg(240, 200, Design.backcolor, Design.bordercolorlight, Design.bordercolordark, record);
    EXPECT_EQ(svg.count("<line "), qsizetype(record.lines().size())) << "one element per drawn line";
    EXPECT_FALSE(svg.contains("<image")) << "no bitmap inside";

    QProcess p;
    p.start(renderer, {QStringLiteral("--format=png")});
    p.write(svg);
    // The end of input tells the renderer that the SVG is complete; without it the process would
    // go on reading until the wait below runs out.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    QImage rendered;
    ASSERT_TRUE(rendered.loadFromData(p.readAllStandardOutput(), "PNG"));
    rendered = rendered.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(rendered.size(), QSize(240, 200));
    const QImage canvas = s.Image().image();
    EXPECT_GE(testsupport::MatchShare(canvas, rendered), 0.99);
    EXPECT_GE(testsupport::MatchShare(rendered, canvas), 0.99);
    // QImage keeps red in the high byte and forms colours keep it in the low one, so blue is
    // 0x0000FF here and 0xFF0000 in Design. The mask drops the alpha byte.
    EXPECT_EQ(rendered.pixel(0, 0) & 0xFFFFFF, 0x0000FFu) << "dark top-left corner";
    EXPECT_EQ(rendered.pixel(239, 199) & 0xFFFFFF, 0x8080FFu) << "light bottom-right corner";
}

}  // namespace

namespace {

class CanvasRecordTest : public testsupport::ProgramTest {};

TEST_F(CanvasRecordTest, CopyOffersThePictureAndTheSvgAndEveryClearEmptiesTheRecord) {
    startProgram();
    Form1& f = form1();
    const char* keys[] = {"5", "7", "50", "30"};
    for (int i = 1; i <= 4; ++i) f.Text1(i).setText(QString::fromLatin1(keys[i - 1]));
    StartDrawing();
    for (int i = 0; i < 100; ++i) f.Timer1_Timer();
    // 100 ticks stay below the 360 after which these angles repeat, so every tick adds a line of
    // its own.
    EXPECT_EQ(f.Lines.lines().size(), 100u);

    form3().Chosen = 1;  // copy
    form3().RunPopupCommand();
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->hasImage());
    ASSERT_TRUE(mime->hasFormat(QStringLiteral("image/svg+xml")));
    const QByteArray svg = mime->data(QStringLiteral("image/svg+xml"));
    EXPECT_EQ(svg.count("<line "), 100);
    EXPECT_EQ(messages.size(), 1u) << "the copy message is shown as before";

    // A layout pass, a start, a design: each wipes the canvas and the record.
    f.setWidth(f.Width() + 150);
    EXPECT_TRUE(f.Lines.lines().empty());
    // Puts a line back after the wipe. Otherwise the next emptiness check would pass even if the
    // start cleared nothing; the tick before ApplyDesign serves the same end.
    f.Timer1_Timer();
    StopDrawing();
    StartDrawing();
    EXPECT_TRUE(f.Lines.lines().empty());
    f.Timer1_Timer();
    ApplyDesign();
    EXPECT_TRUE(f.Lines.lines().empty());
}

// A design file that fails half-way changes Design without applying it:
// the vector copy frames the canvas in the colours the canvas shows, with
// lines drawn on it or none.
TEST_F(CanvasRecordTest, TheVectorCopyFramesTheCanvasAsItIsShownAfterAFailedDesign) {
    using Frame = std::pair<forms::Long, forms::Long>;  // bottom and right edges, top and left
    // Finds the rectangle by its literal text and turns its #RRGGBB fill into a forms colour:
    // #0000FF gives RGB(0, 0, 255) = 0xFF0000. A missing rectangle gives -1, which equals no
    // colour.
    const auto fill = [](const QByteArray& svg, const QString& rect) -> forms::Long {
        const QRegularExpressionMatch m =
            QRegularExpression(QRegularExpression::escape(rect) + QStringLiteral(" fill=\"#(..)(..)(..)\""))
                .match(QString::fromUtf8(svg));
        if (!m.hasMatch()) return -1;
        return forms::RGB(m.captured(1).toInt(nullptr, 16), m.captured(2).toInt(nullptr, 16),
                          m.captured(3).toInt(nullptr, 16));
    };
    for (const bool drawnBefore : {false, true}) {
        SCOPED_TRACE(drawnBefore ? "lines drawn before the failed design" : "an empty canvas");
        // The round before leaves a half-read design in the globals, so each round tears down and
        // starts the program anew. Messages are cleared so that the count below covers this round
        // only.
        DestroyWindows();
        ResetModule1();
        messages.clear();
        startProgram();
        Form1& f = form1();
        if (drawnBefore) {
            const char* keys[] = {"5", "7", "50", "30"};
            for (int i = 1; i <= 4; ++i) f.Text1(i).setText(QString::fromLatin1(keys[i - 1]));
            StartDrawing();
            for (int i = 0; i < 20; ++i) f.Timer1_Timer();
            StopDrawing();
        }
        // The two border colours are read into Design first; the last value, an F followed by a
        // blank, then fails the load before anything is applied.
        LoadDesign(
            dir.write(QStringLiteral("half.txt"),
                      "[vireta design file]\r\nbordercolorlight=0F0\r\nbordercolordark=00F\r\nppselcolor=F \r\n"));
        ASSERT_EQ(messages.size(), 1u) << "the design failed";
        const int w = int(f.Picture1.Width()), h = int(f.Picture1.Height());
        // Taken from the corner pixels, so the expected colours come from the canvas and not from
        // Design.
        const Frame shown{f.Picture1.Point(w - 1, h - 1), f.Picture1.Point(0, 0)};
        // If both pairs were equal, the final comparison could not tell which of them the copy had
        // used.
        ASSERT_NE(shown, (Frame{Design.bordercolorlight, Design.bordercolordark})) << "the design is not applied";

        form3().Chosen = 1;  // copy
        form3().RunPopupCommand();
        const QMimeData* mime = QApplication::clipboard()->mimeData();
        ASSERT_NE(mime, nullptr);
        const QByteArray svg = mime->data(QStringLiteral("image/svg+xml"));
        ASSERT_FALSE(svg.isEmpty());
        const QString size = QStringLiteral("width=\"%1\" height=\"1\"");
        // The bottom edge spans the full width, while the top edge stops one pixel short and
        // leaves the top-right corner to the right edge's colour.
        EXPECT_EQ((Frame{fill(svg, QStringLiteral("<rect x=\"0\" y=\"%1\" ").arg(h - 1) + size.arg(w)),
                         fill(svg, QStringLiteral("<rect x=\"0\" y=\"0\" ") + size.arg(w - 1))}),
                  shown);
    }
}

}  // namespace
