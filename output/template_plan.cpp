#include "output/template_plan.h"

#include <algorithm>
#include <cmath>

#include "output/inch_text.h"
#include "output/tile_grid.h"
#include "output/tile_marks.h"

namespace holelayout {

namespace {

// Neighbouring sheets share a band this wide, or as wide as the widest
// disc if that is wider, so that a disc cut by one sheet's edge is whole on
// the next.
constexpr double usualOverlap = 0.5;
// Under its tile each sheet keeps a strip for the text that says where it
// goes; the tall strip also holds the test square when page 1 has no room
// for it among the discs.
constexpr double textStrip = 0.3;
constexpr double tallTextStrip = 1.3;
// A smaller tile would leave too little of a sheet between its overlaps.
constexpr double smallestTile = 2.0;

// Where page 1 keeps its test square.
enum class TestSquarePlace { AmongTheDiscs, UnderTheTile };

struct Bounds {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

bool allFinite(const std::vector<TemplateDisc>& discs) {
    return std::all_of(discs.begin(), discs.end(), [](const TemplateDisc& d) {
        return std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.radius);
    });
}

// The discs' bounding box, each disc's centre plus and minus its radius.
Bounds boundsOf(const std::vector<TemplateDisc>& discs) {
    Bounds b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const TemplateDisc& d : discs) {
        b.left = std::min(b.left, double(d.x) - d.radius);
        b.top = std::min(b.top, double(d.y) - d.radius);
        b.right = std::max(b.right, double(d.x) + d.radius);
        b.bottom = std::max(b.bottom, double(d.y) + d.radius);
    }
    return b;
}

bool liesInside(const Bounds& b, const PrintableArea& area) {
    return b.left >= -edgeAllowance && b.top >= -edgeAllowance &&
           b.right <= area.width + edgeAllowance && b.bottom <= area.height + edgeAllowance;
}

double thousandthsBelow(double inches) { return std::floor(inches * 1000) / 1000; }

std::string inches(double value) {
    char buffer[maxInchTextLength];
    return std::string(buffer, writeInchText(buffer, value));
}

std::string sheetText(const TemplatePlan& plan, const TemplatePage& page, int number) {
    return "Page " + std::to_string(number) + " of " + std::to_string(plan.pages.size()) +
           ": row " + std::to_string(page.row) + ", column " + std::to_string(page.column) +
           ". Sheets step " + inches(plan.columnStep) + " in across, " + inches(plan.rowStep) +
           " in down and overlap " + inches(plan.overlap) +
           " in: line up their shared holes and + marks.";
}

void addTestSquare(TemplatePage& page, const InchRect& square) {
    page.testSquare = square;
    const double inset = 0.1;
    page.texts.push_back({{square.left + inset, square.top + inset, square.width - 2 * inset,
                           square.height - 2 * inset},
                          "Test square\n1 in x 1 in:\nmeasure it to\ncheck the scale"});
}

// One empty sheet per tile, in rows from the top, each from the left.
void addSheets(TemplatePlan& plan, const TileAxis& across, const TileAxis& down) {
    for (int row = 1; row <= plan.rows; ++row) {
        for (int column = 1; column <= plan.columns; ++column) {
            TemplatePage page;
            page.row = row;
            page.column = column;
            page.origin = {across.tileStart(column - 1), down.tileStart(row - 1)};
            plan.pages.push_back(std::move(page));
        }
    }
}

// Every disc that a tile holds wholly is drawn on its sheet, moved by the
// tile's corner, in table order.
void addDiscs(TemplatePlan& plan, const std::vector<TemplateDisc>& discs, const TileAxis& across,
              const TileAxis& down) {
    for (const TemplateDisc& d : discs) {
        const double r = d.radius;
        const TileRange columns = tilesHolding(across, double(d.x) - r, double(d.x) + r);
        const TileRange rows = tilesHolding(down, double(d.y) - r, double(d.y) + r);
        for (int row = rows.first; row <= rows.last; ++row) {
            for (int column = columns.first; column <= columns.last; ++column) {
                plan.pages[size_t(row * plan.columns + column)].discs.push_back(
                    {float(double(d.x) - across.tileStart(column)),
                     float(double(d.y) - down.tileStart(row)), d.radius});
            }
        }
    }
}

// The centre cross on every sheet whose tile holds the pattern's centre,
// clear of that sheet's discs, and every alignment cross on every sheet
// whose tile holds it wholly, clear of every sheet's centre cross.
void addMarks(TemplatePlan& plan, const std::vector<TemplateDisc>& discs, const TileAxis& across,
              const TileAxis& down) {
    const PagePoint centre{templateCentreX, templateCentreY};
    std::vector<InchLine> centreCrossArmsOnTheSinglePage;
    for (TemplatePage& page : plan.pages) {
        const PagePoint c{centre.x - page.origin.x, centre.y - page.origin.y};
        if (c.x >= 0 && c.x <= plan.tile.width && c.y >= 0 && c.y <= plan.tile.height) {
            page.centreCross = centreCrossArms(c, page.discs, plan.tile);
        }
        for (const InchLine& arm : page.centreCross) {
            centreCrossArmsOnTheSinglePage.push_back(
                {arm.x1 + page.origin.x, arm.y1 + page.origin.y, arm.x2 + page.origin.x,
                 arm.y2 + page.origin.y});
        }
    }
    const std::vector<PagePoint> marks =
        alignmentMarks(across, down, discs, centreCrossArmsOnTheSinglePage);
    for (TemplatePage& page : plan.pages) {
        for (const PagePoint& mark : marks) {
            const PagePoint m{mark.x - page.origin.x, mark.y - page.origin.y};
            const InchRect cross{m.x - alignmentArm, m.y - alignmentArm, 2 * alignmentArm,
                                 2 * alignmentArm};
            if (plan.tile.contains(cross))
                addCross(page.alignmentMarks, m, alignmentArm, plan.tile);
        }
    }
}

// Under each tile, the text that says where its sheet goes; in the tall
// strip it stands beside the room that page 1 keeps there for the test square.
void addSheetTexts(TemplatePlan& plan, TestSquarePlace square) {
    const double left =
        square == TestSquarePlace::UnderTheTile ? testSquareSide + 2 * markClearance : 0;
    const InchRect area{left, plan.tile.bottom() + 0.05, plan.tile.width - left, textStrip - 0.05};
    for (size_t i = 0; i < plan.pages.size(); ++i)
        plan.pages[i].texts.push_back({area, sheetText(plan, plan.pages[i], int(i + 1))});
}

// The template's plan, its area and extent given, as a grid of sheets with
// room under each tile for its text, and for the test square where it goes
// there; TooManyPages and PaperTooSmall come back without sheets.
TemplatePlan tiledPlan(TemplatePlan plan, const std::vector<TemplateDisc>& discs,
                       const Bounds& bounds, TestSquarePlace square) {
    const PrintableArea& area = plan.area;
    plan.fit = TemplateFit::Tiled;

    double widest = 0;
    for (const TemplateDisc& d : discs)
        widest = std::max(widest, 2.0 * d.radius);
    plan.overlap = std::max(usualOverlap, std::ceil(widest * 1000) / 1000);

    // Tiles in whole thousandths, so that the steps the sheets state are exact.
    const double strip = square == TestSquarePlace::UnderTheTile ? tallTextStrip : textStrip;
    plan.tile = {0, 0, thousandthsBelow(area.width), thousandthsBelow(area.height - strip)};
    const double smallest = std::max(smallestTile, 2 * plan.overlap);
    if (plan.tile.width < smallest || plan.tile.height < smallest) {
        plan.fit = TemplateFit::PaperTooSmall;
        plan.pagesNeeded = 0;
        return plan;
    }
    const TileAxis across = coveringAxis(bounds.left, bounds.right, plan.tile.width, plan.overlap);
    const TileAxis down = coveringAxis(bounds.top, bounds.bottom, plan.tile.height, plan.overlap);
    plan.pagesNeeded = across.count * down.count;
    plan.columnStep = across.step;
    plan.rowStep = down.step;
    if (!(plan.pagesNeeded <= maxTemplatePages)) {
        plan.fit = TemplateFit::TooManyPages;
        return plan;
    }
    plan.columns = int(across.count);
    plan.rows = int(down.count);

    addSheets(plan, across, down);
    addDiscs(plan, discs, across, down);
    addMarks(plan, discs, across, down);
    addSheetTexts(plan, square);
    return plan;
}

}  // namespace

