// The program as assistive technology meets it: what Qt's accessibility
// interfaces say of every window and control, what their actions do, and
// the keyboard's way to the Start/Stop button.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "app/form2.h"
#include "app/forms/accessible.h"
#include "app/module1.h"
#include "app/windows.h"
#include "drawing/drawing.h"
#include "drawing/form1.h"
#include "popup/form3.h"
#include "tests/support/program_fixture.h"

namespace {

QAccessibleInterface* of(const forms::Control& c) { return QAccessible::queryAccessibleInterface(c.widget()); }
QAccessibleInterface* of(const forms::Window& w) { return QAccessible::queryAccessibleInterface(w.widget()); }

QString name(QAccessibleInterface* i) { return i->text(QAccessible::Name); }
QString description(QAccessibleInterface* i) { return i->text(QAccessible::Description); }

bool anonymous(QAccessible::Role role) { return role == QAccessible::Client || role == QAccessible::NoRole; }

// Everything assistive technology finds in a window that is on the screen.
// A part that repeats the name of what holds it is heard twice over and
// cannot be told from it.
void expectEveryShownPartNamed(QAccessibleInterface* i, const QString& path, const QString& parentName = {}) {
    if (i->state().invisible) return;
    const QString here =
        path + QLatin1Char('/') + QString::fromLatin1(qAccessibleRoleString(i->role())) + QLatin1Char(' ') + name(i);
    EXPECT_FALSE(anonymous(i->role())) << here.toStdString() << " has no role";
    EXPECT_FALSE(name(i).trimmed().isEmpty()) << here.toStdString() << " has no name";
    EXPECT_NE(name(i).toStdString(), parentName.toStdString())
        << here.toStdString() << " has the name of what holds it";
    for (int k = 0; k < i->childCount(); ++k) expectEveryShownPartNamed(i->child(k), here, name(i));
}

// Siblings are told apart by their names: voice control and a search of
// the window find a part by it, hidden parts included. A notification is the
// news of another part's change (a button's new caption), so it is held
// against other notifications only.
void expectSiblingsNamedApart(QAccessibleInterface* i, const QString& path) {
    std::map<std::pair<bool, QString>, QString> seen;
    for (int k = 0; k < i->childCount(); ++k) {
        QAccessibleInterface* c = i->child(k);
        const QString n = name(c);
        const QString here =
            path + QLatin1Char('/') + QString::fromLatin1(qAccessibleRoleString(c->role())) + QLatin1Char(' ') + n;
        if (!n.isEmpty()) {
            const auto [it, fresh] = seen.emplace(std::pair{c->role() == QAccessible::Notification, n}, here);
            EXPECT_TRUE(fresh) << here.toStdString() << " has the name of its sibling " << it->second.toStdString();
        }
        expectSiblingsNamedApart(c, here);
    }
}

class AccessibilityTest : public testsupport::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        startProgram();
    }

    static void showMainWindow() {
        press(form2().Image1, 10, 10);
        form1().SetFocus();
        processEvents(20);
    }
    static void typeKeys(const QStringList& keys) {
        for (int i = 1; i <= 4; ++i) form1().Text1(i).setText(keys[i - 1]);
    }
    static void act(QAccessibleInterface* i, const QString& action) {
        ASSERT_TRUE(i->actionInterface());
        ASSERT_TRUE(i->actionInterface()->actionNames().contains(action))
            << action.toStdString() << " among " << i->actionInterface()->actionNames().join(u',').toStdString();
        i->actionInterface()->doAction(action);
        processEvents();
    }
    static const QString& pressAction() { return QAccessibleActionInterface::pressAction(); }
    static QString clickAction() { return QStringLiteral("click"); }
};

