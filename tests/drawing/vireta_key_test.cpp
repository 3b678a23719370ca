// A Vireta Key travelling back in: which texts fill the key boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QWidget>

#include "app/module1.h"
#include "app/windows.h"
#include "drawing/form1.h"
#include "drawing/vireta_key.h"
#include "tests/support/program_fixture.h"

namespace {

// A key may stand bare or inside a closed pair of brackets, with blanks or line breaks around it.
// The gap between groups may be one blank or three, and a value is at most three characters, minus
// sign included, so 999 and -99 both fit.
TEST(ViretaKeyTest, TextsThatAreAWholeKey) {
    struct {
        const char* text;
        const char* keys[4];
    } cases[] = {
        {"Key1 : 5 Key2 : 7 Key3 : 50 Key4 : 30", {"5", "7", "50", "30"}},
        {"Key1 : 0   Key2 : 0   Key3 : 0   Key4 : 0", {"0", "0", "0", "0"}},
        {"[ Key1 : 5 Key2 : 7 Key3 : 50 Key4 : 30 ]", {"5", "7", "50", "30"}},
        {"  Key1 : 999 Key2 : 1 Key3 : -1 Key4 : -99\r\n", {"999", "1", "-1", "-99"}},
        {"\n[ Key1 : 1 Key2 : 2 Key3 : 3 Key4 : 4 ]\n", {"1", "2", "3", "4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto keys = ParseViretaKey(QString::fromUtf8(c.text));
        // The loop below dereferences the optional, so a failed parse has to end the test here.
        ASSERT_TRUE(keys.has_value());
        // The keys come back as text, with Key1 at index 0.
        for (int i = 0; i < 4; ++i) EXPECT_EQ((*keys)[size_t(i)], QString::fromUtf8(c.keys[i]));
    }
}

// The long entries each break one rule of an otherwise valid key, so a failure points at that
// rule. The empty text and the plain number stand for ordinary clipboard content.
TEST(ViretaKeyTest, NearMissesPasteAsUsual) {
    const char* misses[] = {
        "Key1 : 5 Key2 : 7 Key3 : 50",                   // a missing group
        "Key1 : 5 Key2 : 7 Key3 : 50 Key4 : 3000",       // four digits
        "Key1 : 5 Key2 : 7 Key3 : 50 Key4 : 30 please",  // extra words
        "my Key1 : 5 Key2 : 7 Key3 : 50 Key4 : 30",
        "Key1 : 5  Key2 : 7 Key3 : 50 Key4 : 30",   // two blanks between groups
        "key1 : 5 Key2 : 7 Key3 : 50 Key4 : 30",    // case matters
        "Key1 : 5 Key2 : 7 Key3 : 50 Key4 : -100",  // four characters
        "[ Key1 : 5 Key2 : 7 Key3 : 50 Key4 : 30",  // unclosed bracket
        "Key1 : 5 Key2 : 7 Key3 : 5.5 Key4 : 30",
        "Key1 : 5\nKey2 : 7 Key3 : 50 Key4 : 30",
        "",
        "42",
    };
    for (const char* text : misses) EXPECT_FALSE(ParseViretaKey(QString::fromUtf8(text)).has_value()) << text;
}

class KeyPasteTest : public testsupport::ProgramTest {};

TEST_F(KeyPasteTest, PastingAKeyIntoAnyBoxFillsAllFour) {
    startProgram();
    Form1& f = form1();
    QApplication::clipboard()->setText(QStringLiteral("[ Key1 : 5 Key2 : 7 Key3 : 50 Key4 : 30 ]"));
    // Sent straight to the box's widget, the event needs no keyboard focus, and sendEvent returns
    // only after it is handled, so the boxes can be read at once.
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(f.Text1(3).widget(), &paste);
    EXPECT_EQ(f.Text1(1).Text(), QStringLiteral("5"));
    EXPECT_EQ(f.Text1(2).Text(), QStringLiteral("7"));
    EXPECT_EQ(f.Text1(3).Text(), QStringLiteral("50"));
    EXPECT_EQ(f.Text1(4).Text(), QStringLiteral("30"));
    EXPECT_FALSE(f.Timer1.Enabled()) << "nothing starts by itself";

    QApplication::clipboard()->setText(QStringLiteral("12"));
    // Emptied first, so that the box ends as 12 alone and not as 12 joined to the 7 left by the
    // first paste.
    f.Text1(2).setText(QString());
    QApplication::sendEvent(f.Text1(2).widget(), &paste);
    EXPECT_EQ(f.Text1(2).Text(), QStringLiteral("12")) << "other text pastes as usual";
    EXPECT_EQ(f.Text1(1).Text(), QStringLiteral("5"));
}

}  // namespace

namespace {

class KeyDropTest : public testsupport::ProgramTest {};

TEST_F(KeyDropTest, DroppedKeyTextFillsTheBoxesAndLeavesTheDesign) {
    startProgram();
    Form1& f = form1();
    // A copy taken before any drop, to compare with once all three are done.
    const DesignColours before = Design;
    forms::DropData text;
    text.Text = QStringLiteral("Key1 : 3 Key2 : 4 Key3 : 5 Key4 : 6");
    f.Picture2.OLEDragDrop.raise(text);
    EXPECT_EQ(f.Text1(1).Text(), QStringLiteral("3"));
    EXPECT_EQ(f.Text1(4).Text(), QStringLiteral("6"));
    // Each drop carries a different Key1, so the change from 3 to 9 can only come from this second
    // drop, on the other picture.
    text.Text = QStringLiteral("Key1 : 9 Key2 : 8 Key3 : 7 Key4 : 6");
    f.Picture1.OLEDragDrop.raise(text);
    EXPECT_EQ(f.Text1(1).Text(), QStringLiteral("9"));
    // Text that is no key must leave the 9 of the previous drop standing.
    text.Text = QStringLiteral("just some words");
    f.Picture2.OLEDragDrop.raise(text);
    EXPECT_EQ(f.Text1(1).Text(), QStringLiteral("9"));
    EXPECT_EQ(Design, before);
    EXPECT_TRUE(DesignPath.isEmpty());
    EXPECT_TRUE(messages.empty()) << "no design was tried";
}

}  // namespace
