// The main window's smaller interactions, driven by real Qt events: key boxes
// that select themselves under the pointer, the summary that behaves like a
// link and copies itself, and design files dropped on the icon.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "app/forms/textfile.h"
#include "app/module1.h"
#include "app/windows.h"
#include "drawing/form1.h"
#include "tests/support/program_fixture.h"

namespace {

// Sends mouse and drop events to the widgets of a fully started program and checks what the
// handlers leave behind: selection, focus, underline, clipboard, message boxes and the loaded
// design. Each test begins with the main window shown and focused. The drop tests write real files
// into the fixture's directory, wrap their paths as MIME data and send them to the icon;
// DesignPath and Design then tell whether a file was taken. Errors that leave a handler are
// collected in escapedErrors.
const QString kInitialSummary = QStringLiteral("Key1 : 0   Key2 : 0   Key3 : 0   Key4 : 0");
const QString kDesignFailed = QStringLiteral("ﾃﾞｻﾞｲﾝ変更に失敗しました。");

class InteractionsTest : public testsupport::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        startProgram();
        form1().setVisible(true);
        form1().SetFocus();
        // Lets the queued show and focus events arrive now, so that they cannot disturb a test's
        // own focus checks later.
        processEvents();
    }

    // A drop on the icon as a file manager makes it: the files as URLs,
    // after the drag has entered the surface.
    static void drop(std::unique_ptr<QMimeData> mime) {
        QWidget* icon = form1().Picture2.widget();
        const QPointF at(10, 10);
        // Both events hold only a plain pointer to the MIME data. The unique_ptr parameter keeps
        // it alive until the function returns, and sendEvent delivers before it returns, so
        // nothing outlives its data.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(icon, &enter);
        QDropEvent event(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(icon, &event);
    }
    static std::unique_ptr<QMimeData> files(const QStringList& paths) {
        auto mime = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
        mime->setUrls(urls);
        return mime;
    }
    // A move over the window's own surface, outside every control.
    static void moveOverWindow(int x, int y) {
        QWidget* w = form1().widget();
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        // sendEvent goes straight to the given widget without looking for a child at the position,
        // so the window itself gets the move.
        QApplication::sendEvent(w, &e);
    }
    // Adds the heading line that marks a design file; body holds the settings, joined by CRLF if
    // there are several. Returns the path to drop.
    QString designFile(const QString& name, const QByteArray& body) {
        return dir.write(name, "[vireta design file]\r\n" + body + "\r\n");
    }
};

TEST_F(InteractionsTest, HoveringAKeyBoxSelectsItsTextOnceUntilAnotherBoxIsHovered) {
    Form1& f = form1();
    f.Text1(1).setText(QStringLiteral("12"));
    f.Text1(2).setText(QStringLiteral("345"));
    EXPECT_EQ(f.HoverKey, 0);

    move(f.Text1(2), 3, 3);
    EXPECT_EQ(f.HoverKey, 2);
    EXPECT_EQ(f.Text1(2).SelStart(), 0);
    EXPECT_EQ(f.Text1(2).SelLength(), 3);
    EXPECT_TRUE(f.Text1(2).widget()->hasFocus());

    // Moving on within the box, or leaving and coming back, selects nothing
    // again: the user's own selection stays.
    f.Text1(2).setSelStart(1);
    // Stands for a selection made by the user: only the 4 of 345. Selecting the box again would
    // turn it back into start 0, length 3.
    f.Text1(2).setSelLength(1);
    move(f.Text1(2), 6, 4);
    // The canvas does not reset HoverKey. It stays 2, so coming back to box 2 is no change and
    // selects nothing.
    move(f.Picture1, 20, 20);
    move(f.Text1(2), 3, 3);
    EXPECT_EQ(f.Text1(2).SelStart(), 1);
    EXPECT_EQ(f.Text1(2).SelLength(), 1);

    move(f.Text1(1), 3, 3);
    EXPECT_EQ(f.HoverKey, 1);
    EXPECT_EQ(f.Text1(1).SelLength(), 2);
    EXPECT_TRUE(f.Text1(1).widget()->hasFocus());
    // Box 1 has been hovered in between, so HoverKey changes from 1 to 2 and the whole text is
    // selected again, replacing the user's selection.
    move(f.Text1(2), 3, 3);
    EXPECT_EQ(f.HoverKey, 2);
    EXPECT_EQ(f.Text1(2).SelStart(), 0);
    EXPECT_EQ(f.Text1(2).SelLength(), 3);
    EXPECT_TRUE(f.Text1(2).widget()->hasFocus());
}

TEST_F(InteractionsTest, SummaryIsUnderlinedUntilThePointerIsOnTheWindowOrTheCanvas) {
    Form1& f = form1();
    EXPECT_FALSE(f.LFKey.FontUnderline());
    move(f.LFKey, 20, 5);
    EXPECT_TRUE(f.LFKey.FontUnderline());
    // Other controls leave it on.
    move(f.Text1(3), 2, 2);
    move(f.Command1, 5, 5);
    move(f.Picture2, 5, 5);
    EXPECT_TRUE(f.LFKey.FontUnderline());
    moveOverWindow(2, 2);
    EXPECT_FALSE(f.LFKey.FontUnderline());
    // Switched on again, because the move over the window has just turned it off and the canvas
    // must be seen to do so by itself.
    move(f.LFKey, 20, 5);
    EXPECT_TRUE(f.LFKey.FontUnderline());
    move(f.Picture1, 20, 20);
    EXPECT_FALSE(f.LFKey.FontUnderline());
}