// In every state of every window, each shown part has a role and a name,
// and no two siblings share a name; so too in a message box.
TEST_F(AccessibilityTest, EveryWindowsPartsAreNamedAndToldApart) {
    showMainWindow();
    Form1& f = form1();
    auto pressButton = [&] {
        f.Command1.SetFocus();
        for (int waited = 0; waited < 2000 && !f.Command1.widget()->hasFocus(); waited += 20) processEvents(20);
        QTest::keyClick(f.Command1.widget(), Qt::Key_Space);
        processEvents(50);
    };
    struct State {
        const char* what;
        std::function<void()> enter;
        forms::Window* window;
    };
    const std::vector<State> states = {
        {"splash", [] { form1().Picture2_Click(); }, &form2()},
        {"key entry", [] {}, &form1()},
        {"start refused and said so", pressButton, &form1()},
        {"drawing, its Stop said",
         [&] {
             typeKeys({"5", "7", "50", "30"});
             pressButton();
             EXPECT_TRUE(form1().Timer1.Enabled());
         },
         &form1()},
        {"popup", [] { release(form1().Picture1, 20, 20, 2); }, &form3()},
        {"editor",
         [] {
             form3().Chosen = 5;
             form3().RunPopupCommand();
         },
         &form2()},
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.what);
        s.enter();
        processEvents();
        ASSERT_TRUE(s.window->Visible());
        expectEveryShownPartNamed(of(*s.window), QString::fromLatin1(s.what));
        expectSiblingsNamedApart(of(*s.window), QString::fromLatin1(s.what));
    }

    // A message box as the program shows it: the summary's copy.
    auto recorded = std::exchange(forms::testing::seams().messageBox, nullptr);
    bool walked = false;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_TRUE(box);
        walked = true;
        expectSiblingsNamedApart(QAccessible::queryAccessibleInterface(box), QStringLiteral("message box"));
        box->close();
    });
    f.LFKey_Click();
    forms::testing::seams().messageBox = std::move(recorded);
    EXPECT_TRUE(walked);
}

TEST_F(AccessibilityTest, ControlsSayWhatTheyAre) {
    showMainWindow();
    Form1& f = form1();
    Form3& p = form3();
    struct Case {
        QAccessibleInterface* part;
        QAccessible::Role role;
        QString name;
    };
    const std::vector<Case> cases = {
        {of(f), QAccessible::Window, QStringLiteral("Vireta 1.20")},
        {of(f.Command1), QAccessible::Button, QStringLiteral("Start")},
        {of(f.LFKey), QAccessible::Link, QStringLiteral("Key1 : 0   Key2 : 0   Key3 : 0   Key4 : 0")},
        {of(f.Label1(3)), QAccessible::StaticText, QStringLiteral("Key3:")},
        // The box under its label's words, which the relation below speaks.
        {of(f.Text1(3)), QAccessible::EditableText, QStringLiteral("Key3")},
        {of(f.Picture1), QAccessible::Graphic, QStringLiteral("Canvas")},
        {of(f.Picture2), QAccessible::Button, QStringLiteral("Show the splash picture")},
        {of(form2()), QAccessible::Window, QStringLiteral("Vireta")},
        {of(form2().Image1), QAccessible::Graphic, QStringLiteral("Splash picture")},
        {of(p), QAccessible::PopupMenu, QStringLiteral("Canvas menu")},
        {of(p.PpTitle), QAccessible::StaticText, QStringLiteral("Vireta  PopUp  1.10")},
        // Without the access mark and the two leading blanks.
        {of(p.Label1(0)), QAccessible::MenuItem, QStringLiteral("切り取り(T)")},
        {of(p.Label1(4)), QAccessible::MenuItem, QStringLiteral("描画終了(E)")},
        {of(p.Label1(6)), QAccessible::MenuItem, QStringLiteral("Viretaの終了(X)")},
        {of(form2().Picture1), QAccessible::ColorChooser, QStringLiteral("Palette")},
        {of(form2().Picture2), QAccessible::Slider, QStringLiteral("Blue level")},
        {of(form2().Picture3), QAccessible::Button, QStringLiteral("Picked colour")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_TRUE(c.part);
        EXPECT_EQ(c.part->role(), c.role);
        EXPECT_EQ(name(c.part), c.name);
    }

    // Each key box is labelled by its own label, and the label says so too.
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const auto labels = of(f.Text1(i))->relations(QAccessible::Label);
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels[0].first->object(), f.Label1(i).widget());
        const auto labelled = of(f.Label1(i))->relations(QAccessible::Labelled);
        ASSERT_EQ(labelled.size(), 1);
        EXPECT_EQ(labelled[0].first->object(), f.Text1(i).widget());
    }
}

