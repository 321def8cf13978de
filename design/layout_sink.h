#pragma once

namespace holelayout {

// What a layout run tells the window while it runs. The window draws and
// shows; tests record. Coordinates are design units.
class LayoutSink {
public:
    virtual ~LayoutSink() = default;

    virtual void clearDrawing() = 0;
    virtual void setDrawWidth(int pixels) = 0;
    // x and y as the drawing takes them, in single precision; the hole
    // table keeps the doubles.
    virtual void setDot(float x, float y, int rgbColour) = 0;
    // The typical-spacing display (Label1).
    virtual void showTypicalSpacing(double spacing) = 0;
    // The hole-count display (Label4).
    virtual void showHoleCount(int holes) = 0;
};

// For runs whose dots and displays nobody looks at: the golden-file
// generator, tests and benchmarks that only need the hole table.
class NullLayoutSink final : public LayoutSink {
public:
    void clearDrawing() override {}
    void setDrawWidth(int) override {}
    void setDot(float, float, int) override {}
    void showTypicalSpacing(double) override {}
    void showHoleCount(int) override {}
};

}  // namespace holelayout
