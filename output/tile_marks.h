#pragma once

#include <optional>
#include <vector>

#include "output/template_plan.h"
#include "output/tile_grid.h"

namespace holelayout {

// The thin marks of tiled sheets, in inches.
inline constexpr double alignmentArm = 0.1;        // half the width of an alignment cross
inline constexpr double centreArm = 0.3;           // the longest arm of the centre cross
inline constexpr double shortestCentreArm = 0.05;  // an arm shorter than this is left out
inline constexpr double markClearance = 0.1;       // kept free around a mark and the test square
inline constexpr double testSquareSide = 1.0;

// Where the alignment crosses go on the single page: on the middle line of
// the band that two neighbouring tiles share, the free place nearest each
// end of it. A cross is free when it and its clearance touch no disc, no arm
// of a centre cross (given on the single page) and no other alignment
// cross; a band with no such place has none.
std::vector<PagePoint> alignmentMarks(const TileAxis& across, const TileAxis& down,
                                      const std::vector<TemplateDisc>& discs,
                                      const std::vector<InchLine>& centreCross);

// The arms of the centre cross at the point: up to four lines, across and
// down, each running outward from the centre, within the area. Around a
// disc centred there they start past its edge and clearance; each ends
// where it would come within the clearance of any other of the discs, or
// after centreArm.
std::vector<InchLine> centreCrossArms(PagePoint centre, const std::vector<TemplateDisc>& discs,
                                      const InchRect& area);

// Adds the two lines of a cross centred at the point, cut to the area.
void addCross(std::vector<InchLine>& lines, PagePoint centre, double arm, const InchRect& area);

// The first place, row by row from the top-left of the area, where the
// test square and its clearance touch none of the page's discs and marks.
std::optional<InchRect> roomForTestSquare(const TemplatePage& page, const InchRect& area);

}  // namespace holelayout
