#pragma once

#include <vector>

#include "output/template_plan.h"

class QPainter;

namespace holelayout {

// Paints one solid black disc per entry, in table order, each a vector
// ellipse with the thinnest black outline; the painter's unit is one device
// pixel of a page of dotsPerInch, with the origin at the printable corner.
void paintTemplateDiscs(QPainter& painter, const std::vector<TemplateDisc>& discs,
                        double dotsPerInch);

// Paints one sheet: its discs as above, then its marks and the test square
// as thin black lines and its texts, each inside its own area.
void paintTemplatePage(QPainter& painter, const TemplatePage& page, double dotsPerInch);

}  // namespace holelayout
