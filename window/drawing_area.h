#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>

#include "design/design_state.h"

namespace holelayout {

// The client area below the menu bar: the user scale maps design units onto
// it, and it paints one dot per recorded hole straight from the hole table,
// so covering the window or a theme change never loses the picture.
class DrawingArea final : public QWidget {
public:
    DrawingArea(const DesignState& state, QWidget* parent);

    // The user scale, set at activation; until then nothing is drawn.
    void setUserScale(double left, double top, double right, double bottom);
    bool hasUserScale() const { return scaleSet_; }

    // Where a design point lies on the widget, in logical pixels.
    QPointF toWidget(float x, float y) const;

    // A run empties the table before it places holes, so the picture is
    // cleared with it; this only asks for the repaint.
    void clearDrawing();
    void setDrawWidth(int pixels);
    void setDotColour(QColor colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const DesignState& state_;
    bool scaleSet_ = false;
    double left_ = 0, top_ = 0, right_ = 1, bottom_ = 1;
    int drawWidth_ = 1;
    QColor dotColour_;
};

// The colour of an RGB value as the drawing takes it: red in the low byte.
QColor colourOfRgbValue(int rgb);

}  // namespace holelayout
