#include "app/forms/accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/forms/controls.h"
#include "app/forms/detail.h"
#include "app/forms/window.h"

namespace forms {

QString SpokenCaption(const QString& caption) { return detail::withoutAccessMarks(caption).trimmed(); }

QString Phrase::operator()() const { return QCoreApplication::translate(context, source); }

namespace {
QTranslator*& installedTranslator() {
    static QTranslator* translator = nullptr;
    return translator;
}
}  // namespace

void InstallTranslations(const QString& uiLanguage) {
    if (QTranslator*& old = installedTranslator()) {
        QCoreApplication::removeTranslator(old);
        delete old;
        old = nullptr;
    }
    QLocale::setDefault(QLocale::system());
    const QString language = uiLanguage.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
    const bool japanese = language.isEmpty() || language == u"c" || language == u"posix" || language == u"ja";
    if (!japanese) return;
    auto* translator = new QTranslator;
    if (!translator->load(QStringLiteral(":/i18n/vireta_ja.qm"))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installedTranslator() = translator;
    // The program's locale is what the accessibility bus gives as the
    // language of every text it reads out: Japanese, as they are.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
}

QString SpokenLanguage() { return installedTranslator() ? QStringLiteral("ja") : QStringLiteral("en"); }

int AccessKey(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        if (caption[i + 1] != u'&') return caption[i + 1].toUpper().unicode();
        ++i;
    }
    return 0;
}

namespace detail {
namespace {

// What the window's code said about one widget, and what was last
// announced of it.
struct Entry {
    Accessibility what;
    bool leftOut = false;
    QPointer<QWidget> label;  // the widget of what.labelledBy
    QString lastName;
    QString lastDescription;
    double lastValue = 0;
};

// What a window tells assistive technology without showing it: a
// notification that is on the bus but takes no room on the screen. It
// shows while its text is news and goes once that has been read (or, read
// by no one, after a while): a review of the window later finds no old
// announcement, and one that is not showing has no name.
class AnnouncementWidget : public QWidget {
public:
    explicit AnnouncementWidget(QWidget* window) : QWidget(window) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 0, 0);
        hide();
        ending_.setSingleShot(true);
        QObject::connect(&ending_, &QTimer::timeout, this, [this] {
            hide();
            text_.clear();
        });
    }

