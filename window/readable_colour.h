#pragma once

#include <QColor>
#include <QPalette>
#include <span>

namespace holelayout {

// A text of at least this contrast against its ground reads for most eyes;
// dots and lines, bolder than letters, need less.
inline constexpr double readableTextContrast = 4.5;
inline constexpr double visibleGraphicContrast = 3;

// Relative luminance of an sRGB colour, 0 (black) to 1 (white); the alpha
// channel is ignored, everything on the drawing area is opaque.
double relativeLuminance(const QColor& colour);

// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black and
// white, whichever of the two is given first.
double contrastRatio(const QColor& a, const QColor& b);

// The colour to draw a text in on the ground: its own where that contrasts
// at least 4.5 : 1 (or the minimum given) with the ground; otherwise the
// candidate that contrasts most (the first of equals), or black or white,
// whichever contrasts more, where even that candidate stays below it.
QColor readableColour(const QColor& own, const QColor& ground, std::span<const QColor> candidates,
                      double minimum = readableTextContrast);

// The palette roles a text may borrow: the grounds and texts that a colour
// scheme pairs with care. The bevel shades (Light, Midlight, Mid, Dark,
// Shadow) are the style's arithmetic, placeholder text is faint on purpose,
// and links, bright text and tooltips are left out of many schemes' tuning.
inline constexpr QPalette::ColorRole borrowedTextRoles[] = {
    QPalette::Window, QPalette::Base,       QPalette::Button,    QPalette::WindowText,
    QPalette::Text,   QPalette::ButtonText, QPalette::Highlight, QPalette::HighlightedText,
};

// readableColour with the colours of those roles in one group of the palette.
QColor readableColour(const QColor& own, const QColor& ground, const QPalette& palette,
                      QPalette::ColorGroup group, double minimum = readableTextContrast);

}  // namespace holelayout
