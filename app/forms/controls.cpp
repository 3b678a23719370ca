/*
 * Implements labels, text boxes, picture boxes and image boxes as thin wrappers over Qt widgets. A
 * control owns its widget and keeps most of its state there: getters read the widget, setters
 * write to it and then refit or repaint where needed. Input travels the other way, through an
 * event filter that turns the widget's mouse, key and focus events into the control's own events.
 * Pastes and drops take a separate path, over pointers that the control's constructor stores in
 * its widget.
 */
#include "app/forms/controls.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include <cmath>

#include "app/forms/detail.h"
#include "app/forms/rgb.h"
#include "app/forms/textfile.h"
#include "app/forms/window.h"

namespace forms {
namespace detail {

// The size is in pixels, so it does not vary with the screen's resolution; Control::FontSize
// reports these 12 pixels as 9 points. The style hint steers Qt to a sans-serif face where the
// named family is not installed.
QFont defaultFont() {
    QFont f(QStringLiteral("IPAPGothic"));
    f.setPixelSize(12);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

// The bridge is a child of the widget it filters, so it is deleted with it. Mouse tracking makes
// Qt deliver moves while no button is down.
EventBridge::EventBridge(QWidget* widget, Control* control) : QObject(widget), control_(control) {
    widget->installEventFilter(this);
    widget->setMouseTracking(true);
    // A control's mouse events are its own: passed on to the window, a move
    // over a control would also be a move over the window's own surface.
    widget->setAttribute(Qt::WA_NoMousePropagation);
}

namespace {
// The code KeyDown gets for a key; 0 for a key the program never answers.
int keyCodeOf(const QKeyEvent* e) {
    const int k = e->key();
    // Qt's codes for digits and letters equal their upper-case ASCII codes, so they pass
    // unchanged: the A key gives 65 with or without Shift.
    if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z)) return k;
    switch (k) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return keys::Return;
        case Qt::Key_Escape:
            return keys::Escape;
        case Qt::Key_Space:
            return keys::Space;
        case Qt::Key_PageUp:
            return keys::PageUp;
        case Qt::Key_PageDown:
            return keys::PageDown;
        case Qt::Key_End:
            return keys::End;
        case Qt::Key_Home:
            return keys::Home;
        case Qt::Key_Left:
            return keys::Left;
        case Qt::Key_Up:
            return keys::Up;
        case Qt::Key_Right:
            return keys::Right;
        case Qt::Key_Down:
            return keys::Down;
        case Qt::Key_Menu:
            return keys::Menu;
        case Qt::Key_F10:
            return keys::F10;
        default:
            return 0;
    }
}

// Packs the modifiers into one number, a bit each: Shift 1, Ctrl 2, Alt 4, so that Shift+Alt gives
// 5.
int shiftOf(const QKeyEvent* e) {
    const auto m = e->modifiers();
    return (m & Qt::ShiftModifier ? 1 : 0) + (m & Qt::ControlModifier ? 2 : 0) + (m & Qt::AltModifier ? 4 : 0);
}
}  // namespace

// Offers the key to the window first and then to the control. A handler consumes the key by
// setting k to 0: if the window's does, the control is not asked, and the result true keeps the
// event from the widget. Keys that keyCodeOf maps to 0 go straight to the widget without any
// KeyDown.
bool offerKey(QKeyEvent* e, Window* window, Control* control) {
    const int code = keyCodeOf(e);
    if (code == 0) return false;
    Int16 k = code;
    const Int16 shift = shiftOf(e);
    if (window) window->KeyDown.raise(k, shift);
    if (k != 0 && control) control->KeyDown.raise(k, shift);
    if (k != 0) return false;
    e->accept();
    return true;
}

