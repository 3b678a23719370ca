// The runtime's side of assistive technology: captions as they are read
// out, an action as the mouse's way through a control's events, and a
// surface that answers Space and Enter as a button.
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/forms/accessible.h"
#include "app/forms/controls.h"
#include "app/forms/window.h"
#include "tests/support/program_fixture.h"

namespace {

TEST(SpokenCaption, DropsAccessMarksAndOuterBlanks) {
    const struct {
        const char16_t* caption;
        const char16_t* spoken;
    } cases[] = {
        {u"  描画終了(&E)", u"描画終了(E)"}, {u"&Start", u"Start"}, {u"Salt && pepper", u"Salt & pepper"},
        {u"ends with &", u"ends with &"},    {u"Key1:", u"Key1:"},  {u"   ", u""},
    };
    for (const auto& c : cases) {
        const QString caption = QString::fromUtf16(c.caption);
        EXPECT_EQ(forms::SpokenCaption(caption), QString::fromUtf16(c.spoken)) << caption.toStdString();
    }
}

// A window with one surface that writes down every event it raises.
struct Recorder : forms::Window {
    Recorder() {
        setDesignSize(120, 80);
        box.setLeft(10);
        box.setTop(10);
        box.setWidth(40);
        box.setHeight(30);
        auto note = [this](const char* what) {
            return [this, what](forms::Int16 b, forms::Int16, float x, float y) {
                log.push_back(std::string(what) + " " + std::to_string(int(b)) + " at " + std::to_string(int(x)) + "," +
                              std::to_string(int(y)));
            };
        };
        box.MouseMove = note("move");
        box.MouseDown = note("down");
        box.MouseUp = note("up");
        box.Click = [this] { log.push_back("click"); };
    }
    forms::PictureBox box{*this};
    std::vector<std::string> log;
};

class AccessibleRuntimeTest : public testsupport::ProgramTest {};

TEST_F(AccessibleRuntimeTest, AnActionIsTheMousesWayThroughTheControlAfterTheAnswer) {
    using Log = std::vector<std::string>;
    const struct {
        forms::Action action;
        QString name;
        Log expected;
    } cases[] = {
        {forms::Action::Press,
         QAccessibleActionInterface::pressAction(),
         {"move 0 at 20,15", "down 1 at 20,15", "up 1 at 20,15", "click"}},
        {forms::Action::Click,
         QStringLiteral("click"),
         {"move 0 at 20,15", "down 1 at 20,15", "up 1 at 20,15", "click"}},
        {forms::Action::ShowMenu,
         QAccessibleActionInterface::showMenuAction(),
         {"move 0 at 20,15", "down 2 at 20,15", "up 2 at 20,15"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        Recorder w;
        forms::Describe(w.box, {.role = forms::Role::PushButton, .name = QStringLiteral("Box"), .action = c.action});
        w.Show();
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w.box.widget());
        i->actionInterface()->doAction(c.name);
        EXPECT_TRUE(w.log.empty()) << "carried out before the request was answered";
        processEvents();
        EXPECT_EQ(w.log, c.expected);

        // Out of sight, nothing can be clicked, nor is offered.
        w.log.clear();
        w.box.setVisible(false);
        EXPECT_TRUE(i->actionInterface()->actionNames().isEmpty());
        i->actionInterface()->doAction(c.name);
        processEvents();
        EXPECT_TRUE(w.log.empty());
    }
}

TEST_F(AccessibleRuntimeTest, SpaceAndEnterPressWhileDownAndReleaseWithTheKey) {
    Recorder w;
    forms::ActAsButtonForKeys(w.box);
    w.Show();
    w.SetFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.widget()->windowHandle()));
    w.box.SetFocus();
    QWidget* box = w.box.widget();
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(box->focusPolicy(), Qt::StrongFocus);

    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(int(key));
        w.log.clear();
        QTest::keyPress(box, key);
        EXPECT_EQ(w.log, std::vector<std::string>{"down 1 at 20,15"});
        // A held key repeats; the button stays down.
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(box, &repeat);
        EXPECT_EQ(w.log.size(), 1u);
        QTest::keyRelease(box, key);
        EXPECT_EQ(w.log, (std::vector<std::string>{"down 1 at 20,15", "up 1 at 20,15", "click"}));
    }

    // Other keys, and Space with a modifier, are not a press.
    w.log.clear();
    QTest::keyClick(box, Qt::Key_A);
    QTest::keyClick(box, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_TRUE(w.log.empty());

    // The focus leaving while the key is down ends the press there, as a
    // mouse press ends wherever its button is let go.
    QTest::keyPress(box, Qt::Key_Space);
    box->clearFocus();
    EXPECT_EQ(w.log, (std::vector<std::string>{"down 1 at 20,15", "up 1 at 20,15", "click"}));
    w.log.clear();
    QTest::keyRelease(box, Qt::Key_Space);
    EXPECT_TRUE(w.log.empty());
}

TEST_F(AccessibleRuntimeTest, ASurfaceNotDescribedIsAnAnonymousFiller) {
    Recorder w;
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w.box.widget());
    EXPECT_EQ(i->role(), QAccessible::Client);
    EXPECT_TRUE(i->text(QAccessible::Name).isEmpty());
    forms::Describe(w.box, {.role = forms::Role::Image, .name = QStringLiteral("Picture"), .description = [] {
                                return QStringLiteral("live");
                            }});
    EXPECT_EQ(i->role(), QAccessible::Graphic);
    EXPECT_EQ(i->text(QAccessible::Name), QStringLiteral("Picture"));
    EXPECT_EQ(i->text(QAccessible::Description), QStringLiteral("live"));
}

