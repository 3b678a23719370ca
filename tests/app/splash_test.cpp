// The splash side of Form2: dismissed by any button, shown again from the
// icon centred on the main window, hidden by the canvas's focus only once
// the editor's palette has lost the focus.
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/form2.h"
#include "app/module1.h"
#include "app/windows.h"
#include "drawing/form1.h"
#include "tests/support/program_fixture.h"

namespace {

class SplashTest : public testsupport::ProgramTest {};

TEST_F(SplashTest, AnyButtonDismissesTheSplashAndRevealsTheMainWindow) {
    for (int button : {1, 2, 4}) {
        SCOPED_TRACE(button);
        TearDown();
        SetUp();
        startProgram();
        ASSERT_TRUE(form2().Visible());
        press(form2().Image1, 10, 10, button);
        EXPECT_FALSE(form2().Visible());
        EXPECT_TRUE(form1().Visible());
    }
}

TEST_F(SplashTest, TheWindowManagersCloseDismissesTheSplashAsAClickDoes) {
    startProgram();
    processEvents(50);
    ASSERT_TRUE(form2().Visible());
    // Alt+F4 or the window manager's close reach the window as Qt's close.
    form2().widget()->close();
    EXPECT_FALSE(form2().Visible());
    EXPECT_TRUE(form1().Visible());
    EXPECT_TRUE(form2().isLoaded()) << "closed, the splash is not unloaded: it opens again from the icon";
    click(form1().Picture2, 5, 5);
    EXPECT_TRUE(form2().Visible());
}

TEST_F(SplashTest, SplashIsCentredOnTheScreenAtStart) {
    startProgram();
    Form2& s = form2();
    // Without a frame, the outer size is the picture's from the start.
    EXPECT_EQ(s.Width(), 287 * 15);
    EXPECT_EQ(s.Height(), 317 * 15);
    EXPECT_EQ(s.ScaleWidth(), 287);
    EXPECT_NEAR(s.Left() + s.Width() / 2, forms::Screen::Width() / 2, 15);
    EXPECT_NEAR(s.Top() + s.Height() / 2, forms::Screen::Height() / 2, 15);
    EXPECT_TRUE(s.Image1.Visible());
}

// The program carries the splash as a bitmap of its blue and its black; what
// it shows is the committed picture, pixel for pixel.
TEST_F(SplashTest, TheSplashShowsThePicturePixelForPixel) {
    startProgram();
    const QImage committed = QImage(QStringLiteral(VIRETA_SPLASH_PNG)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(committed.size(), QSize(287, 317));
    EXPECT_EQ(form2().Image1.picture().image(), committed);
}

TEST_F(SplashTest, IconShowsTheSplashAgainCentredOnTheMainWindow) {
    startProgram();
    press(form2().Image1, 10, 10);
    Form1& f = form1();
    f.setLeft(1500);
    f.setTop(900);
    f.setWidth(9000);
    // As if the editor had been open: its surfaces showing, another size.
    Form2& s = form2();
    s.Image1.setVisible(false);
    s.Picture1.setVisible(true);
    s.setWidth(2850);
    s.setHeight(1620);

    click(f.Picture2, 5, 5);
    EXPECT_TRUE(s.Visible());
    EXPECT_EQ(s.Width(), 287 * 15);
    EXPECT_EQ(s.Height(), 317 * 15);
    EXPECT_TRUE(s.Image1.Visible());
    EXPECT_FALSE(s.Picture1.Visible());
    EXPECT_FALSE(s.Picture2.Visible());
    EXPECT_FALSE(s.Picture3.Visible());
    EXPECT_NEAR(s.Left(), f.Width() / 2 + f.Left() - s.Width() / 2, 15);
    EXPECT_NEAR(s.Top(), f.Height() / 2 + f.Top() - s.Height() / 2, 15);

    // A second click on the re-shown splash hides it; the main window stays.
    press(s.Image1, 10, 10);
    EXPECT_FALSE(s.Visible());
    EXPECT_TRUE(f.Visible());
}

TEST_F(SplashTest, CanvasFocusHidesTheSplashOnlyAfterThePaletteLostTheFocus) {
    startProgram();
    press(form2().Image1, 10, 10);
    click(form1().Picture2, 5, 5);
    ASSERT_TRUE(form2().Visible());
    form1().Picture1.GotFocus.raise();
    EXPECT_TRUE(form2().Visible()) << "the palette never had the focus";
    PaletteDeactivated = true;
    form1().Picture1.GotFocus.raise();
    EXPECT_FALSE(form2().Visible());
}

// Return, Space and Escape on the splash do what a click does; other keys
// leave it up.
TEST_F(SplashTest, ReturnSpaceOrEscapeDismissTheSplash) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Escape}) {
        SCOPED_TRACE(int(key));
        TearDown();
        SetUp();
        startProgram();
        // The picture has the focus, so that a screen reader reads it.
        QWidget* picture = form2().Image1.widget();
        QTest::keyClick(picture, Qt::Key_A);
        QTest::keyClick(picture, key, Qt::ControlModifier);
        ASSERT_TRUE(form2().Visible());
        EXPECT_FALSE(form1().Visible());
        QTest::keyClick(picture, key);
        EXPECT_FALSE(form2().Visible());
        EXPECT_TRUE(form1().Visible());
    }
}

}  // namespace