bool EventBridge::eventFilter(QObject*, QEvent* event) {
    // The result is false even for a translated mouse event, so that the widget still does its own
    // work with it, such as placing a text box's cursor.
    if (mouse_.translate(static_cast<QWidget*>(parent()), event, mouseEventsOf(*control_))) return false;
    switch (event->type()) {
        case QEvent::KeyPress:
            return offerKey(static_cast<QKeyEvent*>(event), &control_->Parent(), control_);
        case QEvent::ContextMenu:
            // The menu key is a key like any other, offered to KeyDown; the
            // toolkit's own menu for it would speak another language than
            // the program.
            return static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
        case QEvent::FocusIn:
            control_->GotFocus.raise();
            break;
        case QEvent::FocusOut:
            // A menu of the program's own over the control takes no focus
            // from it, as far as the program is concerned.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) control_->LostFocus.raise();
            break;
        default:
            break;
    }
    return false;
}

LabelWidget::LabelWidget(QWidget* parent) : QWidget(parent) { setFont(defaultFont()); }

// Drops each mark and keeps the character after it, so "&File" becomes "File" and "A&&B" becomes
// "A&B". A lone "&" at the very end has nothing to mark and stays.
QString withoutAccessMarks(const QString& caption) {
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
        out += caption[i];
    }
    return out;
}

// Measures the caption without its marks, since they take no room when drawn. An empty caption
// still gets a width of 1 pixel. Whatever changes the caption, the font or autoSize has to call
// this, as nothing else refits the label.
void LabelWidget::fit() {
    if (!autoSize) return;
    QFontMetrics fm(font());
    resize(std::max(1, fm.horizontalAdvance(withoutAccessMarks(caption))), fm.height());
}

void LabelWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!transparent) p.fillRect(rect(), toColor(back));
    p.setPen(toColor(fore));
    p.setFont(font());
    int flags = Qt::TextShowMnemonic | Qt::AlignTop | (centered ? Qt::AlignHCenter : Qt::AlignLeft);
    p.drawText(rect(), flags, caption);
}

TextBoxWidget::TextBoxWidget(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setFont(defaultFont());
    setTextMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    setAutoFillBackground(true);
    applyColours();
}

void TextBoxWidget::applyColours() {
    QPalette pal = palette();
    // A text box keeps the inactive look (its selection) that its window
    // gives up.
    const QPalette standard = QApplication::palette(this);
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = QPalette::ColorRole(role);
        pal.setBrush(QPalette::Inactive, r, standard.brush(QPalette::Inactive, r));
    }
    // This has to follow the loop above, which has just put the standard brushes into the Inactive
    // group, Base, Window and Text included.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, toColor(back));
        pal.setColor(group, QPalette::Window, toColor(back));
        pal.setColor(group, QPalette::Text, toColor(fore));
    }
    setPalette(pal);
}

void TextBoxWidget::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    // The first focus, however it came, selects the text as Tab does: what
    // the user types then replaces the "0" the box starts with.
    if (!focusedOnce) {
        focusedOnce = true;
        selectAll();
    }
}

