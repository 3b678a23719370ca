// vireta --render against the window: the same keys on a canvas of the same
// size, after the same ticks of the drawing timer, give the same picture,
// every pixel, and the same vector copy that the copy command offers.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <optional>

#include "app/forms/timer.h"
#include "app/forms/window.h"
#include "app/module1.h"
#include "app/render.h"
#include "app/windows.h"
#include "drawing/form1.h"
#include "popup/form3.h"
#include "tests/support/image_match.h"
#include "tests/support/program_fixture.h"
#include "tests/support/vireta_process.h"

namespace {

using testsupport::RunVireta;

// A window manager's frame: the main window at its design size then has the
// canvas of a first start.
const forms::Frame kFrame{4, 23, 4, 4};

struct Case {
    const char* name;
    QStringList keys;
    std::optional<QSize> size;          // none: the default
    std::optional<std::int64_t> ticks;  // none: until complete
    QByteArray design;                  // a design file's text; empty: none
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const QByteArray kGreenOnRed =
    "[vireta design file]\r\ndrawcolor=0F0\r\nbackcolor=200\r\nbordercolorlight=FF0\r\nbordercolordark=08F\r\n";

const Case kCases[] = {
    {"FirstStartCanvas", {"5", "7", "50", "30"}, std::nullopt, std::nullopt, {}},
    {"KeysAbove360", {"999", "998", "100", "50"}, QSize(400, 300), std::nullopt, {}},
    {"OddSizeCentresHalvesToEven", {"1", "1", "0", "0"}, QSize(301, 201), std::nullopt, {}},
    {"CentreRoundsUp", {"3", "2", "40", "9"}, QSize(303, 203), std::nullopt, {}},
    {"SomeTicks", {"360", "7", "40", "20"}, QSize(250, 190), 100, {}},
    {"NoTick", {"5", "7", "50", "30"}, QSize(250, 190), 0, {}},
    {"FractionalKeysAndADesign", {"6.5", "11", "60", "40"}, QSize(260, 200), 500, kGreenOnRed},
};

class RenderMatchesWindow : public testsupport::ProgramTest, public ::testing::WithParamInterface<Case> {
protected:
    void TearDown() override {
        forms::testing::setWindowManagerFrame(std::nullopt);
        ProgramTest::TearDown();
    }

    // The render's arguments for the case, writing to out.
    QStringList renderArgs(const Case& c, const QString& out) const {
        QStringList args{QStringLiteral("--render")};
        args += c.keys;
        args += {QStringLiteral("-o"), out};
        if (c.size)
            args += {QStringLiteral("--size"), QStringLiteral("%1x%2").arg(c.size->width()).arg(c.size->height())};
        if (c.ticks) args += {QStringLiteral("--ticks"), QString::number(*c.ticks)};
        if (!c.design.isEmpty()) args += {QStringLiteral("--design"), dir.filePath(QStringLiteral("design.txt"))};
        return args;
    }
};

QImage rendered(const QByteArray& bytes, const char* format) {
    QImage image;
    image.loadFromData(bytes, format);
    return image.convertToFormat(QImage::Format_RGB32);
}

TEST_P(RenderMatchesWindow, PictureAndVectorCopy) {
    const Case& c = GetParam();
    if (!c.design.isEmpty()) dir.write(QStringLiteral("design.txt"), c.design);

    // The window, driven as a person would: a first start, the design
    // dropped on the icon, the window sized, the keys typed, Start pressed,
    // and the drawing timer left to tick.
    forms::testing::ManualClock clock;
    forms::testing::setWindowManagerFrame(kFrame);
    startProgram();
    Form1& f = form1();
    if (!c.design.isEmpty())
        f.Picture2_OLEDragDrop({.Files = {dir.filePath(QStringLiteral("design.txt"))}, .Text = {}});
    const QSize size = c.size.value_or(QSize(kRenderWidth, kRenderHeight));
    if (c.size) {
        f.setWidth(
            forms::Single(size.width() + f.Label1(1).Width() + f.Text1(1).Width() + 32 + kFrame.left + kFrame.right) *
            forms::TwipsPerPixel);
        f.setHeight(forms::Single(size.height() + f.LFKey.Height() + 16 + kFrame.top + kFrame.bottom) *
                    forms::TwipsPerPixel);
    }
    ASSERT_EQ(QSize(int(f.Picture1.Width()), int(f.Picture1.Height())), size) << "the canvas the case asks for";
    for (int i = 1; i <= 4; ++i) f.Text1(i).setText(c.keys[i - 1]);
    click(f.Command1, 5, 5);
    ASSERT_TRUE(f.Timer1.Enabled());
    if (c.ticks) {
        clock.advance(*c.ticks);
    } else {
        clock.advance(1);
        ASSERT_TRUE(f.Settle.ticksToComplete());
        // Well past the end: a complete figure gains nothing from more ticks.
        clock.advance(*f.Settle.ticksToComplete() + 500);
        EXPECT_TRUE(f.Timer1.Sleeping()) << "the figure is complete";
    }
    // What the popup's copy command puts on the clipboard.
    form3().Chosen = 1;
    form3().RunPopupCommand();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied && copied->hasImage());
    const QImage canvas = qvariant_cast<QImage>(copied->imageData()).convertToFormat(QImage::Format_RGB32);
    const QByteArray svg = copied->data(QStringLiteral("image/svg+xml"));
    ASSERT_FALSE(svg.isEmpty());
    EXPECT_EQ(messages.size(), 1u) << "the copy message, and no other";

    const auto png = RunVireta(renderArgs(c, QStringLiteral("out.png")), dir.path());
    ASSERT_EQ(png.status, 0) << png.err.toStdString();
    EXPECT_TRUE(png.err.isEmpty()) << png.err.toStdString();
    const QImage picture = rendered(dir.read(QStringLiteral("out.png")), "PNG");
    ASSERT_EQ(picture.size(), size);
    EXPECT_TRUE(picture == canvas) << "every pixel of the canvas";

    const auto vector = RunVireta(renderArgs(c, QStringLiteral("out.svg")), dir.path());
    ASSERT_EQ(vector.status, 0) << vector.err.toStdString();
    EXPECT_EQ(dir.read(QStringLiteral("out.svg")), svg) << "the vector copy of the clipboard";
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if (rsvg.isEmpty()) GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    QProcess p;
    p.start(rsvg, {QStringLiteral("--format=png"), dir.filePath(QStringLiteral("out.svg"))});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QImage drawn = rendered(p.readAllStandardOutput(), "PNG");
    ASSERT_EQ(drawn.size(), size);
    EXPECT_GE(testsupport::MatchShare(canvas, drawn), 0.99);
    EXPECT_GE(testsupport::MatchShare(drawn, canvas), 0.99);
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderMatchesWindow, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
