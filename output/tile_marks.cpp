#include "output/tile_marks.h"

#include <algorithm>
#include <cmath>

namespace holelayout {

namespace {

// Places tried for a mark or the test square lie this far apart.
constexpr double searchStep = 0.1;
// Two crosses of one band closer than this would tell no more than one.
constexpr double closestMarksOfABand = 1.0;
// Hole positions are whole thousandths of an inch: a disc centred closer
// than half of one to the pattern's centre is the centre hole.
constexpr double sameCentre = 0.0005;

InchRect around(PagePoint centre, double halfSide) {
    return {centre.x - halfSide, centre.y - halfSide, 2 * halfSide, 2 * halfSide};
}

InchRect discBounds(const TemplateDisc& disc) {
    const double r = disc.radius;
    return {double(disc.x) - r, double(disc.y) - r, 2 * r, 2 * r};
}

InchRect lineBounds(const InchLine& line) {
    return {std::min(line.x1, line.x2), std::min(line.y1, line.y2), std::abs(line.x2 - line.x1),
            std::abs(line.y2 - line.y1)};
}

// Grows a rectangle by a margin on every side. A line of no width still
// blocks the margin around it.
InchRect inflated(const InchRect& r, double margin) {
    return {r.left - margin, r.top - margin, r.width + 2 * margin, r.height + 2 * margin};
}

// The crosses of one band: its middle line runs from `from` to `to`.
// Along the line a cross needs its arm and clearance clear of the ends.
void marksOfBand(PagePoint from, PagePoint to, const std::vector<TemplateDisc>& discs,
                 const std::vector<InchRect>& centreCross, std::vector<PagePoint>& marks) {
    const double reach = alignmentArm + markClearance;
    const InchRect band = inflated({std::min(from.x, to.x), std::min(from.y, to.y),
                                    std::abs(to.x - from.x), std::abs(to.y - from.y)},
                                   reach);
    std::vector<InchRect> nearby;
    for (const TemplateDisc& disc : discs) {
        const InchRect bounds = discBounds(disc);
        if (bounds.intersects(band)) nearby.push_back(bounds);
    }
    // Free of discs, of the centre cross and of the crosses placed so far:
    // the bands of a grid's inner corner meet, and their crosses would
    // crowd there.
    const auto isFree = [&](PagePoint p) {
        const InchRect cross = around(p, reach);
        if (std::any_of(centreCross.begin(), centreCross.end(),
                        [&](const InchRect& arm) { return arm.intersects(cross); })) {
            return false;
        }
        if (std::any_of(marks.begin(), marks.end(),
                        [&](PagePoint m) { return around(m, alignmentArm).intersects(cross); })) {
            return false;
        }
        return std::none_of(nearby.begin(), nearby.end(),
                            [&](const InchRect& disc) { return disc.intersects(cross); });
    };

    const double length = std::hypot(to.x - from.x, to.y - from.y);
    if (length < 2 * reach) return;
    const auto at = [&](double along) {
        const double t = along / length;
        return PagePoint{from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)};
    };
    const int places = int(std::floor((length - 2 * reach) / searchStep)) + 1;
    int firstFree = -1;
    for (int i = 0; i < places && firstFree < 0; ++i) {
        if (isFree(at(reach + i * searchStep))) firstFree = i;
    }
    if (firstFree < 0) return;
    marks.push_back(at(reach + firstFree * searchStep));
    for (int i = places - 1; i > firstFree; --i) {
        if ((i - firstFree) * searchStep < closestMarksOfABand) break;
        if (isFree(at(reach + i * searchStep))) {
            marks.push_back(at(reach + i * searchStep));
            break;
        }
    }
}

}  // namespace