TEST_F(AccessibilityTest, NamesAndDescriptionsFollowWhatIsShown) {
    showMainWindow();
    Form1& f = form1();
    EXPECT_EQ(description(of(f.Picture1)), QStringLiteral("Empty"));
    typeKeys({"5", "7", "50", "30"});
    act(of(f.Command1), pressAction());
    EXPECT_EQ(name(of(f.Command1)), QStringLiteral("Stop"));
    EXPECT_EQ(name(of(f.LFKey)), QStringLiteral("Key1 : 5 Key2 : 7 Key3 : 50 Key4 : 30"));
    EXPECT_EQ(description(of(f.Picture1)),
              QStringLiteral("Drawing the rosette of Key1 : 5 Key2 : 7 Key3 : 50 Key4 : 30"));
    processEvents(30);
    act(of(f.Command1), pressAction());
    EXPECT_EQ(name(of(f.Command1)), QStringLiteral("Start"));
    EXPECT_EQ(description(of(f.Picture1)), QStringLiteral("The rosette of Key1 : 5 Key2 : 7 Key3 : 50 Key4 : 30"));

    // The editor's window is named by its purpose; its palette tells the
    // blue level it shows, or that it shows the grays.
    Form2& e = form2();
    form3().Chosen = 5;
    form3().RunPopupCommand();
    EXPECT_EQ(name(of(e)), QStringLiteral("Colour editor"));
    EXPECT_TRUE(description(of(e.Picture1)).contains(QStringLiteral("blue level 0 of 255")));
    for (auto [row, level] : {std::pair{30, 64}, std::pair{200, 255}}) {
        move(e.Picture2, 8, row, 1);
        EXPECT_TRUE(description(of(e.Picture1)).contains(QStringLiteral("blue level %1 of 255").arg(level)))
            << description(of(e.Picture1)).toStdString();
    }
    e.MDrGS_Click();
    EXPECT_TRUE(description(of(e.Picture1)).startsWith(QStringLiteral("Grays")));
    move(e.Picture1, 5, 5, 1);
    EXPECT_TRUE(description(of(e.Picture3)).contains(QStringLiteral("#000000")));
    move(e.Picture1, 50, 50, 1);  // grays 160 in the sixth column
    EXPECT_TRUE(description(of(e.Picture3)).contains(QStringLiteral("#a0a0a0")))
        << description(of(e.Picture3)).toStdString();
}

TEST_F(AccessibilityTest, ActionsTakeTheMousesWay) {
    Form1& f = form1();
    // Out of sight, the button offers no press: the main window waits for
    // the splash.
    typeKeys({"5", "7", "50", "30"});
    EXPECT_TRUE(of(f.Command1)->actionInterface()->actionNames().isEmpty());
    of(f.Command1)->actionInterface()->doAction(pressAction());
    processEvents();
    EXPECT_FALSE(f.Timer1.Enabled());

    // The splash's picture goes on to the main window.
    act(of(form2().Image1), clickAction());
    EXPECT_FALSE(form2().Visible());
    EXPECT_TRUE(f.Visible());

    // The button's press is its MouseDown and MouseUp: drawing starts.
    act(of(f.Command1), pressAction());
    EXPECT_TRUE(f.Timer1.Enabled());
    EXPECT_EQ(ButtonCaption, QStringLiteral("Stop"));
    // Raised again, showing Stop: the light edge on the top left.
    EXPECT_EQ(f.Command1.Point(0, 0), Design.bordercolorlight);

    // The summary's click copies it and says so.
    act(of(f.LFKey), clickAction());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("[ Key1 : 5 Key2 : 7 Key3 : 50 Key4 : 30 ]")));

    // The canvas's menu: the popup opens at the canvas's middle.
    act(of(f.Picture1), QAccessibleActionInterface::showMenuAction());
    Form3& p = form3();
    ASSERT_TRUE(p.Visible());
    EXPECT_EQ(int(PopupMode), 1);

    // An item's click: highlighted, chosen and blinking, and after the
    // seventh blink its command runs and the popup closes.
    act(of(p.Label1(4)), clickAction());
    EXPECT_EQ(int(p.Highlighted), 4);
    EXPECT_EQ(int(p.Chosen), 4);
    EXPECT_EQ(int(PopupMode), 2);
    for (int waited = 0; waited < 3000 && p.Visible(); waited += 50) processEvents(50);
    EXPECT_FALSE(p.Visible());
    EXPECT_FALSE(f.Timer1.Enabled());
    EXPECT_EQ(ButtonCaption, QStringLiteral("Start"));

    // The icon shows the splash again.
    act(of(f.Picture2), pressAction());
    EXPECT_TRUE(form2().Visible());
    EXPECT_TRUE(form2().Image1.Visible());
}

