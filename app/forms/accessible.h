// What a window or a control is for assistive technology (screen readers,
// voice control, switch access): its role, name, description, the one
// action it offers and the label that names it. A window's code says it in
// these words; the runtime publishes it to the desktop's accessibility bus.
//
// A name or a description is a fixed text or a function asked whenever it
// is wanted, so that it can follow what the control shows; when it changes,
// the runtime announces the change the next time the control is painted.
#pragma once

#include <QString>

#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>

namespace forms {

class Control;
class Label;
class PictureBox;
class Window;

enum class Role {
    Unknown,  // nothing said: assistive technology sees an anonymous filler
    Window,
    PopupMenu,
    MenuItem,
    PushButton,
    Link,
    Image,
    Label,
    Text,
    Slider,
    ColorChooser,
    Notification,
};

// The action is what the mouse would do at the control's middle, through
// the control's own events (MouseMove, MouseDown, MouseUp, Click), in the
// order a real mouse raises them, and after the request has been answered:
// an action that opens a modal box or a menu does not keep the asking
// program waiting.
enum class Action {
    None,
    Press,     // a left click, offered as the push buttons' "Press"
    Click,     // a left click, offered as "click" (links, menu items, pictures)
    ShowMenu,  // a right click, offered as "ShowMenu"
};

// A text the program adds for assistive technology, written in English and
// read out in the language of the user's desktop: Japanese, as the captions
// are, unless the desktop asks for another language, then English. Mark the
// source with QT_TRANSLATE_NOOP(context, text) so that the translation files
// find it.
struct Phrase {
    const char* context;
    const char* source;
    QString operator()() const;
};

// Loads the translation for a user interface language ("ja-JP", "en-US";
// "C" or empty: none asked for, so Japanese). Called at start with the
// desktop's language.
void InstallTranslations(const QString& uiLanguage);

// The language the program's added texts are read in: "ja" or "en".
QString SpokenLanguage();

class AccessibleText {
public:
    AccessibleText() = default;
    AccessibleText(const Phrase& phrase) : live_([phrase] { return phrase(); }) {}
    AccessibleText(const QString& fixed) : fixed_(fixed) {}
    template <class F, class = std::enable_if_t<std::is_invocable_r_v<QString, F&>>>
    AccessibleText(F live) : live_(std::move(live)) {}

    bool isSet() const { return bool(live_) || !fixed_.isEmpty(); }
    QString operator()() const { return live_ ? live_() : fixed_; }

private:
    QString fixed_;
    std::function<QString()> live_;
};

// A control that stands for a number, as a slider does: assistive
// technology reads it and may set it.
struct AccessibleValue {
    std::function<double()> current;  // unset: the control has no value
    std::function<void(double)> set;
    double minimum = 0;
    double maximum = 0;
    double step = 1;
};

struct Accessibility {
    Role role = Role::Unknown;
    // Unset: a window's caption, a label's caption, the caption of the label
    // that labels the control; captions lose their access marks ("&") and
    // outer blanks.
    AccessibleText name = {};
    AccessibleText description = {};
    Action action = Action::None;
    const Label* labelledBy = nullptr;
    AccessibleValue value = {};
};

void Describe(Control& control, Accessibility what);
void Describe(Window& window, Accessibility what);

// A control that the window's code only works with and never shows (a
// label that measures captions): assistive technology does not find it,
// so that its caption is not taken for another part's name.
void LeaveOut(Control& control);

// Makes the control answer the keyboard as a button does: it takes the
// focus from Tab, and Space or Enter on it is a left click, pressed while
// the key is down (MouseDown on the key's press, MouseUp and Click on its
// release).
void ActAsButtonForKeys(Control& control);

// The control becomes a stop of Tab, as it already takes the focus from a
// click.
void TakeFocusFromTab(Control& control);

// Tells assistive technology a text on the window's behalf, with nothing
// new on the screen: for what changes that shows no change, and for a new
// name of the control with the focus, which a screen reader would not
// otherwise hear of.
void Announce(Window& window, const QString& text);

// The item the keyboard has reached in a menu the program draws itself,
// whose window keeps the focus: assistive technology hears of it as of a
// control that took the focus.
void AnnounceFocus(Control& control);
// Such a menu's window itself, as it takes the focus with nothing in it
// reached yet: a screen reader that already counted the window active (a
// key pressed as it opened) would otherwise present nothing.
void AnnounceFocus(Window& window);

// Tab goes from each control to the next in this order.
void TabOrder(std::initializer_list<Control*> controls);

// A caption as it is read out: without access marks and outer blanks.
QString SpokenCaption(const QString& caption);
// The access letter of a caption ("&x"), upper-case; 0 when it has none.
int AccessKey(const QString& caption);

}  // namespace forms
