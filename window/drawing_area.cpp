#include "window/drawing_area.h"

#include <QPainter>
#include <QPen>
#include <vector>

namespace holelayout {

QColor colourOfRgbValue(int rgb) {
    return QColor(rgb & 0xff, (rgb >> 8) & 0xff, (rgb >> 16) & 0xff);
}

DrawingArea::DrawingArea(const DesignState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    // The background is the desktop's menu-text colour, as the palette has it.
    setBackgroundRole(QPalette::WindowText);
    setAutoFillBackground(true);
}

void DrawingArea::setUserScale(double left, double top, double right, double bottom) {
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    scaleSet_ = true;
    update();
}

QPointF DrawingArea::toWidget(float x, float y) const {
    return {(double(x) - left_) / (right_ - left_) * width(),
            (double(y) - top_) / (bottom_ - top_) * height()};
}

void DrawingArea::clearDrawing() { update(); }

void DrawingArea::setDrawWidth(int pixels) { drawWidth_ = pixels; }

void DrawingArea::setDotColour(QColor colour) {
    dotColour_ = colour;
    update();
}

void DrawingArea::paintEvent(QPaintEvent*) {
    if (!scaleSet_ || state_.nholes == 0) return;
    std::vector<QPointF> dots;
    dots.reserve(size_t(state_.nholes));
    for (int i = 0; i < state_.nholes; ++i) {
        // In single precision, as the run set each dot.
        dots.push_back(toWidget(float(state_.xpos[i]), float(state_.ypos[i])));
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(dotColour_, drawWidth_);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    painter.drawPoints(dots.data(), int(dots.size()));
}

}  // namespace holelayout