void TextBoxWidget::keyPressEvent(QKeyEvent* e) {
    // pasteFilter points at the control's PasteFilter, so both the pointer and the function behind
    // it are tested. The filter gets an empty text when the clipboard offers no data, and only its
    // answer true stops the normal paste.
    if (e->matches(QKeySequence::Paste) && pasteFilter && *pasteFilter) {
        bool taken = false;
        QString text;
        if (const QMimeData* mime = QGuiApplication::clipboard()->mimeData()) text = mime->text();
        Dispatch([&] { taken = (*pasteFilter)(text); });
        if (taken) {
            e->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

PictureWidget::PictureWidget(QWidget* parent) : QWidget(parent) {
    // Tells Qt that the widget paints all its pixels itself, so no background is cleared first.
    // Together with WA_StaticContents, which lets a resize repaint just the newly exposed part,
    // this avoids flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents);
    setFocusPolicy(Qt::ClickFocus);
}

void PictureWidget::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    if (surface) surface->paint(p, e->rect());
}

// Catches size changes that do not pass through setWidth or setHeight, such as the setGeometry in
// copyCommonFrom. Those two setters also resize the surface through followSize, so it may be given
// the same size twice.
void PictureWidget::resizeEvent(QResizeEvent*) {
    if (surface) surface->resize(width(), height());
}

// Files and Text are filled independently, so a drop can carry both. URLs that are not local files
// are left out of Files, and null data gives an empty result.
DropData dropDataFrom(const QMimeData* mime) {
    DropData data;
    if (!mime) return data;
    if (mime->hasUrls()) {
        for (const QUrl& url : mime->urls())
            // The path as the bytes the URL spells: a name that is not UTF-8
            // would otherwise come out as replacement characters.
            if (url.isLocalFile())
                data.Files << FileNameFromBytes(
                    QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    }
    if (mime->hasText()) data.Text = mime->text();
    return data;
}

void PictureWidget::dragEnterEvent(QDragEnterEvent* e) {
    if (acceptsDrops && (e->mimeData()->hasUrls() || e->mimeData()->hasText())) e->acceptProposedAction();
}
void PictureWidget::dragMoveEvent(QDragMoveEvent* e) {
    // The content was already checked when the drag entered; Qt sends moves only after that was
    // accepted.
    if (acceptsDrops) e->acceptProposedAction();
}
void PictureWidget::dropEvent(QDropEvent* e) {
    if (!acceptsDrops || !box) return;
    DropData data = dropDataFrom(e->mimeData());
    e->acceptProposedAction();
    box->OLEDragDrop.raise(data);
}

ImageWidget::ImageWidget(QWidget* parent) : QWidget(parent) {}
void ImageWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!picture.isNull()) p.drawImage(0, 0, picture.image());
}

}  // namespace detail

using detail::toPixel;

// The explicit show is needed because Qt keeps a child hidden when it is added to a parent that is
// already visible.
Control::Control(Window& parent, QWidget* widget) : parent_(parent), widget_(widget) {
    new detail::EventBridge(widget, this);
    widget->show();
}

// Deleting the widget also removes it from its parent's children, so Qt will not delete it a
// second time.
Control::~Control() { delete widget_; }

namespace {
// Qt holds back the resize event of a hidden widget until it is shown; a
// surface's image must take its new size at once, or what is drawn on it
// while hidden is cut off at the old size.
void followSize(QWidget* widget) {
    if (auto* picture = dynamic_cast<detail::PictureWidget*>(widget); picture && picture->surface)
        picture->surface->resize(picture->width(), picture->height());
}
}  // namespace

Single Control::Left() const { return Single(widget_->x()); }
void Control::setLeft(Single x) { widget_->move(toPixel(x), widget_->y()); }
Single Control::Top() const { return Single(widget_->y()); }
void Control::setTop(Single y) { widget_->move(widget_->x(), toPixel(y)); }
Single Control::Width() const { return Single(widget_->width()); }
void Control::setWidth(Single w) {
    // Written as a negation so that a NaN is refused too; w < 0 would let it through.
    if (!(w >= 0)) Raise(ErrInvalidProperty);
    widget_->resize(toPixel(w), widget_->height());
    followSize(widget_);
}
Single Control::Height() const { return Single(widget_->height()); }
void Control::setHeight(Single h) {
    if (!(h >= 0)) Raise(ErrInvalidProperty);
    widget_->resize(widget_->width(), toPixel(h));
    followSize(widget_);
}

// Reports the control's own setting: a control that was not hidden itself counts as visible even
// while its window is not shown.
bool Control::Visible() const { return !widget_->isHidden(); }
void Control::setVisible(bool visible) { widget_->setVisible(visible); }
namespace detail {
bool shownByProgram(const QWidget* widget) {
    // Whether the window is shown is the window's word, not Qt's.
    const QWidget* top = widget->window();
    const auto* form = dynamic_cast<const FormWidget*>(top);
    const bool windowShown = form && form->form() ? form->form()->Visible() : top->isVisible();
    // For the window itself windowShown is the whole answer; a control must also have no hidden
    // parent between itself and the window.
    return windowShown && (widget == top || widget->isVisibleTo(top));
}
}  // namespace detail