    void tell(const QString& text) {
        // Shown anew for every text: its showing is what is heard.
        hide();
        text_ = text;
        read_ = false;
        show();
        ending_.start(kUnread);
    }
    QString text() const { return isVisible() ? text_ : QString(); }
    // Asked for its name while it shows: the screen reader that heard of it
    // is reading it out. A moment is left for others that heard too.
    void read() {
        if (read_ || !isVisible()) return;
        read_ = true;
        if (ending_.remainingTime() > kAfterRead) ending_.start(kAfterRead);
    }

private:
    static constexpr int kAfterRead = 2000;  // ms
    static constexpr int kUnread = 30000;    // ms: a screen reader far behind
    QString text_;
    bool read_ = false;
    QTimer ending_;
};

// The menu item the keyboard has reached.
QPointer<QWidget>& keyboardItem() {
    static QPointer<QWidget> item;
    return item;
}

std::unordered_map<const QWidget*, Entry>& entries() {
    // Never destroyed: a widget that outlives the program's static data
    // still finds the map when it goes.
    static auto* map = new std::unordered_map<const QWidget*, Entry>;
    return *map;
}

const Entry* entryOf(const QWidget* w) {
    auto it = entries().find(w);
    return it == entries().end() ? nullptr : &it->second;
}

// A label's words without the colon that ends them: "Key1:" names its
// box "Key1". The box and its label are siblings, and what tells parts
// apart by name (voice control, a search of the window) must not find two
// "Key1:"; a screen reader still speaks the label itself, once, through the
// labelled-by relation.
QString labelledName(const QString& caption) {
    QString name = SpokenCaption(caption);
    while (name.endsWith(u':') || name.endsWith(u'\uFF1A')) name.chop(1);
    return name.trimmed();
}

QString nameOf(const QWidget* w) {
    const Entry* e = entryOf(w);
    if (e && e->what.name.isSet()) return e->what.name();
    if (e && e->label) {
        if (auto* label = dynamic_cast<const LabelWidget*>(e->label.data())) return labelledName(label->caption);
    }
    if (auto* label = dynamic_cast<const LabelWidget*>(w)) return SpokenCaption(label->caption);
    if (w->isWindow()) return SpokenCaption(w->windowTitle());
    return {};
}

QString descriptionOf(const QWidget* w) {
    const Entry* e = entryOf(w);
    return e && e->what.description.isSet() ? e->what.description() : QString();
}

QAccessible::Role qtRole(Role role) {
    switch (role) {
        case Role::Window:
            return QAccessible::Window;
        case Role::PopupMenu:
            return QAccessible::PopupMenu;
        case Role::MenuItem:
            return QAccessible::MenuItem;
        case Role::PushButton:
            return QAccessible::Button;
        case Role::Link:
            return QAccessible::Link;
        case Role::Image:
            return QAccessible::Graphic;
        case Role::Label:
            return QAccessible::StaticText;
        case Role::Text:
            return QAccessible::EditableText;
        case Role::Slider:
            return QAccessible::Slider;
        case Role::ColorChooser:
            return QAccessible::ColorChooser;
        case Role::Notification:
            return QAccessible::Notification;
        case Role::Unknown:
            break;
    }
    return QAccessible::Client;
}

const Phrase kClickDescription = {"forms", QT_TRANSLATE_NOOP("forms", "Clicks the control")};

const QString& clickAction() {
    static const QString name = QStringLiteral("click");
    return name;
}

QString actionName(Action action) {
    switch (action) {
        case Action::Press:
            return QAccessibleActionInterface::pressAction();
        case Action::Click:
            return clickAction();
        case Action::ShowMenu:
            return QAccessibleActionInterface::showMenuAction();
        case Action::None:
            break;
    }
    return {};
}

void sendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
    const QPointF at(w->width() / 2, w->height() / 2);
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// The mouse's way through the control: it arrives, presses and lets go.
// Queued, so that the request is answered first.
void clickLater(QWidget* widget, Qt::MouseButton button) {
    QTimer::singleShot(0, widget, [w = QPointer<QWidget>(widget), button] {
        // A control out of sight cannot be clicked.
        if (!w || !w->isVisible()) return;
        sendMouse(w, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
        if (!w) return;
        // A press focuses what takes the focus from a click.
        if ((w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) w->setFocus(Qt::MouseFocusReason);
        if (!w) return;
        sendMouse(w, QEvent::MouseButtonPress, button, button);
        if (!w) return;
        sendMouse(w, QEvent::MouseButtonRelease, button, Qt::NoButton);
    });
}

class ControlInterface : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ControlInterface(QWidget* w) : QAccessibleWidget(w) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) {
            const Entry* e = entryOf(widget());
            return e && e->what.value.current ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
        }
        return QAccessibleWidget::interface_cast(t);
    }

