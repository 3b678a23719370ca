// The program's icon is the application's, at every size it is drawn in, so
// that a window with no icon of its own (the splash, the editor, the popup,
// a message box) never shows the toolkit's generic one.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QWidget>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

TEST(WindowIconTest, EveryWindowCarriesTheProgramsIconAtEverySize) {
    const QIcon icon = QApplication::windowIcon();
    QList<QSize> sizes = icon.availableSizes();
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    const QList<QSize> expected = {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}};
    EXPECT_EQ(sizes, expected);

    // The 32-pixel one is the program's own picture, not a scaled copy.
    const QImage own = QImage(QStringLiteral(":/icon.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(own.isNull());
    EXPECT_EQ(icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_RGB32), own);
    for (int size : {16, 256}) {
        SCOPED_TRACE(size);
        const QImage drawn = icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(drawn,
                  QImage(QStringLiteral(":/icons/vireta-%1.png").arg(size)).convertToFormat(QImage::Format_RGB32));
    }

    QWidget window;
    QMessageBox box;
    for (const QWidget* w : {static_cast<const QWidget*>(&window), static_cast<const QWidget*>(&box)})
        EXPECT_EQ(w->windowIcon().cacheKey(), icon.cacheKey());
}

}  // namespace
