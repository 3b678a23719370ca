/*
 * Starts the program in a fresh fixture and reads back what the user would meet first: window
 * visibility, texts, and the canvas pixels.
 */
#include <gtest/gtest.h>

#include "app/form2.h"
#include "app/module1.h"
#include "app/windows.h"
#include "drawing/form1.h"
#include "popup/form3.h"
#include "tests/support/program_fixture.h"

using testsupport::ProgramTest;

class StartupTest : public ProgramTest {};

TEST_F(StartupTest, FirstStartShowsOnlyTheSplashInTheDefaultDesign) {
    startProgram();
    EXPECT_TRUE(form2().Visible());
    EXPECT_FALSE(form1().Visible());
    EXPECT_FALSE(form3().Visible());
    EXPECT_EQ(form1().Caption(), QStringLiteral("Vireta " VIRETA_VERSION));
    EXPECT_EQ(ButtonCaption, QStringLiteral("Start"));
    EXPECT_TRUE(messages.empty());
    // Canvas black with the sunken bevel: dark top-left, light bottom-right.
    forms::PictureBox& canvas = form1().Picture1;
    const int w = int(canvas.Width()), h = int(canvas.Height());
    // Colours are blue-green-red: 0xFF0000 is pure blue, 0xFF8080 a lighter blue.
    EXPECT_EQ(canvas.Point(w / 2, h / 2), 0x000000);
    EXPECT_EQ(canvas.Point(0, 0), 0xFF0000);
    EXPECT_EQ(canvas.Point(w - 1, h - 1), 0xFF8080);
    EXPECT_EQ(Design, DefaultDesign());
    // The Text1 boxes count from 1, not 0.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(form1().Text1(i).Text(), QStringLiteral("0"));
}