TEST_F(InteractionsTest, ClickOnTheSummaryCopiesItAndSaysSo) {
    Form1& f = form1();
    // Other text goes in first, so the comparison after the click proves that the click wrote the
    // clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    click(f.LFKey, 20, 5);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kInitialSummary);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              QStringLiteral("[ ") + kInitialSummary + QStringLiteral(" ]\rこの Vireta Key をｺﾋﾟｰしました。"));
    EXPECT_EQ(messages[0].icon, forms::MsgIcon::Information);
    EXPECT_EQ(messages[0].title, QStringLiteral("Vireta " VIRETA_VERSION));

    // After a start it is the summary of the keys drawn with.
    const char16_t* keys[] = {u"5", u"7", u"50", u"30"};
    for (int i = 1; i <= 4; ++i) f.Text1(i).setText(QString::fromUtf16(keys[i - 1]));
    click(f.Command1, 5, 5);
    ASSERT_EQ(ButtonCaption, QStringLiteral("Stop"));
    click(f.LFKey, 20, 5);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), f.LFKey.Caption());
    // Compared with a literal too: the line before would also pass if caption and clipboard were
    // wrong in the same way.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Key1 : 5 Key2 : 7 Key3 : 50 Key4 : 30"));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].text.startsWith(QStringLiteral("[ Key1 : 5 Key2 : 7 Key3 : 50 Key4 : 30 ]\r")));
    click(f.Command1, 5, 5);
}

TEST_F(InteractionsTest, ClipboardThatCannotBeOpenedEndsTheClickQuietly) {
    // Makes opening the clipboard fail. The copy comes before the message, so the error leaves the
    // handler with no message shown.
    forms::testing::seams().clipboardFails = [] { return true; };
    click(form1().LFKey, 20, 5);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(endCalls, 0);
    // The click's handler has no guard: the error ends it, and no more.
    EXPECT_EQ(
        escapedErrors,
        (std::vector<forms::testing::EscapedError>{{forms::ErrClipboard, QStringLiteral("Can't open Clipboard")}}));
    escapedErrors.clear();
    // The window goes on working.
    forms::testing::seams().clipboardFails = nullptr;
    click(form1().LFKey, 20, 5);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(InteractionsTest, DroppedDesignFileLoadsAndOnlyTheFirstOfSeveral) {
    const QString red = designFile(QStringLiteral("red.txt"), "backcolor=F00");
    const QString green = designFile(QStringLiteral("green.txt"), "backcolor=0F0\r\ndrawcolor=0F0");
    form1().Picture1.PSet(20, 20, 0x00FFFF);
    drop(files({red, green}));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(DesignPath, red);
    DesignColours expected = DefaultDesign();
    // F00 becomes 0x0000F0: red sits in the low byte, and the single digit F gives F0. The other
    // fields keep their defaults, so a drawcolor taken from the second file would show up here.
    expected.backcolor = 0x0000F0;
    EXPECT_EQ(Design, expected);
    // Applied: the windows and the canvas take the colours, the drawing goes.
    EXPECT_EQ(form1().BackColor(), 0x0000F0);
    EXPECT_EQ(form1().Picture1.Point(20, 20), 0x0000F0);
}

TEST_F(InteractionsTest, ADroppedFileWhoseNameIsNotUtf8Loads) {
    const QByteArray name = QFile::encodeName(dir.path()) + "/\xFF\xFE.txt";
    // The bytes FF and FE occur in no UTF-8 text, so the file is made with open and the raw name
    // rather than through a QString.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const QByteArray body = "[vireta design file]\r\nbackcolor=0F0\r\n";
    ASSERT_EQ(::write(fd, body.constData(), size_t(body.size())), body.size());
    ::close(fd);
    // As a file manager offers it: the bytes percent-encoded in the URL.
    auto mime = std::make_unique<QMimeData>();
    // Every reserved byte but the slash is encoded, so the name ends in %FF%FE.txt. Raw data is
    // set because QUrl::fromLocalFile takes a QString, not bytes.
    mime->setData(QStringLiteral("text/uri-list"), "file://" + name.toPercentEncoding("/") + "\r\n");
    drop(std::move(mime));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Design.backcolor, 0x00F000);
    EXPECT_EQ(forms::FileNameBytes(DesignPath), name);
}

TEST_F(InteractionsTest, DroppedFileThatIsNoDesignIsForgotten) {
    const QString red = designFile(QStringLiteral("red.txt"), "backcolor=F00");
    drop(files({red}));
    const QString notes = dir.write(QStringLiteral("notes.txt"), "shopping list\r\n");
    drop(files({notes}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, kDesignFailed);
    EXPECT_TRUE(DesignPath.isEmpty());
    // The failed load clears the path but not the colours: the red of the first drop stays.
    EXPECT_EQ(Design.backcolor, 0x0000F0);
}

TEST_F(InteractionsTest, DropWithoutAFileChangesNothing) {
    const QString red = designFile(QStringLiteral("red.txt"), "backcolor=F00");
    // A failed load would empty the path, so finding this value at the end shows that none of the
    // three drops was treated as a file.
    DesignPath = QStringLiteral("kept.txt");
    auto text = std::make_unique<QMimeData>();
    text->setText(red);
    drop(std::move(text));
    auto remote = std::make_unique<QMimeData>();
    remote->setUrls({QUrl(QStringLiteral("https://example.org/red.txt"))});
    drop(std::move(remote));
    drop(std::make_unique<QMimeData>());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(DesignPath, QStringLiteral("kept.txt"));
    EXPECT_EQ(Design, DefaultDesign());
    EXPECT_EQ(endCalls, 0);
}

}  // namespace