// Every question a screen reader can ask of a text box's pieces, at every
// offset (the end and one past either side included): each answers, with a
// piece of the text that lies where the question says. A few answers are
// spelt out: the word at the end of "0" is the one that once never came.
TEST_F(AccessibleRuntimeTest, ATextBoxAnswersEveryBoundaryAtEveryOffset) {
    using B = QAccessible::TextBoundaryType;
    const B boundaries[] = {QAccessible::CharBoundary,      QAccessible::WordBoundary, QAccessible::SentenceBoundary,
                            QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary};
    forms::Window w;
    forms::TextBox box(w);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box.widget());
    ASSERT_TRUE(a && a->textInterface());
    QAccessibleTextInterface* t = a->textInterface();

    for (const QString& text : {QString(), QStringLiteral("0"), QStringLiteral("123"), QStringLiteral("1 2")}) {
        box.setText(text);
        const int n = int(text.size());
        for (B b : boundaries) {
            for (int offset = -1; offset <= n + 1; ++offset) {
                SCOPED_TRACE(
                    QStringLiteral("\"%1\" boundary %2 offset %3").arg(text).arg(int(b)).arg(offset).toStdString());
                int s = 0, e = 0;
                const QString at = t->textAtOffset(offset, b, &s, &e);
                const bool valid = offset >= 0 && offset <= n;
                if (!valid) {
                    EXPECT_TRUE(at.isEmpty());
                    EXPECT_EQ(s, -1);
                    continue;
                }
                EXPECT_EQ(at, text.mid(s, e - s));
                EXPECT_TRUE(s <= offset && offset <= e);
                if (!at.isEmpty()) {
                    EXPECT_TRUE(offset < e || offset == n);
                }
                // Within one line every boundary but a character's or a
                // word's takes all of it.
                if (b != QAccessible::CharBoundary && b != QAccessible::WordBoundary) {
                    EXPECT_EQ(at, text);
                }

                const int atStart = at.isEmpty() ? offset : s;
                const int atEnd = at.isEmpty() ? offset : e;
                const QString before = t->textBeforeOffset(offset, b, &s, &e);
                EXPECT_EQ(before, text.mid(s, e - s));
                if (!before.isEmpty()) {
                    EXPECT_EQ(e, atStart);
                }
                const QString after = t->textAfterOffset(offset, b, &s, &e);
                EXPECT_EQ(after, text.mid(s, e - s));
                if (!after.isEmpty()) {
                    EXPECT_EQ(s, atEnd);
                }
            }
        }
    }

    const struct {
        const char* text;
        B boundary;
        int offset;
        const char* before;
        const char* at;
        const char* after;
    } spelt[] = {
        {"0", QAccessible::WordBoundary, 1, "", "0", ""},     {"0", QAccessible::CharBoundary, 1, "0", "", ""},
        {"0", QAccessible::CharBoundary, 0, "", "0", ""},     {"123", QAccessible::CharBoundary, 1, "1", "2", "3"},
        {"123", QAccessible::WordBoundary, 3, "", "123", ""}, {"1 2", QAccessible::WordBoundary, 1, "1", " ", "2"},
        {"1 2", QAccessible::WordBoundary, 3, " ", "2", ""},  {"", QAccessible::WordBoundary, 0, "", "", ""},
    };
    for (const auto& c : spelt) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(int(c.boundary)) + " " + std::to_string(c.offset));
        box.setText(QString::fromLatin1(c.text));
        int s = 0, e = 0;
        EXPECT_EQ(t->textBeforeOffset(c.offset, c.boundary, &s, &e), QString::fromLatin1(c.before));
        EXPECT_EQ(t->textAtOffset(c.offset, c.boundary, &s, &e), QString::fromLatin1(c.at));
        EXPECT_EQ(t->textAfterOffset(c.offset, c.boundary, &s, &e), QString::fromLatin1(c.after));
    }
}

// A control left out is not among its window's parts, and the parts that
// remain are found at the index their window gives them: a screen reader
// takes a part whose window does not know it for one that is gone.
TEST_F(AccessibleRuntimeTest, ALeftOutControlIsNotAmongItsWindowsParts) {
    forms::Window w;
    forms::Label first(w), measuring(w), last(w);
    first.setCaption(QStringLiteral("First"));
    measuring.setCaption(QStringLiteral("First"));
    last.setCaption(QStringLiteral("Last"));
    forms::LeaveOut(measuring);
    w.Show();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(w.widget());
    QStringList names;
    for (int k = 0; k < window->childCount(); ++k) {
        QAccessibleInterface* part = window->child(k);
        ASSERT_TRUE(part);
        EXPECT_EQ(window->indexOfChild(part), k);
        EXPECT_EQ(part->parent()->object(), w.widget());
        names << part->text(QAccessible::Name);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("First"), QStringLiteral("Last")}));
    EXPECT_EQ(window->indexOfChild(QAccessible::queryAccessibleInterface(measuring.widget())), -1);
    EXPECT_EQ(window->child(window->childCount()), nullptr);
}

// A window says whether the user can resize or move it as its frame allows.
TEST_F(AccessibleRuntimeTest, AWindowIsResizableAndMovableOnlyAsItsFrameAllows) {
    const struct {
        forms::WindowStyle style;
        bool sizeable, movable;
    } cases[] = {
        {forms::WindowStyle{}, true, true},
        {forms::WindowStyle{true, false, true}, false, true},
        {forms::WindowStyle{false, false, false}, false, false},
    };
    for (const auto& c : cases) {
        forms::Window w(c.style);
        w.Show();
        const QAccessible::State s = QAccessible::queryAccessibleInterface(w.widget())->state();
        EXPECT_EQ(bool(s.sizeable), c.sizeable);
        EXPECT_EQ(bool(s.movable), c.movable);
    }
}

}  // namespace
