#include "window/menu_bar_fit.h"

#include <QFont>
#include <QMenuBar>

namespace holelayout {

namespace {

// Compact items: a little padding around each caption and no extra gap
// between items, so that long captions still leave room for all of them.
constexpr int itemPaddingPixels = 3;  // left and right of each caption
constexpr double largestPointSize = 9.0;
constexpr double smallestPointSize = 4.0;
constexpr double pointSizeStep = 0.25;

}  // namespace

void fitMenuBarFont(QMenuBar& bar, int width) {
    if (bar.styleSheet().isEmpty()) {
        bar.setStyleSheet(QStringLiteral("QMenuBar { spacing: 0px; }"
                                         "QMenuBar::item { padding: 1px %1px; margin: 0px; }")
                              .arg(itemPaddingPixels));
    }
    QFont font = bar.font();
    double size = largestPointSize;
    font.setPointSizeF(size);
    bar.setFont(font);
    // The bar keeps the height it has at the largest size: the drawing area
    // below it, and so the picture, never changes as captions change.
    const int height = bar.sizeHint().height();
    // The bar's own size hint lays every caption out side by side.
    while (size > smallestPointSize && bar.sizeHint().width() > width) {
        size -= pointSizeStep;
        font.setPointSizeF(size);
        bar.setFont(font);
    }
    bar.setFixedHeight(height);
}

}  // namespace holelayout
