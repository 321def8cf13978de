#pragma once

#include <QLabel>
#include <QString>
#include <functional>

#include "design/layout_sink.h"
#include "window/drawing_area.h"

namespace holelayout {

// Carries a layout run's dots and displays onto the window: the dots into
// the drawing area, the typical spacing into Label1, the count into Label4.
class WindowLayoutSink final : public LayoutSink {
public:
    using NumberText = std::function<QString(double)>;

    WindowLayoutSink(DrawingArea& drawing, QLabel& spacing, QLabel& count, NumberText text)
        : drawing_(drawing), spacing_(spacing), count_(count), text_(std::move(text)) {}

    void clearDrawing() override { drawing_.clearDrawing(); }
    void setDrawWidth(int pixels) override { drawing_.setDrawWidth(pixels); }
    void setDot(float, float, int rgbColour) override {
        // The dot's position is in the hole table, from which the drawing
        // paints every recorded hole; only its colour needs passing on.
        if (rgbColour != lastColour_) {
            drawing_.setDotColour(colourOfRgbValue(rgbColour));
            lastColour_ = rgbColour;
        }
    }
    void showTypicalSpacing(double spacing) override {
        // Every write of a run is the same value: format it once.
        if (!spacingShown_ || spacing != lastSpacing_) {
            spacing_.setText(text_(spacing));
            lastSpacing_ = spacing;
            spacingShown_ = true;
        }
    }
    void showHoleCount(int holes) override { count_.setText(text_(holes)); }

private:
    DrawingArea& drawing_;
    QLabel& spacing_;
    QLabel& count_;
    NumberText text_;
    int lastColour_ = -1;
    double lastSpacing_ = 0;
    bool spacingShown_ = false;
};

}  // namespace holelayout
