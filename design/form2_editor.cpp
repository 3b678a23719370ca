// The colour editor side of Form2: a 9 by 9 palette at one blue level, the
// blue slider beside it, the swatch that holds the picked colour, and the
// menu that gives the swatch's colour to one of the design's nine colours.
#include <algorithm>
#include <array>

#include "app/form2.h"
#include "app/forms/accessible.h"
#include "app/forms/runtime.h"
#include "app/module1.h"
#include "app/windows.h"
#include "design/apply_design.h"
#include "design/bevel.h"
#include "design/palette.h"
#include "drawing/form1.h"

using forms::Int16;
using forms::Long;
using forms::Single;

namespace {

// The editor's texts, and which colour of the design each entry of the
// swatch's menu sets, in the menu's order.
struct ReColorEntry {
    const char16_t* caption;
    Long DesignColours::*field;
};
const std::array<ReColorEntry, 9> kReColor = {{
    {u"描画色(&F)", &DesignColours::drawcolor},
    {u"背景色(&B)", &DesignColours::backcolor},
    {u"影(明るい部分)(&L)", &DesignColours::bordercolorlight},
    {u"影(暗い部分)(&D)", &DesignColours::bordercolordark},
    {u"ﾎﾟｯﾌﾟｱｯﾌﾟﾀｲﾄﾙの色(&T)", &DesignColours::pptitlebackcolor},
    {u"ﾎﾟｯﾌﾟｱｯﾌﾟﾀｲﾄﾙの文字色(&I)", &DesignColours::pptitlefontcolor},
    {u"ﾎﾟｯﾌﾟｱｯﾌﾟの文字色(&N)", &DesignColours::ppfontcolor},
    {u"ﾎﾟｯﾌﾟｱｯﾌﾟ選択時の文字色(&O)", &DesignColours::ppselfontcolor},
    {u"ﾎﾟｯﾌﾟｱｯﾌﾟ選択時の背景色(&S)", &DesignColours::ppselcolor},
}};
const QString kLine = QStringLiteral("-");
const QString kCancel = QStringLiteral("ｷｬﾝｾﾙ(&C)");
const QString kGrayScale = QStringLiteral("ｸﾞﾚｰｽｹｰﾙ(&G)");

// What assistive technology is told of the window in its two modes.
using forms::Phrase;
const QString kSplashName = QStringLiteral("Vireta");
const Phrase kSplashPictureName = {"Form2", QT_TRANSLATE_NOOP("Form2", "Splash picture")};
const Phrase kSplashPictureDescription = {
    "Form2", QT_TRANSLATE_NOOP("Form2", "A sample rosette; click it, or press Return, to go on to the main window")};
const Phrase kEditorName = {"Form2", QT_TRANSLATE_NOOP("Form2", "Colour editor")};
const Phrase kSliderName = {"Form2", QT_TRANSLATE_NOOP("Form2", "Blue level")};
const Phrase kSliderDescription = {
    "Form2", QT_TRANSLATE_NOOP("Form2",
                               "Drag with the left button, or use the Up, Down and Page keys, to choose the "
                               "palette's blue level")};
const Phrase kPaletteName = {"Form2", QT_TRANSLATE_NOOP("Form2", "Palette")};
const Phrase kPaletteColours = {
    "Form2", QT_TRANSLATE_NOOP("Form2",
                               "Colours at blue level %1 of 255, red growing to the right and green "
                               "downwards; hold the left button over one, or move to it with the arrow "
                               "keys, to pick it")};
const Phrase kPaletteGrays = {
    "Form2", QT_TRANSLATE_NOOP("Form2",
                               "Grays from black to white; hold the left button over one, or move to it "
                               "with the arrow keys, to pick it")};
const Phrase kSwatchName = {"Form2", QT_TRANSLATE_NOOP("Form2", "Picked colour")};
const Phrase kSwatchDescription = {
    "Form2", QT_TRANSLATE_NOOP("Form2",
                               "The colour picked from the palette, %1; press to give it to one of the "
                               "design's colours")};

// Eight steps of 32 reach 256, which RGB clamps to full blue; every row
// further below the slider gives that same colour. Clamping the step there
// keeps the blue (step times 32) and the rounded row inside 16 bits however
// far below the slider the pointer is dragged.
constexpr int kLastStep = 8;
constexpr double kFarthestRow = 32767;

// The palette's cells: nine by nine, the first at (3, 3), nine pixels apart.
constexpr int kCells = 9;
constexpr int kFirstCell = 3;
constexpr int kCellPitch = 9;
Single cellMiddle(int index) { return Single(kFirstCell + kCellPitch * index + kCellPitch / 2); }

}  // namespace

