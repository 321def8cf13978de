#pragma once

#include <optional>
#include <string>
#include <vector>

#include "output/template_geometry.h"

namespace holelayout {

// A rectangle on a printed page, in inches from the top-left corner of the
// printable area, y downward.
struct InchRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    double right() const { return left + width; }
    double bottom() const { return top + height; }
    bool intersects(const InchRect& other) const {
        return left < other.right() && other.left < right() && top < other.bottom() &&
               other.top < bottom();
    }
    bool contains(const InchRect& inner) const {
        return inner.left >= left && inner.right() <= right() && inner.top >= top &&
               inner.bottom() <= bottom();
    }
};

// A point on a printed page, in the same inches.
struct PagePoint {
    double x = 0;
    double y = 0;
};

// A thin straight line on a printed page.
struct InchLine {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
};

// A text printed inside an area of the page, which it never leaves.
struct PageText {
    InchRect area;
    std::string text;
};

// The area where the chosen printer prints on the chosen paper, in the
// chosen orientation, in inches.
struct PrintableArea {
    double width = 0;
    double height = 0;
};

// One sheet of the printed template. Discs are solid; everything else is
// thin lines and text, so that nothing but a disc looks like a hole.
struct TemplatePage {
    int row = 1;       // from the top, 1 first
    int column = 1;    // from the left, 1 first
    PagePoint origin;  // the point of the single page that lies at this sheet's corner
    std::vector<TemplateDisc> discs;
    std::vector<InchLine> alignmentMarks;  // small crosses that neighbouring sheets share
    // Up to four arms that point at the pattern's centre, clear of the
    // sheet's discs but the centre one.
    std::vector<InchLine> centreCross;
    // Exactly 1 in by 1 in, outlined; on page 1, or where a sheet has room.
    std::optional<InchRect> testSquare;
    std::vector<PageText> texts;  // where the sheet goes; the test square's caption
};

enum class TemplateFit {
    AsPlaced,       // every disc lies on the page where the template is always put
    Centred,        // one page holds it, moved to the middle of the printable area
    Tiled,          // a grid of overlapping pages
    TooManyPages,   // the grid would need more than maxTemplatePages
    PaperTooSmall,  // the printable area cannot hold a tile, its marks and its text
    BeyondAnyPage,  // a hole's position is not a finite number of inches
};

// The most pages one print makes.
inline constexpr int maxTemplatePages = 100;

// How the template goes onto paper.
struct TemplatePlan {
    TemplateFit fit = TemplateFit::AsPlaced;
    PrintableArea area;
    double width = 0;   // the discs' extent across, inches
    double height = 0;  // and down
    int columns = 1;
    int rows = 1;
    double pagesNeeded = 1;           // columns x rows; also when there are too many to print
    double columnStep = 0;            // how far each column of sheets lies right of the one before
    double rowStep = 0;               // and each row below the one before
    double overlap = 0;               // the band that neighbouring sheets share
    InchRect tile;                    // the part of each sheet that holds discs
    std::vector<TemplatePage> pages;  // empty when nothing can be printed
};

// Lays the template's discs, placed as on the single page, onto sheets of
// the printable area given: that page itself when every disc lies on it;
// else one page with the template centred when it is small enough; else a
// grid of sheets that overlap so that every disc is whole on at least one.
// Positions within the edge allowance (tile_grid.h) of an edge count as on it.
TemplatePlan planTemplate(const std::vector<TemplateDisc>& discs, PrintableArea area);

}  // namespace holelayout
