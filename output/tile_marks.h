#pragma once

#include <optional>
#include <vector>

#include "output/template_plan.h"
#include "output/tile_grid.h"

namespace holelayout {

// The thin marks of tiled sheets, in inches.
inline constexpr double alignmentArm = 0.1;   // half the width of an alignment cross
inline constexpr double centreArm = 0.3;      // half the width of the centre cross
inline constexpr double markClearance = 0.1;  // kept free around a mark and the test square
inline constexpr double testSquareSide = 1.0;

// Where the alignment crosses go on the single page: on the middle line of
// the band that two neighbouring tiles share, the free place nearest each
// end of it. A cross is free when it and its clearance touch no disc, the
// centre cross or another alignment cross; a band with no such place has
// none.
std::vector<PagePoint> alignmentMarks(const TileAxis& across, const TileAxis& down,
                                      const std::vector<TemplateDisc>& discs, PagePoint centre);

// Adds the two lines of a cross centred at the point, cut to the area.
void addCross(std::vector<InchLine>& lines, PagePoint centre, double arm, const InchRect& area);

// The first place, row by row from the top-left of the area, where the
// test square and its clearance touch none of the page's discs and marks.
std::optional<InchRect> roomForTestSquare(const TemplatePage& page, const InchRect& area);

}  // namespace holelayout
