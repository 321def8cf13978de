/*
 * Finds a colour that stands out from a given ground. Candidates are judged by contrastRatio,
 * which compares the luminances that relativeLuminance adds up from linearised channels. The
 * palette overload only collects candidates and leaves the choice to the other one.
 */
#include "window/readable_colour.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace holelayout {

namespace {

// sRGB's transfer curve undone: the light a channel of 0 to 255 stands for.
double linear(int channel) {
    const double value = channel / 255.0;
    // The curve is straight near black: channel 10 gives 0.0392 and is divided, channel 11 gives
    // 0.0431 and takes the power.
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

}  // namespace

double relativeLuminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.red()) + 0.7152 * linear(rgb.green()) + 0.0722 * linear(rgb.blue());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The added 0.05 also keeps the divisor above zero when the darker colour is black.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableColour(const QColor& own, const QColor& ground, std::span<const QColor> candidates,
                      double minimum) {
    if (contrastRatio(own, ground) >= minimum) return own;
    QColor best;
    double bestContrast = 0;
    for (const QColor& candidate : candidates) {
        const double contrast = contrastRatio(candidate, ground);
        if (contrast > bestContrast) {
            best = candidate;
            bestContrast = contrast;
        }
    }
    // Drawn as it was measured: opaque.
    best.setAlpha(255);
    if (bestContrast >= minimum) return best;
    // One of the two always reaches 4.58 : 1, whatever the ground.
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    // The worst ground has a luminance near 0.179, where both come to about 4.58. A minimum above
    // that may therefore not be met.
    return contrastRatio(black, ground) >= contrastRatio(white, ground) ? black : white;
}

QColor readableColour(const QColor& own, const QColor& ground, const QPalette& palette,
                      QPalette::ColorGroup group, double minimum) {
    std::vector<QColor> candidates;
    for (const QPalette::ColorRole role : borrowedTextRoles)
        candidates.push_back(palette.color(group, role));
    return readableColour(own, ground, candidates, minimum);
}

}  // namespace holelayout