TemplatePlan planTemplate(const std::vector<TemplateDisc>& discs, PrintableArea area) {
    TemplatePlan plan;
    plan.area = area;
    if (!allFinite(discs)) {
        plan.fit = TemplateFit::BeyondAnyPage;
        plan.pagesNeeded = 0;
        return plan;
    }
    plan.tile = {0, 0, area.width, area.height};
    const Bounds bounds = boundsOf(discs);
    if (!discs.empty()) {
        plan.width = bounds.right - bounds.left;
        plan.height = bounds.bottom - bounds.top;
    }
    if (discs.empty() || liesInside(bounds, area)) {
        plan.fit = TemplateFit::AsPlaced;
        TemplatePage page;
        page.discs = discs;
        plan.pages.push_back(std::move(page));
        return plan;
    }

    if (plan.width <= area.width + edgeAllowance && plan.height <= area.height + edgeAllowance) {
        plan.fit = TemplateFit::Centred;
        const double dx = (area.width - plan.width) / 2 - bounds.left;
        const double dy = (area.height - plan.height) / 2 - bounds.top;
        TemplatePage page;
        page.origin = {-dx, -dy};
        page.discs.reserve(discs.size());
        for (const TemplateDisc& d : discs)
            page.discs.push_back({float(double(d.x) + dx), float(double(d.y) + dy), d.radius});
        plan.pages.push_back(std::move(page));
        return plan;
    }

    const TemplatePlan begun = plan;
    plan = tiledPlan(begun, discs, bounds, TestSquarePlace::AmongTheDiscs);
    if (plan.fit != TemplateFit::Tiled) return plan;
    if (const auto square = roomForTestSquare(plan.pages.front(), plan.tile)) {
        addTestSquare(plan.pages.front(), *square);
        return plan;
    }
    // Page 1 is full of discs: every sheet keeps a taller strip, and page 1
    // has the test square in its own.
    TemplatePlan tall = tiledPlan(begun, discs, bounds, TestSquarePlace::UnderTheTile);
    if (tall.fit == TemplateFit::Tiled) {
        addTestSquare(tall.pages.front(),
                      {markClearance, tall.tile.bottom() + 0.15, testSquareSide, testSquareSide});
        return tall;
    }
    // The paper is too low for the taller strip: the test square goes on the
    // first sheet with room for it, if there is one.
    for (TemplatePage& page : plan.pages) {
        if (const auto square = roomForTestSquare(page, plan.tile)) {
            addTestSquare(page, *square);
            break;
        }
    }
    return plan;
}

}  // namespace holelayout
