// How the template's discs go onto sheets: the single page where every disc
// lies on it, one centred page where the template is small enough, else a
// grid of overlapping sheets on which every disc is whole at least once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "layout_test_support.h"
#include "output/template_geometry.h"
#include "output/template_plan.h"

namespace holelayout::test {
namespace {

// Printable areas of a generic PDF queue: a quarter inch at the sides and
// half an inch at the top and bottom of the sheet.
constexpr PrintableArea letter{8, 10};
constexpr PrintableArea letterLandscape{10, 8};
constexpr PrintableArea a4{559 / 72.0, 770 / 72.0};

// A sheet's position may differ from the single page's by the rounding of
// one sum of inches to single precision.
constexpr double placed = 1e-5;

std::vector<TemplateDisc> runDiscs(LayoutMode mode, double rad, double holeSize = 0.02,
                                   double tiers = 10, int centreHole = 1) {
    Params p;
    p.rad = rad;
    p.tiers = tiers;
    p.ctr = centreHole;
    RunResult run = runWith(mode, p);
    run.state->siz = HoleSize{std::to_string(holeSize), holeSize};
    return templateDiscs(*run.state);
}

struct FitCase {
    const char* name;
    std::function<std::vector<TemplateDisc>()> discs;
    PrintableArea area;
    TemplateFit fit;
    int columns;
    int rows;
    double pagesNeeded;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class TemplateFits : public ::testing::TestWithParam<FitCase> {};

TEST_P(TemplateFits, ChoosesTheWayOntoPaper) {
    const FitCase& c = GetParam();
    const TemplatePlan plan = planTemplate(c.discs(), c.area);
    EXPECT_EQ(plan.fit, c.fit);
    EXPECT_EQ(plan.pagesNeeded, c.pagesNeeded);
    if (c.fit == TemplateFit::Tiled) {
        EXPECT_EQ(plan.columns, c.columns);
        EXPECT_EQ(plan.rows, c.rows);
    }
    const bool prints = c.fit == TemplateFit::AsPlaced || c.fit == TemplateFit::Centred ||
                        c.fit == TemplateFit::Tiled;
    EXPECT_EQ(plan.pages.size(), prints ? size_t(c.pagesNeeded) : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Designs, TemplateFits,
    ::testing::Values(FitCase{"DefaultRun1OnLetter", [] { return runDiscs(LayoutMode::Run1, 1.5); },
                              letter, TemplateFit::AsPlaced, 1, 1, 1},
                      FitCase{"DefaultRun5OnLetter", [] { return runDiscs(LayoutMode::Run5, 1.5); },
                              letter, TemplateFit::AsPlaced, 1, 1, 1},
                      FitCase{"NoRunYet", [] { return std::vector<TemplateDisc>{}; }, letter,
                              TemplateFit::AsPlaced, 1, 1, 1},
                      // 4 - 3.9 - 0.02 in from the left edge: still on the page.
                      FitCase{"Radius3_9OnLetter", [] { return runDiscs(LayoutMode::Run1, 3.9); },
                              letter, TemplateFit::AsPlaced, 1, 1, 1},
                      // From exactly 0 to exactly 8 in, though 7.98 + 0.02 in single
                      // precision is a little more than 8.
                      FitCase{"Radius3_98OnLetter", [] { return runDiscs(LayoutMode::Run1, 3.98); },
                              letter, TemplateFit::AsPlaced, 1, 1, 1},
                      // The leftmost disc reaches 0.02 in past the left edge; 8.04 in across.
                      FitCase{"Radius4OnLetter", [] { return runDiscs(LayoutMode::Run1, 4); },
                              letter, TemplateFit::Tiled, 2, 1, 2},
                      // 8.52 in down from the top of an 8 in high area, but 6.04 in across.
                      FitCase{"Radius3InLandscape", [] { return runDiscs(LayoutMode::Run1, 3); },
                              letterLandscape, TemplateFit::Centred, 1, 1, 1},
                      // 7.74 in across fits the 7.764 in of A4, though 7.87 in from its left.
                      FitCase{"Radius3_85OnA4", [] { return runDiscs(LayoutMode::Run1, 3.85); }, a4,
                              TemplateFit::Centred, 1, 1, 1},
                      FitCase{"Radius3_85OnLetter", [] { return runDiscs(LayoutMode::Run1, 3.85); },
                              letter, TemplateFit::AsPlaced, 1, 1, 1},
                      // 12.04 in by 12.02 in on tiles 8 by 9.7 in that step 7.5 and 9.2 in.
                      FitCase{"Radius6OnLetter", [] { return runDiscs(LayoutMode::Run1, 6); },
                              letter, TemplateFit::Tiled, 2, 2, 4},
                      FitCase{"Radius6InLandscape", [] { return runDiscs(LayoutMode::Run1, 6); },
                              letterLandscape, TemplateFit::Tiled, 2, 2, 4},
                      // 8.75 in across, 8.77 in down.
                      FitCase{"MirroredLatticeOnLetter",
                              [] { return runDiscs(LayoutMode::Run5, -4.5, 0.1); }, letter,
                              TemplateFit::Tiled, 2, 1, 2},
                      // 200.04 in across (27 columns), 199.7 in down (22 rows).
                      FitCase{"Radius100OnLetter", [] { return runDiscs(LayoutMode::Run1, 100); },
                              letter, TemplateFit::TooManyPages, 0, 0, 594},
                      FitCase{"Radius1e300", [] { return runDiscs(LayoutMode::Run1, 1e300); },
                              letter, TemplateFit::BeyondAnyPage, 0, 0, 0},
                      FitCase{"AreaSmallerThanATile", [] { return runDiscs(LayoutMode::Run1, 6); },
                              PrintableArea{1.5, 1.5}, TemplateFit::PaperTooSmall, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TemplateFits, AHugeTemplateIsCountedWithoutPages) {
    // About 266,700 columns by 217,000 rows: counted, never laid out.
    const TemplatePlan plan = planTemplate(runDiscs(LayoutMode::Run1, 1e6), letter);
    EXPECT_EQ(plan.fit, TemplateFit::TooManyPages);
    EXPECT_GT(plan.pagesNeeded, 5e10);
    EXPECT_LT(plan.pagesNeeded, 6e10);
    EXPECT_TRUE(plan.pages.empty());
}

TEST(TemplateFits, AsPlacedKeepsTheSinglePageExactly) {
    const auto discs = runDiscs(LayoutMode::Run3, 1.5, 0.1);
    const TemplatePlan plan = planTemplate(discs, letter);
    ASSERT_EQ(plan.fit, TemplateFit::AsPlaced);
    ASSERT_EQ(plan.pages.size(), 1u);
    const TemplatePage& page = plan.pages[0];
    ASSERT_EQ(page.discs.size(), discs.size());
    for (size_t i = 0; i < discs.size(); ++i) {
        EXPECT_EQ(page.discs[i].x, discs[i].x) << i;
        EXPECT_EQ(page.discs[i].y, discs[i].y) << i;
        EXPECT_EQ(page.discs[i].radius, discs[i].radius) << i;
    }
    EXPECT_TRUE(page.alignmentMarks.empty());
    EXPECT_TRUE(page.centreCross.empty());
    EXPECT_FALSE(page.testSquare);
    EXPECT_TRUE(page.texts.empty());
}

TEST(TemplateFits, EveryDiscOnTheEdgeStillFits) {
    // Discs that touch the edges of the area from inside.
    const std::vector<TemplateDisc> discs{{0.5f, 0.5f, 0.5f}, {7.5f, 9.5f, 0.5f}};
    EXPECT_EQ(planTemplate(discs, letter).fit, TemplateFit::AsPlaced);
    // An eighth of an inch past the left edge, but exactly as wide as the area.
    const std::vector<TemplateDisc> past{{0.375f, 0.5f, 0.5f}, {7.375f, 9.5f, 0.5f}};
    EXPECT_EQ(planTemplate(past, letter).fit, TemplateFit::Centred);
}

TEST(TemplateFits, ACentredPageIsTheSinglePageMovedToTheMiddle) {
    const auto discs = runDiscs(LayoutMode::Run1, 3);
    const TemplatePlan plan = planTemplate(discs, letterLandscape);
    ASSERT_EQ(plan.fit, TemplateFit::Centred);
    const TemplatePage& page = plan.pages.at(0);
    ASSERT_EQ(page.discs.size(), discs.size());
    double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
    for (size_t i = 0; i < discs.size(); ++i) {
        const TemplateDisc& d = page.discs[i];
        EXPECT_NEAR(d.x + page.origin.x, discs[i].x, placed) << i;
        EXPECT_NEAR(d.y + page.origin.y, discs[i].y, placed) << i;
        EXPECT_EQ(d.radius, discs[i].radius);
        left = std::min(left, double(d.x) - d.radius);
        right = std::max(right, double(d.x) + d.radius);
        top = std::min(top, double(d.y) - d.radius);
        bottom = std::max(bottom, double(d.y) + d.radius);
    }
    // Equal room on either side, within the area.
    EXPECT_NEAR(left, letterLandscape.width - right, 1e-5);
    EXPECT_NEAR(top, letterLandscape.height - bottom, 1e-5);
    EXPECT_GT(left, 0);
    EXPECT_GT(top, 0);
    EXPECT_TRUE(page.texts.empty());
    EXPECT_FALSE(page.testSquare);
}

TEST(TemplateFits, NotANumberIsBeyondAnyPage) {
    const std::vector<TemplateDisc> discs{{4, 5.5f, 0.02f}, {NAN, 5.5f, 0.02f}};
    EXPECT_EQ(planTemplate(discs, letter).fit, TemplateFit::BeyondAnyPage);
    EXPECT_TRUE(planTemplate(discs, letter).pages.empty());
}

// ---- the grid of sheets -----------------------------------------------------

// The cross centres of a page's lines, given in pairs: across, then down.
std::vector<PagePoint> crossCentres(const std::vector<InchLine>& lines) {
    std::vector<PagePoint> centres;
    for (size_t i = 0; i + 1 < lines.size(); i += 2)
        centres.push_back({lines[i + 1].x1, lines[i].y1});
    return centres;
}

InchRect boundsOf(const TemplateDisc& d) {
    return {double(d.x) - d.radius, double(d.y) - d.radius, 2.0 * d.radius, 2.0 * d.radius};
}

InchRect boundsOf(const InchLine& l) {
    return {std::min(l.x1, l.x2), std::min(l.y1, l.y2), std::abs(l.x2 - l.x1),
            std::abs(l.y2 - l.y1)};
}

// Where a page is inside the tile by more than a rounding error.
bool wellInside(const InchRect& tile, const TemplateDisc& d, double x, double y) {
    return x - d.radius > tile.left + placed && x + d.radius < tile.right() - placed &&
           y - d.radius > tile.top + placed && y + d.radius < tile.bottom() - placed;
}
bool wellOutside(const InchRect& tile, const TemplateDisc& d, double x, double y) {
    return x - d.radius < tile.left - placed || x + d.radius > tile.right() + placed ||
           y - d.radius < tile.top - placed || y + d.radius > tile.bottom() + placed;
}

struct TiledCase {
    const char* name;
    std::function<std::vector<TemplateDisc>()> discs;
    PrintableArea area;
    bool everyNeighbourSharesAMark;
};

void PrintTo(const TiledCase& c, std::ostream* os) { *os << c.name; }

class TiledTemplate : public ::testing::TestWithParam<TiledCase> {
protected:
    void SetUp() override {
        discs = GetParam().discs();
        plan = planTemplate(discs, GetParam().area);
        ASSERT_EQ(plan.fit, TemplateFit::Tiled);
        ASSERT_EQ(plan.pages.size(), size_t(plan.columns * plan.rows));
    }
    const TemplatePage& page(int row, int column) const {
        return plan.pages.at(size_t((row - 1) * plan.columns + column - 1));
    }

    std::vector<TemplateDisc> discs;
    TemplatePlan plan;
};

TEST_P(TiledTemplate, IsTheFewestOverlappingSheetsThatCoverIt) {
    const PrintableArea& area = GetParam().area;
    EXPECT_LE(plan.pagesNeeded, maxTemplatePages);
    EXPECT_EQ(plan.pagesNeeded, plan.columns * plan.rows);
    EXPECT_LE(plan.tile.right(), area.width);
    EXPECT_LE(plan.tile.bottom(), area.height);
    EXPECT_EQ(plan.overlap, 0.5);
    EXPECT_NEAR(plan.columnStep, plan.tile.width - plan.overlap, 1e-12);
    EXPECT_NEAR(plan.rowStep, plan.tile.height - plan.overlap, 1e-12);
    // The grid covers the template, and one column or row fewer would not.
    EXPECT_GE(plan.tile.width + (plan.columns - 1) * plan.columnStep, plan.width - 1e-6);
    EXPECT_GE(plan.tile.height + (plan.rows - 1) * plan.rowStep, plan.height - 1e-6);
    if (plan.columns > 1) {
        EXPECT_LT(plan.tile.width + (plan.columns - 2) * plan.columnStep, plan.width - 1e-6);
    }
    if (plan.rows > 1) {
        EXPECT_LT(plan.tile.height + (plan.rows - 2) * plan.rowStep, plan.height - 1e-6);
    }

    // Sheets in rows from the top, each row from the left, each where the
    // steps it states put it.
    const PagePoint first = plan.pages[0].origin;
    for (int row = 1; row <= plan.rows; ++row) {
        for (int column = 1; column <= plan.columns; ++column) {
            const TemplatePage& p = page(row, column);
            EXPECT_EQ(p.row, row);
            EXPECT_EQ(p.column, column);
            EXPECT_NEAR(p.origin.x, first.x + (column - 1) * plan.columnStep, 1e-9);
            EXPECT_NEAR(p.origin.y, first.y + (row - 1) * plan.rowStep, 1e-9);
        }
    }
}

TEST_P(TiledTemplate, EveryDiscIsWholeOnEachSheetThatHoldsIt) {
    std::vector<int> sheetsOfDisc(discs.size(), 0);
    for (const TemplatePage& p : plan.pages) {
        SCOPED_TRACE(testing::Message() << "row " << p.row << " column " << p.column);
        // The sheet's discs are the template's, in table order, moved.
        size_t next = 0;
        for (const TemplateDisc& d : p.discs) {
            EXPECT_GE(double(d.x) - d.radius, plan.tile.left - placed);
            EXPECT_LE(double(d.x) + d.radius, plan.tile.right() + placed);
            EXPECT_GE(double(d.y) - d.radius, plan.tile.top - placed);
            EXPECT_LE(double(d.y) + d.radius, plan.tile.bottom() + placed);
            while (next < discs.size() && !(std::abs(d.x + p.origin.x - discs[next].x) < placed &&
                                            std::abs(d.y + p.origin.y - discs[next].y) < placed &&
                                            d.radius == discs[next].radius)) {
                ++next;
            }
            ASSERT_LT(next, discs.size()) << "a disc at (" << d.x << ", " << d.y
                                          << ") that is not the template's, or out of order";
            ++sheetsOfDisc[next++];
        }
        // And every template disc that the tile holds is there.
        size_t held = 0, borderline = 0;
        for (const TemplateDisc& d : discs) {
            const double x = d.x - p.origin.x, y = d.y - p.origin.y;
            held += wellInside(plan.tile, d, x, y);
            borderline += !wellInside(plan.tile, d, x, y) && !wellOutside(plan.tile, d, x, y);
        }
        EXPECT_GE(p.discs.size(), held);
        EXPECT_LE(p.discs.size(), held + borderline);
    }
    for (size_t i = 0; i < discs.size(); ++i)
        EXPECT_GE(sheetsOfDisc[i], 1) << "disc " << i << " is on no sheet";
}

TEST_P(TiledTemplate, TextsSayWhereEachSheetGoesAndCoverNoDisc) {
    const PrintableArea& area = GetParam().area;
    const InchRect printable{0, 0, area.width, area.height};
    for (size_t i = 0; i < plan.pages.size(); ++i) {
        const TemplatePage& p = plan.pages[i];
        ASSERT_FALSE(p.texts.empty());
        const std::string where =
            "Page " + std::to_string(i + 1) + " of " + std::to_string(plan.pages.size()) +
            ": row " + std::to_string(p.row) + ", column " + std::to_string(p.column) + ".";
        EXPECT_EQ(p.texts[0].text.rfind(where, 0), 0u) << p.texts[0].text;
        for (const PageText& text : p.texts) {
            EXPECT_TRUE(printable.contains(text.area)) << text.text;
            EXPECT_GT(text.area.height, 0.1);
            for (const TemplateDisc& d : p.discs)
                EXPECT_FALSE(text.area.intersects(boundsOf(d))) << text.text;
        }
    }
}

TEST_P(TiledTemplate, PageOneAloneHasTheTestSquareInAFreePlace) {
    const PrintableArea& area = GetParam().area;
    const TemplatePage& first = plan.pages[0];
    ASSERT_TRUE(first.testSquare);
    const InchRect& square = *first.testSquare;
    EXPECT_EQ(square.width, 1.0);
    EXPECT_EQ(square.height, 1.0);
    EXPECT_TRUE((InchRect{0, 0, area.width, area.height}.contains(square)));
    for (const TemplateDisc& d : first.discs)
        EXPECT_FALSE(square.intersects(boundsOf(d)));
    for (const auto* lines : {&first.alignmentMarks, &first.centreCross}) {
        for (const InchLine& l : *lines)
            EXPECT_FALSE(square.intersects(boundsOf(l)));
    }
    for (size_t i = 1; i < plan.pages.size(); ++i)
        EXPECT_FALSE(plan.pages[i].testSquare) << "page " << i + 1;
}

// Where it is drawn and how it keeps clear is the CentreCross suite's.
TEST_P(TiledTemplate, TheCentreCrossIsOnlyOnSheetsThatHoldTheCentre) {
    for (const TemplatePage& p : plan.pages) {
        const double x = templateCentreX - p.origin.x, y = templateCentreY - p.origin.y;
        if (x >= 0 && x <= plan.tile.width && y >= 0 && y <= plan.tile.height) continue;
        EXPECT_TRUE(p.centreCross.empty()) << "row " << p.row << " column " << p.column;
    }
}

TEST_P(TiledTemplate, NeighboursShareTheirAlignmentMarks) {
    // A mark's place on the single page, from each sheet that shows it.
    for (const TemplatePage& p : plan.pages) {
        for (const InchLine& l : p.alignmentMarks) {
            EXPECT_TRUE(plan.tile.contains(boundsOf(l)));
            for (const TemplateDisc& d : p.discs)
                EXPECT_FALSE(boundsOf(l).intersects(boundsOf(d)));
        }
    }
    const auto shown = [&](const TemplatePage& p) {
        std::vector<PagePoint> marks = crossCentres(p.alignmentMarks);
        for (PagePoint& m : marks)
            m = {m.x + p.origin.x, m.y + p.origin.y};
        return marks;
    };
    const auto shares = [&](const TemplatePage& a, const TemplatePage& b) {
        int shared = 0;
        for (const PagePoint& m : shown(a)) {
            const double x = m.x - b.origin.x, y = m.y - b.origin.y;
            const InchRect cross{x - 0.1, y - 0.1, 0.2, 0.2};
            if (!plan.tile.contains(cross)) continue;
            bool there = false;
            for (const PagePoint& n : shown(b))
                there = there || (std::abs(n.x - m.x) < 1e-9 && std::abs(n.y - m.y) < 1e-9);
            EXPECT_TRUE(there) << "a mark of row " << a.row << " column " << a.column
                               << " is missing on row " << b.row << " column " << b.column;
            ++shared;
        }
        return shared;
    };
    for (int row = 1; row <= plan.rows; ++row) {
        for (int column = 1; column <= plan.columns; ++column) {
            const TemplatePage& p = page(row, column);
            if (column < plan.columns) {
                const TemplatePage& right = page(row, column + 1);
                const int shared = shares(p, right) + shares(right, p);
                if (GetParam().everyNeighbourSharesAMark) {
                    EXPECT_GE(shared, 2);
                }
            }
            if (row < plan.rows) {
                const TemplatePage& below = page(row + 1, column);
                const int shared = shares(p, below) + shares(below, p);
                if (GetParam().everyNeighbourSharesAMark) {
                    EXPECT_GE(shared, 2);
                }
            }
        }
    }
}

TEST_P(TiledTemplate, AlignmentCrossesStandApart) {
    // Each cross keeps its clearance from the others: where the bands of a
    // grid's inner corner meet, their crosses must not crowd together.
    for (const TemplatePage& p : plan.pages) {
        const std::vector<PagePoint> marks = crossCentres(p.alignmentMarks);
        for (size_t i = 0; i < marks.size(); ++i) {
            for (size_t j = i + 1; j < marks.size(); ++j) {
                EXPECT_GE(
                    std::max(std::abs(marks[i].x - marks[j].x), std::abs(marks[i].y - marks[j].y)),
                    0.3 - 1e-9)
                    << "row " << p.row << " column " << p.column;
            }
        }
    }
}

// A square grid of discs 0.3 in apart, columns by rows, with the corner
// from (fromX, fromY) inches to the bottom right left empty.
std::vector<TemplateDisc> gridOfDiscs(int columns, int rows, double fromX = INFINITY,
                                      double fromY = INFINITY) {
    std::vector<TemplateDisc> discs;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            const double x = 0.05 + 0.3 * i, y = 0.05 + 0.3 * j;
            if (x >= fromX && y >= fromY) continue;
            discs.push_back({float(x), float(y), 0.05f});
        }
    }
    return discs;
}

// A grid that fills two by two sheets of letter paper exactly: page 1 has
// no free inch among its discs.
std::vector<TemplateDisc> denseSquare() { return gridOfDiscs(51, 63); }

INSTANTIATE_TEST_SUITE_P(
    Designs, TiledTemplate,
    ::testing::Values(TiledCase{"Radius6Run1OnLetter", [] { return runDiscs(LayoutMode::Run1, 6); },
                                letter, true},
                      TiledCase{"MirroredLatticeOnLetter",
                                [] { return runDiscs(LayoutMode::Run5, -4.5, 0.1); }, letter, true},
                      TiledCase{"Radius4Run1OnLetter", [] { return runDiscs(LayoutMode::Run1, 4); },
                                letter, true},
                      TiledCase{"Radius7Run3OnA4Landscape",
                                [] { return runDiscs(LayoutMode::Run3, 7, 0.2); },
                                PrintableArea{a4.height, a4.width}, false},
                      // Run1 with 50 tiers fills all 5001 slots of the table.
                      TiledCase{"FullTableRadius20OnLetter",
                                [] { return runDiscs(LayoutMode::Run1, 20, 0.02, 50); }, letter,
                                false},
                      TiledCase{"DenseSquareOnLetter", denseSquare, letter, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TiledTemplate, ATestSquareWithoutRoomOnPageOneGoesUnderItsTile) {
    const TemplatePlan plan = planTemplate(denseSquare(), letter);
    ASSERT_EQ(plan.fit, TemplateFit::Tiled);
    ASSERT_TRUE(plan.pages[0].testSquare);
    // Every sheet keeps a strip tall enough for it under its tile.
    EXPECT_GE(plan.pages[0].testSquare->top, plan.tile.bottom());
    EXPECT_LE(plan.tile.height, letter.height - 1.3);
    // Beside it on page 1, and at the same place on every other sheet, the
    // text that says where the sheet goes.
    for (const TemplatePage& p : plan.pages)
        EXPECT_GE(p.texts[0].area.left, plan.pages[0].testSquare->right());
}

TEST(TiledTemplate, OnPaperTooLowForTheTallStripTheTestSquareGoesWhereThereIsRoom) {
    // Tiles 8 by 2.7 in: page 1 is full, and the strip that would hold the
    // test square leaves less than a tile. The grid stays as it is.
    const PrintableArea low{8, 3};
    const TemplatePlan full = planTemplate(gridOfDiscs(51, 24), low);
    ASSERT_EQ(full.fit, TemplateFit::Tiled);
    EXPECT_EQ(full.pages.size(), 6u);
    for (const TemplatePage& p : full.pages)
        EXPECT_FALSE(p.testSquare);

    // With the bottom right of the grid empty, the last sheet has room.
    const TemplatePlan room = planTemplate(gridOfDiscs(51, 24, 9, 5), low);
    ASSERT_EQ(room.fit, TemplateFit::Tiled);
    ASSERT_EQ(room.pages.size(), 6u);
    for (size_t i = 0; i + 1 < room.pages.size(); ++i)
        EXPECT_FALSE(room.pages[i].testSquare) << i;
    ASSERT_TRUE(room.pages.back().testSquare);
    for (const TemplateDisc& d : room.pages.back().discs)
        EXPECT_FALSE(room.pages.back().testSquare->intersects(boundsOf(d)));
}

TEST(TiledTemplate, SheetsStateTheirStepsAndOverlap) {
    const TemplatePlan plan = planTemplate(runDiscs(LayoutMode::Run1, 6), letter);
    ASSERT_EQ(plan.pages.size(), 4u);
    EXPECT_EQ(plan.pages[2].texts[0].text,
              "Page 3 of 4: row 2, column 1. Sheets step 7.5 in across, 9.2 in down and overlap "
              "0.5 in: line up their shared holes and + marks.");
}

// ---- the centre cross -------------------------------------------------------

// Its arms keep as clear of the discs as the alignment crosses do, reach at
// most this far, and an arm shorter than the shortest is left out.
constexpr double crossClearance = 0.1;
constexpr double fullArm = 0.3;
constexpr double shortestArm = 0.05;

bool atCentre(const TemplateDisc& d, PagePoint c) {
    return std::hypot(d.x - c.x, d.y - c.y) < 1e-4;
}

// How far the line passes from the disc's edge; negative across it.
double gapBetween(const InchLine& l, const TemplateDisc& d) {
    const double dx = l.x2 - l.x1, dy = l.y2 - l.y1;
    const double squared = dx * dx + dy * dy;
    const double t =
        squared > 0 ? std::clamp(((d.x - l.x1) * dx + (d.y - l.y1) * dy) / squared, 0.0, 1.0) : 0;
    return std::hypot(l.x1 + t * dx - d.x, l.y1 + t * dy - d.y) - d.radius;
}

// One arm seen from the centre: which way it points (0 right, 1 left,
// 2 down, 3 up) and how far out it starts and ends.
struct Arm {
    int direction = -1;
    double from = 0;
    double to = 0;
};

constexpr PagePoint armDirections[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// The arm that the line is, if it lies on a line through the centre, across
// or down, and on one side of it.
std::optional<Arm> armOf(const InchLine& l, PagePoint c) {
    const double a1 = (l.x1 - c.x) + (l.y1 - c.y), a2 = (l.x2 - c.x) + (l.y2 - c.y);
    const bool across = std::abs(l.y1 - c.y) < 1e-9 && std::abs(l.y2 - c.y) < 1e-9;
    const bool down = std::abs(l.x1 - c.x) < 1e-9 && std::abs(l.x2 - c.x) < 1e-9;
    if (across == down || (a1 < -1e-9 && a2 > 1e-9) || (a1 > 1e-9 && a2 < -1e-9)) {
        return std::nullopt;
    }
    const bool before = a1 + a2 < 0;
    return Arm{(across ? 0 : 2) + (before ? 1 : 0), std::min(std::abs(a1), std::abs(a2)),
               std::max(std::abs(a1), std::abs(a2))};
}

PagePoint along(PagePoint c, int direction, double distance) {
    return {c.x + distance * armDirections[direction].x,
            c.y + distance * armDirections[direction].y};
}

// How far the tile reaches from the centre in a direction.
double roomTo(const InchRect& tile, PagePoint c, int direction) {
    const double room[4] = {tile.right() - c.x, c.x - tile.left, tile.bottom() - c.y,
                            c.y - tile.top};
    return room[direction];
}

// A centre hole 1 in across on the middle line of the band that two
// columns of sheets share, with small discs along that line that leave room
// for an alignment cross just beyond the arms of the centre cross.
std::vector<TemplateDisc> bandThroughABigCentreHole() {
    std::vector<TemplateDisc> discs{{4, 5.5f, 0.5f}, {-0.5f, 5.5f, 0.05f}, {8.5f, 5.5f, 0.05f}};
    for (int i = 1; i <= 21; ++i) {
        discs.push_back({4, float(0.2 * i), 0.05f});
        discs.push_back({4, float(11 - 0.2 * i), 0.05f});
    }
    return discs;
}

struct CrossCase {
    const char* name;
    std::function<std::vector<TemplateDisc>()> discs;
    PrintableArea area;
    bool centreHole;
};

void PrintTo(const CrossCase& c, std::ostream* os) { *os << c.name; }

class CentreCross : public ::testing::TestWithParam<CrossCase> {
protected:
    void SetUp() override {
        discs = GetParam().discs();
        plan = planTemplate(discs, GetParam().area);
        ASSERT_EQ(plan.fit, TemplateFit::Tiled);
        double centreRadius = -1;
        for (const TemplateDisc& d : discs) {
            if (atCentre(d, {templateCentreX, templateCentreY}))
                centreRadius = std::max(centreRadius, double(d.radius));
        }
        ASSERT_EQ(centreRadius >= 0, GetParam().centreHole);
        // The arms start this far out: around the centre disc and its clearance.
        gap = GetParam().centreHole ? centreRadius + crossClearance : 0;
    }
    PagePoint centreOn(const TemplatePage& p) const {
        return {templateCentreX - p.origin.x, templateCentreY - p.origin.y};
    }
    // Whether a stretch of the arm from..to would pass within the clearance
    // of a disc of the page other than the centre one.
    bool blocked(const TemplatePage& p, int direction, double from, double to) const {
        const PagePoint c = centreOn(p);
        const PagePoint a = along(c, direction, from), b = along(c, direction, to);
        const InchLine stretch{a.x, a.y, b.x, b.y};
        return std::any_of(p.discs.begin(), p.discs.end(), [&](const TemplateDisc& d) {
            return !atCentre(d, c) && gapBetween(stretch, d) < crossClearance + 1e-6;
        });
    }

    std::vector<TemplateDisc> discs;
    TemplatePlan plan;
    double gap = 0;
};

TEST_P(CentreCross, ArmsKeepClearOfEveryDiscButTheCentreOne) {
    for (const TemplatePage& p : plan.pages) {
        SCOPED_TRACE(testing::Message() << "row " << p.row << " column " << p.column);
        const PagePoint c = centreOn(p);
        for (const InchLine& l : p.centreCross) {
            for (const TemplateDisc& d : p.discs) {
                if (atCentre(d, c)) continue;
                EXPECT_GE(gapBetween(l, d), crossClearance - 1e-9)
                    << "the arm (" << l.x1 - c.x << ", " << l.y1 - c.y << ") to (" << l.x2 - c.x
                    << ", " << l.y2 - c.y << ") from the centre, the disc at (" << d.x - c.x << ", "
                    << d.y - c.y << ") radius " << d.radius;
            }
        }
    }
}

TEST_P(CentreCross, ArmsRunOutwardFromAroundTheCentreAsFarAsTheyMay) {
    for (const TemplatePage& p : plan.pages) {
        SCOPED_TRACE(testing::Message() << "row " << p.row << " column " << p.column);
        const PagePoint c = centreOn(p);
        if (!(c.x >= 0 && c.x <= plan.tile.width && c.y >= 0 && c.y <= plan.tile.height)) continue;
        std::optional<Arm> arms[4];
        for (const InchLine& l : p.centreCross) {
            const std::optional<Arm> arm = armOf(l, c);
            ASSERT_TRUE(arm) << "a line (" << l.x1 << ", " << l.y1 << ") to (" << l.x2 << ", "
                             << l.y2 << ") that is no arm from the centre";
            ASSERT_FALSE(arms[arm->direction]) << "two arms point " << arm->direction;
            arms[arm->direction] = arm;
        }
        for (int direction = 0; direction < 4; ++direction) {
            SCOPED_TRACE(testing::Message() << "direction " << direction);
            const double room = roomTo(plan.tile, c, direction);
            if (const std::optional<Arm>& arm = arms[direction]) {
                EXPECT_NEAR(arm->from, gap, 1e-9);
                EXPECT_GE(arm->to - arm->from, shortestArm - 1e-9);
                EXPECT_LE(arm->to - arm->from, fullArm + 1e-9);
                EXPECT_LE(arm->to, room + 1e-9);
                // Cut short only by the tile's edge or a disc's clearance.
                const bool full = arm->to >= std::min(arm->from + fullArm, room) - 1e-9;
                EXPECT_TRUE(full || blocked(p, direction, arm->from, arm->to + 1e-4))
                    << "cut short at " << arm->to;
            } else {
                // Left out only where the shortest arm would not fit.
                EXPECT_TRUE(gap + shortestArm > room ||
                            blocked(p, direction, gap, gap + shortestArm));
            }
        }
    }
}

TEST_P(CentreCross, StaysVisibleAroundTheCentre) {
    // Some sheet that holds the centre shows an arm; without a centre disc
    // some sheet shows arms across and down that meet there.
    bool shown = false, meets = false;
    for (const TemplatePage& p : plan.pages) {
        bool across = false, down = false;
        for (const InchLine& l : p.centreCross) {
            const std::optional<Arm> arm = armOf(l, centreOn(p));
            if (!arm || arm->to - arm->from < shortestArm - 1e-9 || arm->from < gap - 1e-9)
                continue;
            shown = true;
            across = across || (arm->direction < 2 && arm->from == 0);
            down = down || (arm->direction >= 2 && arm->from == 0);
        }
        meets = meets || (across && down);
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(meets, !GetParam().centreHole);
}

TEST_P(CentreCross, AlignmentCrossesKeepClearOfIt) {
    for (const TemplatePage& p : plan.pages) {
        for (const InchLine& mark : p.alignmentMarks) {
            const InchRect around = boundsOf(mark);
            const InchRect kept{around.left - crossClearance, around.top - crossClearance,
                                around.width + 2 * crossClearance,
                                around.height + 2 * crossClearance};
            for (const InchLine& arm : p.centreCross) {
                EXPECT_FALSE(kept.intersects(boundsOf(arm)))
                    << "row " << p.row << " column " << p.column;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Designs, CentreCross,
    ::testing::Values(
        // The first ring lies 0.24 in from the centre, and a hole of it on
        // the arm across.
        CrossCase{"Radius3_87Run1OnA4", [] { return runDiscs(LayoutMode::Run1, 3.87); }, a4, true},
        CrossCase{"Radius4_25Run1OnA4", [] { return runDiscs(LayoutMode::Run1, 4.25); }, a4, true},
        // Holes 0.4 in across overlap the centre one: a 0.3 in cross would
        // lie within it.
        CrossCase{"Radius6HoleSize0_2OnA4", [] { return runDiscs(LayoutMode::Run1, 6, 0.2); }, a4,
                  true},
        CrossCase{"Radius6Run1OnLetter", [] { return runDiscs(LayoutMode::Run1, 6); }, letter,
                  true},
        CrossCase{"MirroredLatticeOnLetter", [] { return runDiscs(LayoutMode::Run5, -4.5, 0.1); },
                  letter, true},
        CrossCase{"Radius3_87WithoutCentreHoleOnA4",
                  [] { return runDiscs(LayoutMode::Run1, 3.87, 0.02, 10, 0); }, a4, false},
        CrossCase{"Radius6WithoutCentreHoleOnA4",
                  [] { return runDiscs(LayoutMode::Run1, 6, 0.2, 10, 0); }, a4, false},
        CrossCase{"BandThroughABigCentreHole", bandThroughABigCentreHole, PrintableArea{8, 11},
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace holelayout::test