    // The parts below this one: its child widgets but those left out.
    int childCount() const override { return int(parts().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> p = parts();
        return index >= 0 && index < p.size() ? QAccessible::queryAccessibleInterface(p[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || !child->object() || !child->object()->isWidgetType()) return -1;
        return int(parts().indexOf(static_cast<QWidget*>(child->object())));
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (widget()->isWindow()) {
            // The program sizes its fixed windows itself; the user can
            // neither resize nor move a window without a frame.
            const Qt::WindowFlags flags = widget()->windowFlags();
            s.sizeable = (flags & Qt::WindowMaximizeButtonHint) != 0;
            s.movable = (flags & Qt::FramelessWindowHint) == 0;
        }
        if (keyboardItem() == widget() && widget()->isVisible()) {
            s.focusable = true;
            s.focused = true;
            s.selected = true;
        }
        return s;
    }

    // QAccessibleValueInterface
    QVariant currentValue() const override {
        const Entry* e = entryOf(widget());
        return e && e->what.value.current ? QVariant(e->what.value.current()) : QVariant();
    }
    void setCurrentValue(const QVariant& value) override {
        const Entry* e = entryOf(widget());
        if (!e || !e->what.value.set || !shownByProgram(widget())) return;
        const double v = std::clamp(value.toDouble(), e->what.value.minimum, e->what.value.maximum);
        auto set = e->what.value.set;
        Dispatch([&] { set(v); });
    }
    QVariant maximumValue() const override {
        const Entry* e = entryOf(widget());
        return e ? QVariant(e->what.value.maximum) : QVariant();
    }
    QVariant minimumValue() const override {
        const Entry* e = entryOf(widget());
        return e ? QVariant(e->what.value.minimum) : QVariant();
    }
    QVariant minimumStepSize() const override {
        const Entry* e = entryOf(widget());
        return e ? QVariant(e->what.value.step) : QVariant();
    }

    QAccessible::Role role() const override {
        const Entry* e = entryOf(widget());
        if (e && e->what.role != Role::Unknown) return qtRole(e->what.role);
        if (dynamic_cast<LabelWidget*>(widget())) return QAccessible::StaticText;
        if (dynamic_cast<TextBoxWidget*>(widget())) return QAccessible::EditableText;
        return QAccessible::Client;
    }

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name:
                if (auto* a = dynamic_cast<AnnouncementWidget*>(widget())) a->read();
                return nameOf(widget());
            case QAccessible::Description:
                return descriptionOf(widget());
            default:
                return QAccessibleWidget::text(t);
        }
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override {
        auto out = QAccessibleWidget::relations(match);
        if (match & QAccessible::Label) {
            const Entry* e = entryOf(widget());
            if (e && e->label)
                if (QAccessibleInterface* label = QAccessible::queryAccessibleInterface(e->label))
                    out.append({label, QAccessible::Label});
        }
        if (match & QAccessible::Labelled) {
            for (const auto& [w, e] : entries())
                if (e.label == widget())
                    if (QAccessibleInterface* labelled = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(w)))
                        out.append({labelled, QAccessible::Labelled});
        }
        return out;
    }

    QStringList actionNames() const override {
        // What is out of sight offers nothing: asked anyway, the action
        // fails instead of reporting a click that never happens.
        if (!shownByProgram(widget())) return {};
        QStringList names;
        if (const Entry* e = entryOf(widget()); e && e->what.action != Action::None)
            names << actionName(e->what.action);
        return names + QAccessibleWidget::actionNames();
    }

    QString localizedActionDescription(const QString& name) const override {
        if (name == clickAction()) return kClickDescription();
        return QAccessibleWidget::localizedActionDescription(name);
    }

