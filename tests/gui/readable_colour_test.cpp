// The choice of a readable text colour: WCAG 2's relative luminance and
// contrast ratio, and the rule that keeps a caption's own colour where it
// reads and borrows the palette's most contrasting one where it would vanish.
// Colours in, colour out: no window is involved.
#include <gtest/gtest.h>

#include <QColor>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <memory>
#include <string>
#include <vector>

#include "tests/gui/colour_scheme_palettes.h"
#include "window/readable_colour.h"

namespace holelayout::testing {
namespace {

// Colours compared by their #aarrggbb names, which a failure shows.
std::string hex(const QColor& colour) { return colour.name(QColor::HexArgb).toStdString(); }

struct LuminanceCase {
    QColor colour;
    double luminance;
};

TEST(ReadableColour, RelativeLuminanceFollowsTheSrgbCurve) {
    const LuminanceCase cases[] = {
        {QColor(0, 0, 0), 0},
        {QColor(255, 255, 255), 1},
        // The weights of the three primaries.
        {QColor(255, 0, 0), 0.2126},
        {QColor(0, 255, 0), 0.7152},
        {QColor(0, 0, 255), 0.0722},
        // Below 0.04045 the curve is a straight line: 10 / 255 / 12.92.
        {QColor(10, 10, 10), 10 / 255.0 / 12.92},
        // Above it the power law: ((128 / 255 + 0.055) / 1.055) ^ 2.4.
        {QColor(128, 128, 128), 0.215861},
    };
    for (const LuminanceCase& c : cases) {
        EXPECT_NEAR(relativeLuminance(c.colour), c.luminance, 1e-6)
            << c.colour.name().toStdString();
    }
}

struct ContrastCase {
    QColor a, b;
    double ratio;
};

TEST(ReadableColour, ContrastRatiosOfKnownPairs) {
    const ContrastCase cases[] = {
        {QColor(0, 0, 0), QColor(255, 255, 255), 21},
        {QColor(255, 255, 255), QColor(255, 255, 255), 1},
        // The lightest grey that still reads as text on white, and the next.
        {QColor(0x76, 0x76, 0x76), QColor(255, 255, 255), 4.54},
        {QColor(0x77, 0x77, 0x77), QColor(255, 255, 255), 4.48},
        // The dots' red on white, on black and on a light grey.
        {QColor(255, 0, 0), QColor(255, 255, 255), 4.00},
        {QColor(255, 0, 0), QColor(0, 0, 0), 5.25},
        {QColor(255, 0, 0), QColor(240, 240, 240), 3.51},
        {QColor(0, 0, 255), QColor(255, 255, 255), 8.59},
    };
    for (const ContrastCase& c : cases) {
        SCOPED_TRACE(c.a.name().toStdString() + " on " + c.b.name().toStdString());
        EXPECT_NEAR(contrastRatio(c.a, c.b), c.ratio, 0.005);
        EXPECT_EQ(contrastRatio(c.a, c.b), contrastRatio(c.b, c.a));
    }
}

struct ChoiceCase {
    const char* what;
    QColor own, ground;
    std::vector<QColor> candidates;
    QColor expected;
};

TEST(ReadableColour, KeepsTheOwnColourWhereItReadsAndBorrowsTheBestWhereNot) {
    const QColor black(0, 0, 0), white(255, 255, 255), darkGrey(0x22, 0x20, 0x20);
    const QColor yellow(255, 255, 0), grey118(118, 118, 118), grey119(119, 119, 119);
    const ChoiceCase cases[] = {
        {"white on the usual black ground stays", white, black, {black, darkGrey}, white},
        {"a light grey on black stays",
         QColor(0xca, 0xca, 0xca),
         black,
         {white},
         {0xca, 0xca, 0xca}},
        {"the lightest readable grey on white stays", grey118, white, {black}, grey118},
        {"one step lighter is replaced", grey119, white, {yellow, darkGrey, black}, black},
        {"white on white takes the darkest candidate",
         white,
         white,
         {yellow, darkGrey, white},
         darkGrey},
        {"a faint own colour loses to a better one even if that is not the darkest",
         QColor(0xf9, 0xf9, 0xf9),
         QColor(240, 240, 240),
         {QColor(0x35, 0x35, 0x35), white},
         QColor(0x35, 0x35, 0x35)},
        {"no candidate reads on mid grey: black, which reads better than white",
         QColor(128, 128, 128),
         QColor(128, 128, 128),
         {QColor(120, 120, 120), QColor(140, 140, 140)},
         black},
        {"no candidate reads on dark grey: white",
         QColor(60, 60, 60),
         QColor(60, 60, 60),
         {QColor(70, 70, 70)},
         white},
        {"no candidates at all", white, white, {}, black},
        {"a translucent borrowed colour is drawn opaque",
         white,
         white,
         {QColor(0, 0, 0, 128)},
         black},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QColor chosen = readableColour(c.own, c.ground, c.candidates);
        EXPECT_EQ(hex(chosen), hex(c.expected));
        EXPECT_GE(contrastRatio(chosen, c.ground), readableTextContrast);
    }
}

TEST(ReadableColour, TheDotsKeepTheirRedWhereItShowsAsAGraphic) {
    const QColor red(255, 0, 0), darkGrey(0x32, 0x32, 0x32), white(255, 255, 255);
    const ChoiceCase cases[] = {
        {"on black", red, QColor(0, 0, 0), {white}, red},
        {"on white", red, white, {darkGrey}, red},
        {"on a light grey", red, QColor(240, 240, 240), {darkGrey}, red},
        {"on mid grey", red, QColor(0x91, 0x91, 0x90), {white, darkGrey}, darkGrey},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QColor chosen = readableColour(c.own, c.ground, c.candidates, visibleGraphicContrast);
        EXPECT_EQ(hex(chosen), hex(c.expected));
        EXPECT_GE(contrastRatio(chosen, c.ground), visibleGraphicContrast);
    }
}

// The captions' own roles and the ground of the drawing area, in the usual
// scheme and in the schemes a tester found unreadable.
TEST(ReadableColour, TheUsualSchemeKeepsEveryCaptionsOwnColour) {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(fusion);
    const QPalette usual = fusion->standardPalette();
    const QColor ground = usual.color(QPalette::Active, QPalette::WindowText);
    for (const QColor own : {QColor(Qt::white), usual.color(QPalette::HighlightedText),
                             usual.color(QPalette::Midlight)}) {
        EXPECT_EQ(hex(readableColour(own, ground, usual, QPalette::Active)), hex(own));
    }
}

struct SchemeCase {
    const char* scheme;
    QPalette palette;
    // The role whose colour the faint captions take.
    QPalette::ColorRole borrowed;
};

TEST(ReadableColour, DarkAndHighContrastSchemesBorrowTheirDarkestGround) {
    const SchemeCase cases[] = {
        {"darker", darkerSchemePalette(), QPalette::Window},
        // Its entry fields are darker than its windows.
        {"GTK dark", gtkDarkPalette(), QPalette::Base},
        {"high contrast", highContrastPalette(), QPalette::Window},
    };
    for (const SchemeCase& c : cases) {
        SCOPED_TRACE(c.scheme);
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QColor ground = c.palette.color(group, QPalette::WindowText);
            for (const QColor own :
                 {QColor(Qt::white), c.palette.color(group, QPalette::HighlightedText)}) {
                const QColor chosen = readableColour(own, ground, c.palette, group);
                EXPECT_EQ(hex(chosen), hex(c.palette.color(group, c.borrowed))) << hex(own);
                EXPECT_GE(contrastRatio(chosen, ground), readableTextContrast);
            }
        }
    }
}

}  // namespace
}  // namespace holelayout::testing