TEST_F(AccessibilityTest, AKeyBoxTakesItsTextFromAssistiveTechnologyAsIfTyped) {
    showMainWindow();
    QAccessibleInterface* box = of(form1().Text1(2));
    ASSERT_TRUE(box->editableTextInterface());
    ASSERT_TRUE(box->textInterface());
    box->editableTextInterface()->replaceText(0, box->textInterface()->characterCount(), QStringLiteral("12"));
    EXPECT_EQ(form1().Text1(2).Text(), QStringLiteral("12"));
    EXPECT_EQ(box->text(QAccessible::Value), QStringLiteral("12"));
    // The box's three characters hold.
    box->editableTextInterface()->insertText(2, QStringLiteral("345"));
    EXPECT_EQ(form1().Text1(2).Text(), QStringLiteral("123"));
    EXPECT_TRUE(box->state().editable);
}

// Tab from the first key box: through the keys to the button, which Space
// or Enter presses while the key is down and releases with it.
TEST_F(AccessibilityTest, TabReachesTheButtonAndItsKeysStartAndStopDrawing) {
    showMainWindow();
    Form1& f = form1();
    typeKeys({"5", "7", "50", "30"});
    QWidget* button = f.Command1.widget();
    f.Text1(1).SetFocus();
    for (int i = 2; i <= 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), f.Text1(i).widget()) << i;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), button);

    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(int(key));
        const bool drawing = f.Timer1.Enabled();
        QTest::keyPress(button, key);
        // Pressed: the dark edge on the top left, nothing started or stopped yet.
        EXPECT_EQ(f.Command1.Point(0, 0), Design.bordercolordark);
        EXPECT_EQ(f.Timer1.Enabled(), drawing);
        QTest::keyRelease(button, key);
        EXPECT_EQ(f.Command1.Point(0, 0), Design.bordercolorlight);
        EXPECT_EQ(f.Timer1.Enabled(), !drawing);
        EXPECT_EQ(ButtonCaption, drawing ? QStringLiteral("Start") : QStringLiteral("Stop"));
        EXPECT_EQ(QApplication::focusWidget(), button);
    }
    // A key with a modifier is not a press.
    const bool drawing = f.Timer1.Enabled();
    QTest::keyClick(button, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(f.Timer1.Enabled(), drawing);
}

// The canvas is not a stop of Tab: its focus would hide the splash or the
// editor, which only a click on it may do.
TEST_F(AccessibilityTest, TabNeverGivesTheCanvasTheFocus) {
    showMainWindow();
    Form1& f = form1();
    PaletteDeactivated = true;
    f.Picture2_Click();  // the splash shown again, beside the main window
    f.SetFocus();
    f.Text1(1).SetFocus();
    processEvents();
    ASSERT_TRUE(form2().Visible());
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), i % 2 ? Qt::Key_Backtab : Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), f.Picture1.widget());
    }
    EXPECT_TRUE(form2().Visible());
}

// The main window opens with Key1's text selected, as Tab leaves it: what
// the user types replaces the "0".
TEST_F(AccessibilityTest, TheFirstFocusSelectsKey1SoTypingReplacesIt) {
    showMainWindow();
    Form1& f = form1();
    ASSERT_EQ(QApplication::focusWidget(), f.Text1(1).widget());
    EXPECT_EQ(f.Text1(1).SelLength(), 1);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("360"));
    EXPECT_EQ(f.Text1(1).Text(), QStringLiteral("360"));
}

// After Start/Stop, Tab reaches the summary; Return or Space on it copies
// the key as a click does, and it looks as it does under the pointer.
TEST_F(AccessibilityTest, TabGoesOnToTheSummaryWhoseKeysCopyTheKey) {
    showMainWindow();
    Form1& f = form1();
    f.Command1.SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), f.LFKey.widget());
    EXPECT_TRUE(f.LFKey.FontUnderline());
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(int(key));
        messages.clear();
        forms::Clipboard::Clear();
        QTest::keyClick(f.LFKey.widget(), key);
        EXPECT_EQ(QApplication::clipboard()->text(), f.LFKey.Caption());
        EXPECT_EQ(messages.size(), 1u);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), f.LFKey.widget());
    EXPECT_FALSE(f.LFKey.FontUnderline());
}

