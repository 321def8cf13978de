#include "window/menu_bar_fit.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QMenuBar>
#include <algorithm>
#include <cmath>

namespace holelayout {

namespace {

constexpr double largestPointSize = 9.0;
constexpr double smallestPointSize = 4.0;
constexpr double pointSizeStep = 0.25;

}  // namespace

void fitMenuBarFont(QMenuBar& bar, int width) {
    QFont font = bar.font();
    font.setPointSizeF(largestPointSize);
    bar.setFont(font);
    // The bar keeps the height it has at the largest size: the drawing area
    // below it, and so the picture, never changes as captions change.
    const QSize largest = bar.sizeHint();
    if (largest.width() > width) {
        const auto fits = [&](double size) {
            font.setPointSizeF(size);
            bar.setFont(font);
            return bar.sizeHint().width() <= width;
        };
        // The captions' widths grow with the size, the padding does not:
        // begin near where the captions would just fit, then let the bar's
        // own size hint, which lays every caption out side by side, have
        // the last word. Each caption takes whole pixels, so the estimate
        // can fall on either side of the answer.
        const QFontMetricsF metrics(font);
        double captions = 0;
        for (const QAction* action : bar.actions())
            captions += metrics.horizontalAdvance(action->text());
        const double padding = largest.width() - captions;
        double size = largestPointSize - pointSizeStep;
        if (captions > 0 && width > padding) {
            const double estimate = largestPointSize * (width - padding) / captions;
            size = std::floor(estimate / pointSizeStep) * pointSizeStep;
        }
        size = std::clamp(size, smallestPointSize, largestPointSize - pointSizeStep);
        while (size + pointSizeStep < largestPointSize && fits(size + pointSizeStep))
            size += pointSizeStep;
        while (size > smallestPointSize && !fits(size))
            size -= pointSizeStep;
        font.setPointSizeF(size);
        bar.setFont(font);
    }
    bar.setFixedHeight(largest.height());
}

}  // namespace holelayout