    void doAction(const QString& name) override {
        if (!shownByProgram(widget())) return;
        const Entry* e = entryOf(widget());
        if (e && e->what.action != Action::None && name == actionName(e->what.action)) {
            clickLater(widget(), e->what.action == Action::ShowMenu ? Qt::RightButton : Qt::LeftButton);
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    QList<QWidget*> parts() const {
        QList<QWidget*> out;
        for (QObject* o : widget()->children()) {
            if (!o->isWidgetType()) continue;
            auto* w = static_cast<QWidget*>(o);
            const Entry* e = entryOf(w);
            if (!w->isWindow() && !(e && e->leftOut)) out.append(w);
        }
        return out;
    }
};

// The pieces of a text at one kind of boundary, as the offsets where they
// begin followed by the text's end. A key box holds one short line, so a
// line, a sentence or a paragraph is all of it. Answered here, not by the
// toolkit's boundary finder: asked for the word at the very end of a text,
// that one never returns, and a screen reader asks exactly that.
std::vector<int> piecesOf(const QString& t, QAccessible::TextBoundaryType type) {
    const int n = int(t.size());
    std::vector<int> starts{0};
    auto inWord = [&](int i) { return t[i].isLetterOrNumber() || t[i] == u'_'; };
    for (int i = 1; i < n; ++i) {
        if (t[i].isLowSurrogate()) continue;
        if (type == QAccessible::CharBoundary || (type == QAccessible::WordBoundary && inWord(i) != inWord(i - 1)))
            starts.push_back(i);
    }
    if (n > 0) starts.push_back(n);
    return starts;
}

struct Piece {
    int start = 0;
    int end = 0;
};

// The piece that holds the offset. At the end of the text there is no
// character, but the last word or line is the one the caret stands at.
std::optional<Piece> pieceAt(const std::vector<int>& b, int offset, QAccessible::TextBoundaryType type) {
    if (b.size() < 2) return std::nullopt;
    if (offset == b.back()) {
        if (type == QAccessible::CharBoundary) return std::nullopt;
        return Piece{b[b.size() - 2], b.back()};
    }
    for (size_t k = 0; k + 1 < b.size(); ++k)
        if (offset >= b[k] && offset < b[k + 1]) return Piece{b[k], b[k + 1]};
    return std::nullopt;
}

enum class Which { Before, At, After };

QString textNear(const QString& t, int offset, QAccessible::TextBoundaryType type, Which which, int* start, int* end) {
    *start = *end = -1;
    if (offset < 0 || offset > t.size()) return {};
    const std::vector<int> b = piecesOf(t, type);
    const std::optional<Piece> at = pieceAt(b, offset, type);
    std::optional<Piece> found;
    if (which == Which::At) {
        found = at;
    } else if (which == Which::Before) {
        const int from = at ? at->start : offset;
        for (size_t k = 0; k + 1 < b.size(); ++k)
            if (b[k + 1] == from) found = Piece{b[k], b[k + 1]};
    } else {
        const int from = at ? at->end : offset;
        for (size_t k = 0; k + 1 < b.size(); ++k)
            if (b[k] == from) found = Piece{b[k], b[k + 1]};
    }
    if (!found) {
        *start = *end = offset;
        return {};
    }
    *start = found->start;
    *end = found->end;
    return t.mid(found->start, found->end - found->start);
}

// A text box as assistive technology reads and writes it.
class TextBoxInterface : public ControlInterface,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface {
public:
    explicit TextBoxInterface(QLineEdit* w) : ControlInterface(w) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
        return ControlInterface::interface_cast(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = ControlInterface::state();
        s.editable = !edit()->isReadOnly();
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return edit()->text();
        return ControlInterface::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override {
        if (t == QAccessible::Value)
            edit()->setText(text);
        else
            ControlInterface::setText(t, text);
    }

    // QAccessibleTextInterface
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0 || !edit()->hasSelectedText()) return;
        *start = edit()->selectionStart();
        *end = *start + int(edit()->selectedText().size());
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index == 0) edit()->deselect();
    }
    void setSelection(int index, int start, int end) override {
        if (index == 0) edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int start, int end) const override { return edit()->text().mid(start, end - start); }
    int characterCount() const override { return int(edit()->text().size()); }
    QRect characterRect(int offset) const override {
        const QFontMetrics fm(edit()->font());
        const QString t = edit()->text();
        if (offset < 0 || offset >= t.size()) return {};
        const int x = fm.horizontalAdvance(t.left(offset));
        const QRect local(x, 0, fm.horizontalAdvance(t.at(offset)), edit()->height());
        return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int) override { edit()->setCursorPosition(start); }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        return textNear(edit()->text(), offset, type, Which::Before, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        return textNear(edit()->text(), offset, type, Which::At, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        return textNear(edit()->text(), offset, type, Which::After, start, end);
    }
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

    // QAccessibleEditableTextInterface: as if typed, so the box's limit holds.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override {
        QString t = edit()->text();
        t.replace(start, end - start, text);
        edit()->setText(t);
    }

private:
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
};

// Our own widget classes carry no meta-object of their own, so Qt asks
// for them under their Qt base class's name: they are told apart here.
QAccessibleInterface* factory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* w = static_cast<QWidget*>(object);
    if (auto* box = dynamic_cast<TextBoxWidget*>(w)) return new TextBoxInterface(box);
    if (dynamic_cast<FormWidget*>(w) || dynamic_cast<LabelWidget*>(w) || dynamic_cast<PictureWidget*>(w) ||
        dynamic_cast<ImageWidget*>(w) || dynamic_cast<AnnouncementWidget*>(w))
        return new ControlInterface(w);
    return nullptr;
}

void announce(QWidget* window, const QString& text);

// Announces a changed name or description when the widget shows it: a
// surface's caption is painted on it, a label repaints with its caption.
class Announcer : public QObject {
public:
    explicit Announcer(QWidget* w) : QObject(w) { w->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) announceChanges(static_cast<QWidget*>(watched));
        return false;
    }

