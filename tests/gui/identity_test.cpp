// Who the program is to the desktop: the name the accessibility bus and the
// boxes show, the desktop entry it belongs to, and its icon.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>

#include "app/application_identity.h"

namespace holelayout::testing {
namespace {

TEST(Identity, NamesTheProgramAndItsDesktopEntry) {
    setUpApplicationIdentity();
    EXPECT_EQ(QApplication::applicationName(), "holelayout");
    EXPECT_EQ(QGuiApplication::desktopFileName(), "holelayout");
    EXPECT_TRUE(QFile::exists(QStringLiteral(HOLELAYOUT_SOURCE_DIR "/packaging/") +
                              QGuiApplication::desktopFileName() + ".desktop"));
}

// A white disc with a black rim on a transparent ground, at 16 and 32 pixels.
TEST(Identity, TheIconIsAWhiteDiscWithABlackRim) {
    setUpApplicationIdentity();
    const QIcon icon = QApplication::windowIcon();
    for (const int size : {16, 32}) {
        ASSERT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
        const QImage image =
            icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
        EXPECT_EQ(image.pixelColor(size / 2, size / 2), QColor(Qt::white)) << size;
        const QColor rim = image.pixelColor(size / 2, 1);  // top of the rim
        EXPECT_GT(rim.alpha(), 128) << size;
        EXPECT_LT(rim.lightness(), 100) << size;
    }
}

}  // namespace
}  // namespace holelayout::testing