// A hidden or disabled control raises an error only once its window is shown. Before that the
// request goes on to Qt without complaint, and the keyboard is not taken for a window nobody sees
// yet.
void Control::SetFocus() {
    QWidget* top = widget_->window();
    const bool windowShown = detail::shownByProgram(top);
    if (!widget_->isVisibleTo(top) || !widget_->isEnabled()) {
        if (windowShown) Raise(ErrInvalidCall);
    }
    widget_->setFocus(Qt::OtherFocusReason);
    // Focused inside a window that does not have the keyboard, the control
    // would not get what the user types.
    const auto* form = dynamic_cast<detail::FormWidget*>(top);
    if (windowShown && form && form->form()) form->form()->takeKeyboard();
}

void Control::setFontSize(Single points) {
    QFont f = widget_->font();
    // Converts points to pixels at 96 per inch: 9 points give 12 pixels. Fractions are lost, so
    // FontSize can differ from what was set: 10 points come to 13.33, and 13 pixels read back as
    // 9.75.
    f.setPixelSize(std::max(1, toPixel(points * 96.0 / 72.0)));
    widget_->setFont(f);
    if (auto* l = dynamic_cast<detail::LabelWidget*>(widget_)) l->fit();
    // A drawable's surface keeps its own copy of the font, which would otherwise stay at the old
    // size.
    if (auto* d = dynamic_cast<Drawable*>(this)) d->surfaceImage().font = f;
}
Single Control::FontSize() const { return Single(widget_->font().pixelSize() * 72.0 / 96.0); }
bool Control::FontUnderline() const { return widget_->font().underline(); }
void Control::setFontUnderline(bool underline) {
    QFont f = widget_->font();
    f.setUnderline(underline);
    widget_->setFont(f);
    widget_->update();
}

// Takes position, size and font but neither visibility nor event handlers. The copy therefore lies
// exactly over the original until it is moved.
void Control::copyCommonFrom(const Control& other) {
    widget_->setGeometry(other.widget_->geometry());
    widget_->setFont(other.widget_->font());
}

namespace {
// These unchecked casts hold because the Label and TextBox constructors pass exactly these widget
// types to Control.
detail::LabelWidget* labelOf(const Control& c) { return static_cast<detail::LabelWidget*>(c.widget()); }
detail::TextBoxWidget* boxOf(const Control& c) { return static_cast<detail::TextBoxWidget*>(c.widget()); }
}  // namespace

Label::Label(Window& parent) : Control(parent, new detail::LabelWidget(parent.widget())) {}
QString Label::Caption() const { return labelOf(*this)->caption; }
void Label::setCaption(const QString& caption) {
    labelOf(*this)->caption = caption;
    labelOf(*this)->fit();
    widget()->update();
}
bool Label::AutoSize() const { return labelOf(*this)->autoSize; }
// Switching it on refits at once; switching it off leaves the label at its last size.
void Label::setAutoSize(bool on) {
    labelOf(*this)->autoSize = on;
    labelOf(*this)->fit();
}
bool Label::Transparent() const { return labelOf(*this)->transparent; }
void Label::setTransparent(bool on) {
    labelOf(*this)->transparent = on;
    widget()->update();
}
bool Label::Centered() const { return labelOf(*this)->centered; }
void Label::setCentered(bool on) {
    labelOf(*this)->centered = on;
    widget()->update();
}
Long Label::BackColor() const { return labelOf(*this)->back; }
void Label::setBackColor(Long colour) {
    // Only the low 24 bits are kept, so BackColor may return less than was set: 0x1FF8040 becomes
    // 0xFF8040. The other colour setters do the same.
    labelOf(*this)->back = colour & 0xFFFFFF;
    widget()->update();
}
Long Label::ForeColor() const { return labelOf(*this)->fore; }
void Label::setForeColor(Long colour) {
    labelOf(*this)->fore = colour & 0xFFFFFF;
    widget()->update();
}
void Label::copyFrom(const Label& other) {
    copyCommonFrom(other);
    auto* me = labelOf(*this);
    auto* them = labelOf(other);
    me->caption = them->caption;
    me->autoSize = them->autoSize;
    me->transparent = them->transparent;
    me->centered = them->centered;
    me->back = them->back;
    me->fore = them->fore;
    // With autoSize on, this replaces the copied size by one measured from the caption and font;
    // otherwise the copied geometry stands.
    me->fit();
}