private:
    static void announceChanges(QWidget* w) {
        auto it = entries().find(w);
        if (it == entries().end()) return;
        Entry& e = it->second;
        const QString name = nameOf(w);
        const QString description = descriptionOf(w);
        if (name != e.lastName) {
            e.lastName = name;
            QAccessibleEvent changed(w, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&changed);
            // The toolkit's name-change event carries the object where the
            // new name belongs, and a screen reader drops it: the control
            // the user is on says its new name aloud.
            if (w->hasFocus() && !name.isEmpty()) announce(w->window(), name);
        }
        if (e.what.value.current) {
            const double value = e.what.value.current();
            if (value != e.lastValue) {
                e.lastValue = value;
                QAccessibleValueChangeEvent changed(w, value);
                QAccessible::updateAccessibility(&changed);
            }
        }
        if (description != e.lastDescription) {
            e.lastDescription = description;
            QAccessibleEvent changed(w, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&changed);
        }
    }
};

void describe(QWidget* w, Accessibility what, QWidget* label);

void announce(QWidget* window, const QString& text) {
    // Our widget classes have no meta-object of their own: found by type.
    AnnouncementWidget* a = nullptr;
    for (QObject* child : window->children())
        if (auto* found = dynamic_cast<AnnouncementWidget*>(child)) a = found;
    if (!a) {
        a = new AnnouncementWidget(window);
        describe(a, {.role = Role::Notification, .name = [a] { return a->text(); }}, nullptr);
    }
    a->tell(text);
}

void describe(QWidget* w, Accessibility what, QWidget* label) {
    const bool known = entries().count(w) != 0;
    Entry& e = entries()[w];
    e.what = std::move(what);
    e.label = label;
    e.lastName = nameOf(w);
    e.lastDescription = descriptionOf(w);
    if (e.what.value.current) e.lastValue = e.what.value.current();
    if (known) return;
    new Announcer(w);
    QObject::connect(w, &QObject::destroyed, [w] { entries().erase(w); });
}

// Space or Enter on a focused surface: pressed while the key is down.
class KeyClicks : public QObject {
public:
    explicit KeyClicks(QWidget* w) : QObject(w) { w->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = static_cast<QWidget*>(watched);
        switch (event->type()) {
            case QEvent::KeyPress: {
                auto* k = static_cast<QKeyEvent*>(event);
                if (!clicks(k)) return false;
                if (!k->isAutoRepeat() && held_ == 0) {
                    held_ = k->key();
                    sendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
                }
                return true;
            }
            case QEvent::KeyRelease: {
                auto* k = static_cast<QKeyEvent*>(event);
                if (!clicks(k)) return false;
                if (!k->isAutoRepeat() && k->key() == held_) release(w);
                return true;
            }
            case QEvent::FocusOut:
            case QEvent::Hide:
                // The key's release goes elsewhere now; the press ends here,
                // as a mouse press ends wherever its button is let go.
                if (held_ != 0) release(w);
                return false;
            default:
                return false;
        }
    }

private:
    static bool clicks(const QKeyEvent* k) {
        const auto mods = k->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier) return false;
        return k->key() == Qt::Key_Space || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    }
    void release(QWidget* w) {
        held_ = 0;
        sendMouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    }
    int held_ = 0;
};

// A reference to an object on the accessibility bus: its connection's name
// and its path.
QVariant busReference(const QDBusConnection& bus, const QString& path) {
    QDBusArgument reference;
    reference.beginStructure();
    reference << bus.baseService() << QDBusObjectPath(path);
    reference.endStructure();
    return QVariant::fromValue(reference);
}

// The toolkit tells the accessibility bus that a widget is showing or no
// longer showing, but never that it became visible or invisible, and a screen
// reader's review of a window asks for both: what is not visible it leaves
// out. The visible state goes on the bridge's own connection, so that it
// comes from the object the screen reader knows.
void tellVisible(QWidget* w, bool visible) {
    if (!QAccessible::isActive()) return;
    const QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected()) return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    if (!iface || !iface->isValid()) return;
    const QString path = QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(iface));
    QDBusMessage changed =
        QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
    changed.setArguments({QStringLiteral("visible"), visible ? 1 : 0, 0,
                          QVariant::fromValue(QDBusVariant(busReference(bus, path))),
                          busReference(bus, QStringLiteral("/org/a11y/atspi/accessible/root"))});
    bus.send(changed);
}

// Watches every widget's showing and hiding by the program (not the window
// manager's mapping, which the toolkit does not report either).
class VisibilityWatcher : public QObject {
public:
    explicit VisibilityWatcher(QObject* parent) : QObject(parent) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::Hide) && !event->spontaneous() && watched->isWidgetType())
            tellVisible(static_cast<QWidget*>(watched), type == QEvent::Show);
        return false;
    }
};

