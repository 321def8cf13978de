#include "window/menu_bar_fit.h"

#include <QFont>
#include <QMenuBar>

namespace holelayout {

namespace {

constexpr int itemPaddingPixels = 3;  // left and right of each caption
constexpr double largestPointSize = 9.0;
constexpr double smallestPointSize = 5.0;

}  // namespace

void fitMenuBarFont(QMenuBar& bar, int width) {
    if (bar.styleSheet().isEmpty()) {
        bar.setStyleSheet(QStringLiteral("QMenuBar::item { padding: 1px %1px; margin: 0px; }")
                              .arg(itemPaddingPixels));
    }
    QFont font = bar.font();
    double size = largestPointSize;
    font.setPointSizeF(size);
    bar.setFont(font);
    // The bar's own size hint lays every caption out side by side.
    while (size > smallestPointSize && bar.sizeHint().width() > width) {
        size -= 0.5;
        font.setPointSizeF(size);
        bar.setFont(font);
    }
}

}  // namespace holelayout