// What changes without a word on the screen is told to assistive
// technology: the button's new caption while it has the focus, and a start
// refused for bad keys.
TEST_F(AccessibilityTest, ANewCaptionAndARefusedStartAreAnnounced) {
    showMainWindow();
    Form1& f = form1();
    auto announced = [&]() -> QString {
        QAccessibleInterface* w = of(f);
        for (int k = 0; k < w->childCount(); ++k) {
            QAccessibleInterface* c = w->child(k);
            if (c->role() == QAccessible::Notification && !c->state().invisible) return name(c);
        }
        return {};
    };
    // The announcement rides on the repaint that shows the change, which
    // comes at the display's pace: wait for it rather than for a fixed time.
    auto announcedSoon = [&](const QString& expected) {
        for (int waited = 0; waited < 2000 && announced() != expected; waited += 20) processEvents(20);
        return announced();
    };
    f.Command1.SetFocus();
    QWidget* button = f.Command1.widget();
    for (int waited = 0; waited < 2000 && !button->hasFocus(); waited += 20) processEvents(20);
    ASSERT_TRUE(button->hasFocus());
    QTest::keyClick(button, Qt::Key_Space);  // keys all 0
    processEvents(20);
    EXPECT_FALSE(f.Timer1.Enabled());
    QAccessibleInterface* notification = nullptr;
    for (int k = 0; k < of(f)->childCount(); ++k)
        if (of(f)->child(k)->role() == QAccessible::Notification) notification = of(f)->child(k);
    ASSERT_TRUE(notification);
    // Unread, the news waits for a screen reader that is behind.
    processEvents(2500);
    EXPECT_FALSE(notification->state().invisible);
    const QString refused = announced();
    EXPECT_TRUE(refused.contains(QStringLiteral("Key1"))) << refused.toStdString();

    typeKeys({"5", "7", "50", "30"});
    QTest::keyClick(f.Command1.widget(), Qt::Key_Space);
    processEvents(20);
    ASSERT_TRUE(f.Timer1.Enabled());
    EXPECT_EQ(announcedSoon(QStringLiteral("Stop")), QStringLiteral("Stop"));
    QTest::keyClick(f.Command1.widget(), Qt::Key_Space);
    processEvents(20);
    EXPECT_EQ(announcedSoon(QStringLiteral("Start")), QStringLiteral("Start"));

    // Read, it goes soon after: out of sight, it has no name left to find.
    for (int waited = 0; waited < 5000 && !notification->state().invisible; waited += 50) processEvents(50);
    EXPECT_TRUE(notification->state().invisible);
    EXPECT_EQ(name(notification), QString());
}

// The names and descriptions the program adds are read in Japanese, as its
// captions are, unless the desktop asks for another language: then in
// English.
TEST_F(AccessibilityTest, AddedTextsAreJapaneseUnlessTheDesktopAsksForAnotherLanguage) {
    showMainWindow();
    Form1& f = form1();
    const struct {
        const char* language;
        const char16_t* canvas;
        const char16_t* empty;
        const char* spoken;
    } cases[] = {
        {"ja-JP", u"キャンバス", u"空", "ja"}, {"C", u"キャンバス", u"空", "ja"},    {"", u"キャンバス", u"空", "ja"},
        {"en-US", u"Canvas", u"Empty", "en"},  {"de_DE", u"Canvas", u"Empty", "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        forms::InstallTranslations(QString::fromLatin1(c.language));
        EXPECT_EQ(name(of(f.Picture1)), QString::fromUtf16(c.canvas));
        EXPECT_EQ(description(of(f.Picture1)), QString::fromUtf16(c.empty));
        EXPECT_EQ(forms::SpokenLanguage(), QString::fromLatin1(c.spoken));
        EXPECT_EQ(QLocale().language() == QLocale::Japanese, forms::SpokenLanguage() == u"ja");
    }
    forms::InstallTranslations(QStringLiteral("en"));
}

}  // namespace
