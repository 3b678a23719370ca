// The runtime's refusals carry the numbers a program's guard looks for.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "app/forms/controlarray.h"
#include "app/forms/controls.h"
#include "app/forms/menu.h"
#include "app/forms/picture.h"
#include "app/forms/types.h"
#include "app/forms/window.h"
#include "tests/support/errors.h"
#include "tests/support/program_fixture.h"

namespace {

using testsupport::errorOf;

// Runs a table of calls that the runtime must refuse, and checks the error number each refusal
// carries. A row pairs a lambda with its number; errorOf runs the lambda and its result is
// compared with that number. The rows share one window and its controls, and run in table order,
// so a new row must not change what a later one relies on.
class ErrorsTest : public testsupport::ProgramTest {};

TEST_F(ErrorsTest, EachRefusalRaisesItsOwnNumber) {
    forms::Window window;
    forms::ControlArray<forms::Label> labels(window, 1);
    // The two items answer to 0 and 1, so the rows below try 2, the first index past the end, and
    // -1.
    forms::Menu menu(window, QStringLiteral("M"));
    forms::MenuItemArray items(menu, {QStringLiteral("&A"), QStringLiteral("&B")});
    forms::TextBox box(window);
    // Hidden before the window is shown, so that the SetFocus row meets an invisible control
    // inside a visible window, the case that gives 5.
    box.setVisible(false);
    window.Show();
    const struct {
        const char* what;
        std::function<void()> call;
        int number;
    } cases[] = {
        {"a control array's missing element", [&] { labels(2); }, 340},
        {"a control array element loaded twice", [&] { labels.Load(1); }, 360},
        {"a menu array's missing item", [&] { items(2); }, 340},
        {"a menu array's negative index", [&] { items(-1); }, 340},
        {"integer division by zero", [] { forms::IntDiv(7, 0); }, 11},
        {"a picture the program does not have", [] { forms::Picture::FromResource(QStringLiteral("none.png")); }, 481},
        {"a bitmap the program does not have",
         [] { forms::Picture::FromBitmapResource(QStringLiteral("none.pbm"), 0, 0); }, 481},
        {"a resource that is no bitmap",
         [] { forms::Picture::FromBitmapResource(QStringLiteral("icon.png"), 0, 0); }, 481},
        {"the focus to a hidden control of a shown window", [&] { box.SetFocus(); }, 5},
        {"a negative width", [&] { box.setWidth(-1); }, 380},
        {"16 bits overflowing", [] { forms::Int16(32767) + 1; }, 6},
        {"text that is no number", [] { forms::CInt(QStringLiteral("x")); }, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf(c.call), c.number);
    }
}

}  // namespace