TextBox::TextBox(Window& parent) : Control(parent, new detail::TextBoxWidget(parent.widget())) {
    // The widget gets the member's address, not a copy, so a filter assigned later takes effect
    // too.
    boxOf(*this)->pasteFilter = &PasteFilter;
}
QString TextBox::Text() const { return boxOf(*this)->text(); }
void TextBox::setText(const QString& text) { boxOf(*this)->setText(text); }
// 32767 is QLineEdit's own default limit and stands for "no limit", which callers see and set as
// 0.
int TextBox::MaxLength() const {
    int m = boxOf(*this)->maxLength();
    return m >= 32767 ? 0 : m;
}
void TextBox::setMaxLength(int length) { boxOf(*this)->setMaxLength(length <= 0 ? 32767 : length); }
int TextBox::SelStart() const {
    auto* b = boxOf(*this);
    // selectionStart gives -1 when nothing is selected, hence the cursor position in that case.
    return b->hasSelectedText() ? b->selectionStart() : b->cursorPosition();
}
// Drops any selection, so set SelStart before SelLength.
void TextBox::setSelStart(int start) {
    auto* b = boxOf(*this);
    b->deselect();
    b->setCursorPosition(std::clamp(start, 0, int(b->text().size())));
}
int TextBox::SelLength() const { return int(boxOf(*this)->selectedText().size()); }
void TextBox::setSelLength(int length) {
    auto* b = boxOf(*this);
    int start = SelStart();
    // Cuts the length to what follows the start: with 5 characters and a start of 3, a length of
    // 10 becomes 2.
    length = std::clamp(length, 0, int(b->text().size()) - start);
    b->setSelection(start, length);
}
Long TextBox::BackColor() const { return boxOf(*this)->back; }
void TextBox::setBackColor(Long colour) {
    boxOf(*this)->back = colour & 0xFFFFFF;
    boxOf(*this)->applyColours();
}
Long TextBox::ForeColor() const { return boxOf(*this)->fore; }
void TextBox::setForeColor(Long colour) {
    boxOf(*this)->fore = colour & 0xFFFFFF;
    boxOf(*this)->applyColours();
}
void TextBox::copyFrom(const TextBox& other) {
    copyCommonFrom(other);
    auto* me = boxOf(*this);
    auto* them = boxOf(other);
    // The limit goes first, or a shorter one left in this box would cut the copied text.
    me->setMaxLength(them->maxLength());
    me->setText(them->text());
    me->back = them->back;
    me->fore = them->fore;
    me->applyColours();
}

PictureBox::PictureBox(Window& parent)
    : Control(parent, new detail::PictureWidget(parent.widget())), Drawable(Control::widget()) {
    auto* w = static_cast<detail::PictureWidget*>(Control::widget());
    // The widget only borrows the surface. Control's constructor has already shown the widget by
    // now, which is why its handlers test surface and box for null.
    w->surface = image_.get();
    w->box = this;
}

// Both flags are needed: Qt's makes the widget a drop target, and the widget's own is what its
// drag and drop handlers test.
void PictureBox::setAcceptDrops(bool on) {
    auto* w = static_cast<detail::PictureWidget*>(Control::widget());
    w->acceptsDrops = on;
    w->setAcceptDrops(on);
}

ImageBox::ImageBox(Window& parent) : Control(parent, new detail::ImageWidget(parent.widget())) {}
Picture ImageBox::picture() const { return static_cast<detail::ImageWidget*>(widget())->picture; }
void ImageBox::setPicture(const Picture& picture) {
    auto* w = static_cast<detail::ImageWidget*>(widget());
    w->picture = picture;
    // The widget takes the picture's size because paintEvent draws it unscaled from the top left
    // corner; an empty picture leaves at least 1 by 1 pixel.
    w->resize(std::max(1, picture.Width()), std::max(1, picture.Height()));
    w->update();
}

}  // namespace forms
