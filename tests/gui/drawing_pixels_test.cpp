// What the drawing area shows: a red dot where the user scale puts every
// hole of the table, and nothing red anywhere else.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <vector>

#include "tests/support/form_harness.h"
#include "window/drawing_area.h"

namespace holelayout::testing {
namespace {

bool isRed(QRgb pixel) { return qRed(pixel) == 255 && qGreen(pixel) == 0 && qBlue(pixel) == 0; }

QImage picture(const FormHarness& h) {
    QImage image = h.form.drawingArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return image;
}

std::vector<QPoint> redPixels(const QImage& image) {
    std::vector<QPoint> found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isRed(image.pixel(x, y))) found.emplace_back(x, y);
        }
    }
    return found;
}

// The scale of the design: x from -9.5 at the left edge to 11.5 at the
// right, y from 8 at the top to -8 at the bottom. The drawing takes the
// coordinates in single precision.
QPointF mapped(double x, double y, QSize area) {
    const double fx = static_cast<float>(x);
    const double fy = static_cast<float>(y);
    return {(fx + 9.5) / 21 * area.width(), (8 - fy) / 16 * area.height()};
}

std::vector<QPointF> holesOnScreen(const FormHarness& h) {
    std::vector<QPointF> holes;
    const QSize area = h.form.drawingArea()->size();
    for (int i = 0; i < h.design().nholes; ++i) {
        holes.push_back(mapped(h.design().xpos[i], h.design().ypos[i], area));
    }
    return holes;
}

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// Every hole has a red pixel within 2 px of its place; no red pixel lies
// further than 2.5 px from every hole.
void expectDotsExactlyAtTheHoles(const FormHarness& h) {
    const QImage image = picture(h);
    ASSERT_EQ(image.size(), h.form.drawingArea()->size());
    const std::vector<QPoint> red = redPixels(image);
    const std::vector<QPointF> holes = holesOnScreen(h);
    ASSERT_FALSE(holes.empty());

    int holesWithoutDot = 0;
    for (const QPointF& hole : holes) {
        bool found = false;
        for (int dy = -2; dy <= 2 && !found; ++dy) {
            for (int dx = -2; dx <= 2 && !found; ++dx) {
                const QPoint p(int(std::floor(hole.x())) + dx, int(std::floor(hole.y())) + dy);
                found = image.rect().contains(p) && isRed(image.pixel(p));
            }
        }
        holesWithoutDot += found ? 0 : 1;
    }
    EXPECT_EQ(holesWithoutDot, 0) << "of " << holes.size() << " holes";

    int strayPixels = 0;
    for (const QPoint& pixel : red) {
        const QPointF centre(pixel.x() + 0.5, pixel.y() + 0.5);
        bool near = false;
        for (const QPointF& hole : holes) {
            if (distance(centre, hole) <= 2.5) {
                near = true;
                break;
            }
        }
        strayPixels += near ? 0 : 1;
    }
    EXPECT_EQ(strayPixels, 0) << "of " << red.size() << " red pixels";
}

TEST(Drawing, ShowsNothingRedBeforeTheFirstRun) {
    FormHarness h;
    EXPECT_TRUE(redPixels(picture(h)).empty());
}

class RunPicture : public ::testing::TestWithParam<const char*> {};

TEST_P(RunPicture, PutsARedDotOnEveryHoleAndNowhereElse) {
    FormHarness h;
    h.click(GetParam());
    expectDotsExactlyAtTheHoles(h);
}

INSTANTIATE_TEST_SUITE_P(Modes, RunPicture,
                         ::testing::Values("mnurun1", "mnurun2", "mnuRun3", "mnuRun4", "mnurun5"),
                         [](const auto& info) { return std::string(info.param); });

TEST(Drawing, TheCentreLiesNineAndAHalfTwentyFirstsAcrossAndHalfwayDown) {
    FormHarness h;
    h.click("mnurun1");  // the centre hole is on
    const QImage image = picture(h);
    const QSize area = h.form.drawingArea()->size();
    const QPoint centre(int(9.5 / 21 * area.width()), area.height() / 2);
    bool red = false;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx)
            red = red || isRed(image.pixel(centre + QPoint(dx, dy)));
    }
    EXPECT_TRUE(red);
    // The outermost ring, 6.6666 units out, ends left of the label column.
    int rightmost = 0;
    for (const QPoint& p : redPixels(image))
        rightmost = std::max(rightmost, p.x());
    EXPECT_LT(rightmost, h.label("Label1")->x());
}

TEST(Drawing, ASecondSmallerRunErasesTheFirst) {
    FormHarness h;
    h.click("mnurun1");
    const size_t firstRed = redPixels(picture(h)).size();
    h.enter("mnutier", "2");
    h.click("mnurun1");
    ASSERT_EQ(h.design().nholes, 16);
    expectDotsExactlyAtTheHoles(h);
    EXPECT_LT(redPixels(picture(h)).size(), firstRed / 4);
}

TEST(Drawing, AParameterEntryDoesNotRedraw) {
    FormHarness h;
    h.click("mnurun2");
    // The part left of the label column, whose texts do change.
    const auto pattern = [&] { return picture(h).copy(0, 0, h.label("Label1")->x(), 10000); };
    const QImage before = pattern();
    h.enter("mnutier", "3");
    h.enter("mnurad", "4");
    h.enter("mnunum", "2");
    h.click("mnuctr");
    EXPECT_EQ(pattern(), before);
}

TEST(Drawing, KeepsTheDotsWhenTheWindowIsShownAgain) {
    FormHarness h;
    h.click("mnurun5");
    const QImage before = picture(h);
    h.form.hide();
    settle();
    h.form.show();
    settle();
    h.form.drawingArea()->repaint();
    EXPECT_EQ(picture(h), before);
    expectDotsExactlyAtTheHoles(h);
}

TEST(Drawing, AFullTableShowsItsFirst5001Holes) {
    FormHarness h;
    h.enter("mnutier", "45");
    h.click("mnurun1");
    ASSERT_EQ(h.design().nholes, 5001);
    expectDotsExactlyAtTheHoles(h);
}

}  // namespace
}  // namespace holelayout::testing