// Assistive technology turns on and off while programs run: a screen
// reader started later sets the accessibility bus's enabled status
// (org.a11y.Status: IsEnabled, ScreenReaderEnabled), and says so with
// PropertiesChanged on the session bus. The toolkit's bridge (Qt 6.4) reads
// that status once, when it is made, and then only when the bus's launcher
// itself comes anew; the bridge's reader offers no way to be asked again
// but its own slot for that arrival ("serviceRegistered", on an object of
// class "DBusConnection" that nothing owns). The program finds that object
// as the bridge is made, listens to the status itself and has the reader
// read it again on every change: turned on, the bridge joins the bus (and
// the program is found); turned off, it goes quiet. Until a screen reader
// asks, the program has no connection to the accessibility bus at all.
// (Each read leaves the reader one more small proxy of the status; the
// status changes as often as the user turns a screen reader on or off.)
// These two names are the toolkit's own, not published: where they are not
// found (a later Qt follows the status itself, under the name
// QAtSpiDBusConnection) nothing is done.
class StatusFollower : public QObject {
public:
    explicit StatusFollower(QObject* parent) : QObject(parent) {
        again_.setSingleShot(true);
        QObject::connect(&again_, &QTimer::timeout, this, [this] {
            if (reader_) QMetaObject::invokeMethod(reader_, "serviceRegistered");
        });
    }

    // Catches the bridge's reader as the reader takes its first child. The
    // bridge is made with the first window shown (making it sooner would
    // hold the splash back as long); once the first picture is out it is
    // made if it was not, and no further event of the program passes here.
    void start() {
        qApp->installEventFilter(this);
        detail::AfterFirstPicture([self = QPointer<StatusFollower>(this)] {
            if (!self) return;
            (void)QAccessible::isActive();
            qApp->removeEventFilter(self);
            self->follow();
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded && !reader_ && !watched->parent() &&
            qstrcmp(watched->metaObject()->className(), "DBusConnection") == 0 &&
            watched->metaObject()->indexOfMethod("serviceRegistered()") >= 0)
            reader_ = watched;
        return false;
    }

private:
    void follow() {
        QDBusConnection session = QDBusConnection::sessionBus();
        if (!reader_ || !session.isConnected()) return;
        // The change's details are not needed: the reader reads the status
        // itself. A burst of changes is one read.
        session.connect(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                        {QStringLiteral("org.a11y.Status")}, QString(), &again_, SLOT(start()));
    }

    QPointer<QObject> reader_;
    QTimer again_;
};

}  // namespace

void InstallAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        if (qApp) {
            // Both go with the application.
            qApp->installEventFilter(new VisibilityWatcher(qApp));
            (new StatusFollower(qApp))->start();
        }
        return true;
    }();
    (void)installed;
}

}  // namespace detail

void Describe(Control& control, Accessibility what) {
    QWidget* label = what.labelledBy ? what.labelledBy->widget() : nullptr;
    detail::describe(control.widget(), std::move(what), label);
}

void Describe(Window& window, Accessibility what) { detail::describe(window.widget(), std::move(what), nullptr); }

void LeaveOut(Control& control) {
    QWidget* w = control.widget();
    auto& entries = detail::entries();
    if (!entries.count(w)) detail::describe(w, {}, nullptr);
    entries[w].leftOut = true;
}

void ActAsButtonForKeys(Control& control) {
    QWidget* w = control.widget();
    w->setFocusPolicy(Qt::StrongFocus);
    new detail::KeyClicks(w);
}

void TakeFocusFromTab(Control& control) { control.widget()->setFocusPolicy(Qt::StrongFocus); }

void Announce(Window& window, const QString& text) { detail::announce(window.widget(), text); }

namespace {
void announceFocus(QWidget* w) {
    detail::keyboardItem() = w;
    QAccessibleEvent focus(w, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}
}  // namespace

void AnnounceFocus(Control& control) { announceFocus(control.widget()); }
void AnnounceFocus(Window& window) { announceFocus(window.widget()); }

void TabOrder(std::initializer_list<Control*> controls) {
    const Control* previous = nullptr;
    for (const Control* c : controls) {
        if (previous) QWidget::setTabOrder(previous->widget(), c->widget());
        previous = c;
    }
}

}  // namespace forms