void Form2::SetUpEditor() {
    // Design-time places, in pixels; nothing moves them at run time.
    Picture2.setLeft(6);
    Picture2.setTop(8);
    Picture2.setWidth(17);
    Picture2.setHeight(87);
    Picture2.setBackColor(forms::SystemColors::WindowBackground());
    Picture2.setVisible(false);

    Picture1.setLeft(24);
    Picture1.setTop(8);
    Picture1.setWidth(87);
    Picture1.setHeight(87);
    Picture1.setBackColor(0xFFFFFF);
    Picture1.setVisible(false);

    Picture3.setLeft(120);
    Picture3.setTop(8);
    Picture3.setWidth(57);
    Picture3.setHeight(57);
    Picture3.setBackColor(0xFFFFFF);
    Picture3.setVisible(false);

    for (int i = 0; i < int(kReColor.size()); ++i)
        MReColor(i).setCaption(QString::fromUtf16(kReColor[size_t(i)].caption));
    MLine.setCaption(kLine);
    MCancel.setCaption(kCancel);  // no handler: choosing it only closes the menu
    MDrGS.setCaption(kGrayScale);

    Picture1.MouseDown = [this](Int16 b, Int16 s, Single x, Single y) { Picture1_MouseDown(b, s, x, y); };
    Picture1.MouseMove = [this](Int16 b, Int16 s, Single x, Single y) { Picture1_MouseMove(b, s, x, y); };
    Picture1.LostFocus = [this] { Picture1_LostFocus(); };
    Picture2.MouseMove = [this](Int16 b, Int16 s, Single x, Single y) { Picture2_MouseMove(b, s, x, y); };
    Picture3.Click = [this] { Picture3_Click(); };
    MReColor.Click = [this](Int16 i) { MReColor_Click(i); };
    MDrGS.Click = [this] { MDrGS_Click(); };
    Picture1.KeyDown = [this](Int16& k, Int16 s) { Picture1_KeyDown(k, s); };
    Picture2.KeyDown = [this](Int16& k, Int16 s) { Picture2_KeyDown(k, s); };
    Picture3.KeyDown = [this](Int16& k, Int16 s) { Picture3_KeyDown(k, s); };
}

void Form2::SetUpAccess() {
    using forms::Role;
    forms::Describe(*this,
                    {.role = Role::Window, .name = [this] { return Image1.Visible() ? kSplashName : kEditorName(); }});
    forms::Describe(Image1, {.role = Role::Image,
                             .name = kSplashPictureName,
                             .description = kSplashPictureDescription,
                             .action = forms::Action::Click});
    forms::Describe(Picture2, {.role = Role::Slider,
                               .name = kSliderName,
                               .description = kSliderDescription,
                               .value = {.current = [this] { return std::min(255.0, SliderLevel() * 32.0); },
                                         .set = [this](double v) { SetSliderLevel(int(std::lround(v / 32))); },
                                         .minimum = 0,
                                         .maximum = 255,
                                         .step = 32}});
    forms::Describe(Picture1, {.role = Role::ColorChooser, .name = kPaletteName, .description = [this] {
                                   return PaletteBlue < 0 ? kPaletteGrays() : kPaletteColours().arg(int(PaletteBlue));
                               }});
    forms::Describe(Picture3, {.role = Role::PushButton,
                               .name = kSwatchName,
                               .description =
                                   [this] {
                                       const forms::Long c = Picture3.BackColor();
                                       const QString rgb = QStringLiteral("#%1%2%3")
                                                               .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
                                                               .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                                                               .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
                                       return kSwatchDescription().arg(rgb);
                                   },
                               .action = forms::Action::Press});
    // The picture takes the focus, so that a screen reader on the splash
    // reads it out. The palette, the slider and the swatch are stops of
    // Tab; the swatch
    // opens its menu from Space or Enter as from a click.
    forms::TakeFocusFromTab(Image1);
    forms::TakeFocusFromTab(Picture1);
    forms::TakeFocusFromTab(Picture2);
    forms::ActAsButtonForKeys(Picture3);
    forms::TabOrder({&Picture1, &Picture2, &Picture3});
}

void Form2::LoadEditor() {
    SliderStep = forms::CInt(Picture2.Height() / 8);
    SliderMark = 2;
}

void Form2::ShowAsEditor(Single centreX, Single centreY) {
    setWidth(2850);
    setHeight(1620);
    Image1.setVisible(false);
    Picture1.setVisible(true);
    Picture2.setVisible(true);
    Picture3.setVisible(true);
    setLeft(centreX - Width() / 2);
    setTop(centreY - Height() / 2);
    setVisible(true);
}

void Form2::Picture1_MouseDown(Int16 button, Int16 shift, Single x, Single y) {
    // A left click picks without a move: the press is handled as one.
    if (button == 2)
        PopupMenu(MGS);
    else
        Picture1_MouseMove(button, shift, x, y);
}

void Form2::Picture1_MouseMove(Int16 button, Int16, Single x, Single y) {
    if (button != 1) return;
    if (!(x > 0 && x < Picture1.Width() && y > 0 && y < Picture1.Height())) return;
    const Long colour = Picture1.Point(x, y);
    // A fractional pointer just inside the right or bottom edge rounds onto
    // no pixel at all; there is nothing to pick there.
    if (colour < 0) return;
    if (colour == Picture3.BackColor()) return;
    Picture3.setBackColor(colour);
    DrawBevel(Picture3, BevelLook::Sunken);
}

