// One main for every test program: the windows' code needs a QApplication,
// and the tests run it on the offscreen platform so that no display is
// needed and no window flashes up on one.
#include <QApplication>

#include <gtest/gtest.h>

#include "app/forms/runtime.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    forms::InitToolkit();
    return RUN_ALL_TESTS();
}
