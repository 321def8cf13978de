// The test's own PDF reader must understand the SVG of every poppler and
// cairo the suite runs with; a reader that finds no shapes would let every
// print test measure nothing.
#include "tests/print/pdf_reading.h"

#include <gtest/gtest.h>

namespace holelayout::testing {
namespace {

// A disc of radius 1.44 pt (0.02 in) centred at (72, 144) pt, drawn as four
// Bezier quarters the way cairo writes a Qt ellipse, and a red square of
// 18 pt centred at (36, 18) pt, on the page of each cairo release.

// cairo 1.16 (Debian 12): fills in style attributes, the shapes in a group,
// the clip outline in the definitions.
const char* const fillsInStyle = R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="612pt" height="792pt" viewBox="0 0 612 792">
<defs><clipPath id="clip1"><path d="M 0 0 L 612 0 L 612 792 L 0 792 Z"/></clipPath></defs>
<g id="surface1">
<path style=" stroke:none;fill-rule:evenodd;fill:rgb(0%,0%,0%);fill-opacity:1;" d="M 73.44 144 C 73.44 144.8 72.8 145.44 72 145.44 C 71.2 145.44 70.56 144.8 70.56 144 C 70.56 143.2 71.2 142.56 72 142.56 C 72.8 142.56 73.44 143.2 73.44 144 Z M 73.44 144 "/>
<path style="fill:none;stroke-width:1;stroke:rgb(0%,0%,0%);" d="M 0 0 L 10 10 "/>
<path style=" stroke:none;fill:rgb(100%,0%,0%);" transform="matrix(1,0,0,1,27,9)" d="M 0 0 L 18 0 L 18 18 L 0 18 Z"/>
</g>
</svg>)svg";

// cairo 1.18 (Debian 13): fill attributes with blanks in the colour, one
// fill given on a group.
const char* const fillAttributes = R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="612" height="792" viewBox="0 0 612 792">
<defs><clipPath id="clip-0"><path clip-rule="nonzero" d="M 0 0 L 612 0 L 612 792 L 0 792 Z"/></clipPath></defs>
<path fill-rule="evenodd" fill="rgb(0%, 0%, 0%)" fill-opacity="1" d="M 73.44 144 C 73.44 144.8 72.8 145.44 72 145.44 C 71.2 145.44 70.56 144.8 70.56 144 C 70.56 143.2 71.2 142.56 72 142.56 C 72.8 142.56 73.44 143.2 73.44 144 Z M 73.44 144 "/>
<path fill="none" stroke-width="1" stroke="rgb(0%, 0%, 0%)" d="M 0 0 L 10 10 "/>
<g fill="rgb(100%, 0%, 0%)" clip-path="url(#clip-0)">
<path fill-rule="nonzero" d="M 27 9 L 45 9 L 45 27 L 27 27 Z"/>
</g>
</svg>)svg";

struct SvgDialect {
    const char* name;
    const char* svg;
};

void PrintTo(const SvgDialect& dialect, std::ostream* out) { *out << dialect.name; }

class SvgPage : public ::testing::TestWithParam<SvgDialect> {};

TEST_P(SvgPage, FindsTheBlackDiscTheRedSquareAndTheLineButNoClipPath) {
    PdfReading reading;
    readSvgPage(GetParam().svg, reading);
    ASSERT_TRUE(reading.error.isEmpty()) << reading.error.toStdString();
    ASSERT_EQ(reading.discs.size(), 2u);

    const MeasuredDisc& disc = reading.discs[0];
    EXPECT_NEAR(disc.x, 1.0, 1e-9);
    EXPECT_NEAR(disc.y, 2.0, 1e-9);
    EXPECT_NEAR(disc.halfWidth, 0.02, 1e-9);
    EXPECT_NEAR(disc.halfHeight, 0.02, 1e-9);
    EXPECT_TRUE(disc.black);

    const MeasuredDisc& square = reading.discs[1];
    EXPECT_NEAR(square.x, 0.5, 1e-9);
    EXPECT_NEAR(square.y, 0.25, 1e-9);
    EXPECT_NEAR(square.halfWidth, 0.125, 1e-9);
    EXPECT_FALSE(square.black);

    // The unfilled line is an outline, not a disc.
    ASSERT_EQ(reading.strokes.size(), 1u);
    EXPECT_NEAR(reading.strokes[0].left, 0, 1e-9);
    EXPECT_NEAR(reading.strokes[0].top, 0, 1e-9);
    EXPECT_NEAR(reading.strokes[0].right, 10 / 72.0, 1e-9);
    EXPECT_NEAR(reading.strokes[0].bottom, 10 / 72.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(CairoReleases, SvgPage,
                         ::testing::Values(SvgDialect{"FillInStyle", fillsInStyle},
                                           SvgDialect{"FillAttributes", fillAttributes}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SvgReading, SaysWhenTheSvgIsUnreadable) {
    PdfReading reading;
    readSvgPage("<svg><path fill=\"black\" d=\"M 0 0 L 1 1 Z\"></svg>", reading);
    EXPECT_FALSE(reading.error.isEmpty());
}

}  // namespace
}  // namespace holelayout::testing