std::vector<PagePoint> alignmentMarks(const TileAxis& across, const TileAxis& down,
                                      const std::vector<TemplateDisc>& discs,
                                      const std::vector<InchLine>& centreCross) {
    std::vector<InchRect> arms;
    for (const InchLine& arm : centreCross)
        arms.push_back(inflated(lineBounds(arm), markClearance));
    std::vector<PagePoint> marks;
    const int columns = int(across.count);
    const int rows = int(down.count);
    for (int row = 0; row < rows; ++row) {
        const double top = down.tileStart(row);
        for (int column = 0; column + 1 < columns; ++column) {
            // The band shared with the next column to the right.
            const double x =
                (across.tileStart(column + 1) + across.tileStart(column) + across.length) / 2;
            marksOfBand({x, top}, {x, top + down.length}, discs, arms, marks);
        }
    }
    for (int column = 0; column < columns; ++column) {
        const double left = across.tileStart(column);
        for (int row = 0; row + 1 < rows; ++row) {
            // The band shared with the next row down.
            const double y = (down.tileStart(row + 1) + down.tileStart(row) + down.length) / 2;
            marksOfBand({left, y}, {left + across.length, y}, discs, arms, marks);
        }
    }
    return marks;
}

void addCross(std::vector<InchLine>& lines, PagePoint centre, double arm, const InchRect& area) {
    const double left = std::max(area.left, centre.x - arm);
    const double right = std::min(area.right(), centre.x + arm);
    const double top = std::max(area.top, centre.y - arm);
    const double bottom = std::min(area.bottom(), centre.y + arm);
    lines.push_back({left, centre.y, right, centre.y});
    lines.push_back({centre.x, top, centre.x, bottom});
}

std::vector<InchLine> centreCrossArms(PagePoint centre, const std::vector<TemplateDisc>& discs,
                                      const InchRect& area) {
    const auto isCentreDisc = [&](const TemplateDisc& d) {
        return std::hypot(d.x - centre.x, d.y - centre.y) <= sameCentre;
    };
    // Past the centre disc's clearance, so the cross shows around the hole.
    double start = 0;
    for (const TemplateDisc& d : discs) {
        if (isCentreDisc(d)) start = std::max(start, d.radius + markClearance);
    }
    const PagePoint directions[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    const double room[] = {area.right() - centre.x, centre.x - area.left, area.bottom() - centre.y,
                           centre.y - area.top};
    std::vector<InchLine> arms;
    for (int k = 0; k < 4; ++k) {
        const PagePoint u = directions[k];
        double end = std::min(start + centreArm, room[k]);
        for (const TemplateDisc& d : discs) {
            if (isCentreDisc(d)) continue;
            // The stretch of the arm's line within the clearance of the disc.
            const double along = (d.x - centre.x) * u.x + (d.y - centre.y) * u.y;
            const double aside = (d.x - centre.x) * u.y - (d.y - centre.y) * u.x;
            const double reach = d.radius + markClearance;
            if (std::abs(aside) >= reach) continue;
            const double half = std::sqrt(reach * reach - aside * aside);
            if (along + half <= start) continue;
            end = std::min(end, std::max(start, along - half));
        }
        // Too short an arm is not drawn: a stub reads as a speck, the others still point.
        if (end - start < shortestCentreArm) continue;
        arms.push_back({centre.x + start * u.x, centre.y + start * u.y, centre.x + end * u.x,
                        centre.y + end * u.y});
    }
    return arms;
}

std::optional<InchRect> roomForTestSquare(const TemplatePage& page, const InchRect& area) {
    std::vector<InchRect> taken;
    for (const TemplateDisc& disc : page.discs)
        taken.push_back(inflated(discBounds(disc), markClearance));
    for (const auto* lines : {&page.alignmentMarks, &page.centreCross}) {
        for (const InchLine& line : *lines)
            taken.push_back(inflated(lineBounds(line), markClearance));
    }

    const double first = markClearance;
    const int across = int(std::floor((area.width - testSquareSide - 2 * first) / searchStep)) + 1;
    const int down = int(std::floor((area.height - testSquareSide - 2 * first) / searchStep)) + 1;
    for (int j = 0; j < down; ++j) {
        for (int i = 0; i < across; ++i) {
            const InchRect square{area.left + first + i * searchStep,
                                  area.top + first + j * searchStep, testSquareSide,
                                  testSquareSide};
            if (std::none_of(taken.begin(), taken.end(),
                             [&](const InchRect& t) { return t.intersects(square); })) {
                return square;
            }
        }
    }
    return std::nullopt;
}

}  // namespace holelayout