void Form2::Picture1_LostFocus() { PaletteDeactivated = true; }

void Form2::Picture2_MouseMove(Int16 button, Int16, Single, Single y) {
    if (button != 1) return;
    const Single height = Picture2.Height();
    const Single width = Picture2.Width();
    const Int16 step = SliderStep;
    auto eraseMark = [&] { Picture2.Line(1, SliderMark, width - 1, SliderMark, Picture2.BackColor()); };
    auto drawMark = [&](Single row) { Picture2.Line(1, row, width - 1, row, Design.drawcolor); };

    Single row = y;
    if (row > height) {
        eraseMark();
        drawMark(height - 2);
        SliderMark = forms::CInt(height - 2);
    } else if (row < int(step)) {
        row = 1;
        eraseMark();
        drawMark(1);
        SliderMark = 1;
    } else {
        const Int16 q = forms::IntDiv(forms::CInt(row), step);
        eraseMark();
        drawMark(q * step);
        SliderMark = q * step;
    }
    const Int16 k = forms::CInt(std::min(double(row), kFarthestRow));
    const Int16 q = std::min(int(forms::IntDiv(k, step)), kLastStep);
    PaletteBlue = DrawColorPalette(Picture1, q * 32);
}

void Form2::Picture3_Click() { PopupMenu(PPMenu); }

void Form2::Picture1_KeyDown(Int16& key, Int16 shift) {
    const bool menu = forms::IsMenuKey(key, shift);
    if (!menu && shift != 0) return;
    int column = PaletteColumn, row = PaletteRow;
    switch (int(key)) {
        case forms::keys::Left:
            column = std::max(0, column - 1);
            break;
        case forms::keys::Right:
            column = std::min(kCells - 1, column + 1);
            break;
        case forms::keys::Up:
            row = std::max(0, row - 1);
            break;
        case forms::keys::Down:
            row = std::min(kCells - 1, row + 1);
            break;
        case forms::keys::Return:
        case forms::keys::Space:
            break;
        default:
            if (!menu) return;
    }
    key = 0;
    PaletteColumn = column;
    PaletteRow = row;
    // The cursor is the pointer held down over the cell: moving it picks,
    // as dragging does, and Return picks where it stands, as a press does.
    Picture1_MouseDown(menu ? 2 : 1, 0, cellMiddle(column), cellMiddle(row));
}

int Form2::SliderLevel() const {
    const int step = SliderStep;
    if (step <= 0) return 0;
    return std::min(kLastStep, (int(SliderMark) + step / 2) / step);
}

void Form2::SetSliderLevel(int level) {
    level = std::clamp(level, 0, kLastStep);
    Picture2_MouseMove(1, 0, 0, Single(level * int(SliderStep)));
}

void Form2::Picture2_KeyDown(Int16& key, Int16 shift) {
    if (shift != 0) return;
    const int level = SliderLevel();
    switch (int(key)) {
        case forms::keys::Up:
            SetSliderLevel(level - 1);
            break;
        case forms::keys::Down:
            SetSliderLevel(level + 1);
            break;
        case forms::keys::PageUp:
            SetSliderLevel(level - 4);
            break;
        case forms::keys::PageDown:
            SetSliderLevel(level + 4);
            break;
        case forms::keys::Home:
            SetSliderLevel(0);
            break;
        case forms::keys::End:
            SetSliderLevel(kLastStep);
            break;
        default:
            return;
    }
    key = 0;
}

void Form2::Picture3_KeyDown(Int16& key, Int16 shift) {
    if (!forms::IsMenuKey(key, shift)) return;
    key = 0;
    Picture3_Click();
}

// Escape or the window manager's close leave the editor as a click on the
// canvas does: the palette loses the focus, the window goes, and the canvas
// has the keyboard (when its window is there to take it).
void Form2::CloseEditor() {
    Picture1_LostFocus();
    setVisible(false);
    if (form1().Visible()) form1().FocusCanvas();
}

void Form2::MReColor_Click(Int16 index) {
    if (index < 0 || index >= int(kReColor.size())) forms::Raise(forms::ErrInvalidCall);
    Design.*kReColor[size_t(int(index))].field = Picture3.BackColor();
    ApplyDesign();
}

void Form2::MDrGS_Click() { DrawGrayPalette(); }

void Form2::DrawGrayPalette() {
    PaletteBlue = -1;
    Int16 x = 3, y = 3, level = 0;
    for (;;) {
        Picture1.LineBox(x, y, x + 8, y + 8, forms::RGB(level, level, level), true);
        x += 9;
        if (double(x) / 9 > 9) {
            y += 9;
            x = 3;
            // Stops by the surface's height, not after a count of rows.
            if (int(y + 9) >= Picture1.Height()) break;
        }
        level += 32;
        if (level > 256) level = 0;
    }
}
