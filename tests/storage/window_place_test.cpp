// Where the main window may stand: enough of its title bar must lie on one
// screen to be grabbed.
#include "storage/window_place.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// Pixels in the cases, twips in the code.
ScreenArea px(int left, int top, int width, int height) {
    // A pixel counts as 15 twips, so a width of 1280 becomes 19200.
    return {forms::Single(left * 15), forms::Single(top * 15), forms::Single(width * 15), forms::Single(height * 15)};
}
}  // namespace

namespace forms::Screen {
// GoogleTest finds PrintTo through the namespace of its argument, so this overload has to stand
// beside Area. Dividing by 15 makes a failure show the same pixel numbers as the table.
void PrintTo(const Area& a, std::ostream* os) {
    *os << "(" << a.left / 15 << ", " << a.top / 15 << ", " << a.width / 15 << " x " << a.height / 15 << " px)";
}
}  // namespace forms::Screen

namespace {

const std::vector<ScreenArea> kOne = {px(0, 0, 1280, 1024)};
// The primary screen on the right, a smaller one left of it and lower.
const std::vector<ScreenArea> kTwo = {px(1280, 0, 1920, 1080), px(0, 200, 1280, 1024)};

// expected equals window where the place is kept; otherwise it is the same size centred on the
// first of the screens.
struct PlaceCase {
    const char* name;
    std::vector<ScreenArea> screens;
    ScreenArea window, expected;
};
// Without this overload GoogleTest would describe a failing case by its raw bytes.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class Place : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Place, KeepsAWindowWhoseTitleBarCanBeGrabbedAndCentresAnyOther) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(ReachablePlace(c.window, c.screens), c.expected);
    // Without any screen (none reported yet) there is nowhere better to go.
    if (!c.screens.empty()) {
        // The yes-or-no check has to agree with the move: true exactly when the window stays put.
        EXPECT_EQ(TitleBarOnScreen(c.window, c.screens), c.window == c.expected);
    }
}

// Limits come in pairs one pixel apart. Across, 100 pixels must lie on one screen, or all of a
// narrower window: left 1180 leaves 1280 - 1180 = 100 and stays, 1181 leaves 99 and moves.
// Centring gives (1280 - 400) / 2 = 440 and (1024 - 300) / 2 = 362, but a window larger than the
// screen starts at its corner, not at a negative place. Parts on two screens are not added up:
// left 1220 with width 120 has 60 on each, so it moves to 1280 + (1920 - 120) / 2 = 2180.
INSTANTIATE_TEST_SUITE_P(
    Windows, Place,
    ::testing::Values(
        PlaceCase{"well inside", kOne, px(100, 100, 400, 300), px(100, 100, 400, 300)},
        PlaceCase{"far off", kOne, px(2000, 2000, 400, 300), px(440, 362, 400, 300)},
        PlaceCase{"far off to the top left", kOne, px(-2000, -2000, 400, 300), px(440, 362, 400, 300)},
        PlaceCase{"100 pixels of it on the left edge", kOne, px(-300, 100, 400, 300), px(-300, 100, 400, 300)},
        PlaceCase{"99 pixels of it on the left edge", kOne, px(-301, 100, 400, 300), px(440, 362, 400, 300)},
        PlaceCase{"100 pixels on the right edge", kOne, px(1180, 100, 400, 300), px(1180, 100, 400, 300)},
        PlaceCase{"99 pixels on the right edge", kOne, px(1181, 100, 400, 300), px(440, 362, 400, 300)},
        PlaceCase{"at the top edge", kOne, px(100, 0, 400, 300), px(100, 0, 400, 300)},
        PlaceCase{"its top a pixel above the screen", kOne, px(100, -1, 400, 300), px(100, -1, 400, 300)},
        PlaceCase{"half its title strip above the screen", kOne, px(100, -10, 400, 300), px(100, -10, 400, 300)},
        PlaceCase{"more than half its strip above", kOne, px(100, -11, 400, 300), px(440, 362, 400, 300)},
        PlaceCase{"10 pixels of it at the bottom", kOne, px(100, 1014, 400, 300), px(100, 1014, 400, 300)},
        PlaceCase{"9 pixels of it at the bottom", kOne, px(100, 1015, 400, 300), px(440, 362, 400, 300)},
        PlaceCase{"lower than its strip is tall", kOne, px(100, 1000, 400, 8), px(100, 1000, 400, 8)},
        PlaceCase{"a short window half off", kOne, px(100, -5, 400, 8), px(440, 508, 400, 8)},
        PlaceCase{"narrower than a title bar", kOne, px(1230, 100, 50, 300), px(1230, 100, 50, 300)},
        PlaceCase{"larger than the screen", kOne, px(3000, 0, 1600, 1200), px(0, 0, 1600, 1200)},
        PlaceCase{"on the second screen", kTwo, px(100, 300, 400, 300), px(100, 300, 400, 300)},
        PlaceCase{"above the second screen's top", kTwo, px(100, 100, 400, 300), px(2040, 390, 400, 300)},
        PlaceCase{"across two screens, enough on one", kTwo, px(1180, 300, 400, 300), px(1180, 300, 400, 300)},
        PlaceCase{"across two screens, enough on neither", kTwo, px(1220, 300, 120, 300), px(2180, 390, 120, 300)},
        PlaceCase{"no screen at all", {}, px(5000, 5000, 400, 300), px(5000, 5000, 400, 300)}));

// The screen holding the larger part of the window sets the limit: with left 1000 and width 1000,
// 280 pixels lie on the left screen and 720 on the primary, so the top becomes 0. A top already
// below the edge, such as 40, is kept.
TEST(MaximisedTop, IsNeverAboveTheScreenTheWindowLiesAcross) {
    struct Case {
        const char* name;
        std::vector<ScreenArea> screens;
        ScreenArea window;
        int top;  // pixels
    };
    const Case cases[] = {
        {"a frame's height above", kOne, px(0, -22, 1280, 1000), 0},
        {"on the screen", kOne, px(0, 40, 1280, 1000), 40},
        {"mostly on the lower second screen", kTwo, px(0, 100, 1000, 600), 200},
        {"mostly on the primary screen", kTwo, px(1000, -10, 1000, 600), 0},
        {"beside every screen", kTwo, px(-5000, -10, 1000, 600), 0},
    };
    // The function answers in twips, hence the factor; the name tells which row failed, since all
    // rows share one test.
    for (const Case& c : cases) EXPECT_EQ(TopBelowScreenEdge(c.window, c.screens), c.top * 15) << c.name;
}

}  // namespace
