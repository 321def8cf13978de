// The window itself: caption, fixed size, title-bar buttons, and the column
// of labels in the positions and colours the design gives in 1/1440 inch.
#include <gtest/gtest.h>

#include "tests/support/form_harness.h"
#include "window/drawing_area.h"

namespace holelayout::testing {
namespace {

// Checks the form as it stands after construction, before any menu action: its frame, the drawing
// area inside it and the labels placed on that area. Positions and sizes are in pixels at 15
// design units each, so 8850 units become 590 pixels. Colours are compared with the form's own
// palette, apart from one fixed white, so the checks hold under different styles.
TEST(Window, HasItsCaptionAndAFixedSize) {
    FormHarness h;
    EXPECT_EQ(h.form.windowTitle(), "Collander and Sprinkler Head Designs");
    EXPECT_EQ(h.form.minimumSize(), h.form.maximumSize());
    EXPECT_EQ(h.form.size(), h.form.minimumSize());
    // 8850 by 7425 in 1/1440 inch, frame and title bar included.
    EXPECT_EQ(h.form.frameGeometry().size(), QSize(590, 495));

    const Qt::WindowFlags flags = h.form.windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
}

// With minimum and maximum size equal, Qt clamps the requested 900 by 700 back to the fixed size.
TEST(Window, KeepsItsSizeWhenAskedToResize) {
    FormHarness h;
    const QSize fixed = h.form.size();
    h.form.resize(900, 700);
    settle();
    EXPECT_EQ(h.form.size(), fixed);
}

TEST(Window, TheDrawingAreaFillsTheClientAreaBelowTheMenuBar) {
    FormHarness h;
    const QWidget* area = h.form.drawingArea();
    EXPECT_EQ(area->x(), 0);
    EXPECT_EQ(area->width(), h.form.width());
    // The top edge is left open because the menu bar's height depends on the style; only the
    // bottom edges have to meet.
    EXPECT_EQ(area->y() + area->height(), h.form.height());
}

// The left edge is missing because all the labels share it, at pixel 480.
struct LabelPlace {
    const char* name;
    int top, width, height;  // pixels, from the client area's top-left
    bool valueDisplay;
};

TEST(Window, LabelsStandWhereTheDesignPutsThem) {
    const LabelPlace places[] = {
        {"Label1", 8, 65, 17, true},    {"Label3", 32, 65, 17, false},
        {"Label2", 64, 65, 17, true},   {"Label6", 88, 89, 17, false},
        {"Label8", 120, 65, 17, true},  {"Label7", 144, 65, 17, false},
        {"Label12", 176, 65, 17, true}, {"Label11", 200, 57, 17, false},
        {"Label4", 248, 65, 17, true},  {"Label5", 272, 65, 17, false},
        {"Label9", 304, 65, 17, true},  {"Label10", 328, 65, 33, false},
    };
    FormHarness h;
    for (const LabelPlace& place : places) {
        SCOPED_TRACE(place.name);
        QLabel* label = h.label(place.name);
        // The geometry is relative to the parent, so the numbers below mean the intended place
        // only if the parent is the drawing area.
        EXPECT_EQ(label->parentWidget(), h.form.drawingArea());
        EXPECT_EQ(label->geometry(), QRect(480, place.top, place.width, place.height));
        EXPECT_TRUE(label->isVisible());
        // Value displays are opaque; captions let the background through.
        EXPECT_EQ(label->autoFillBackground(), place.valueDisplay);
    }
}

TEST(Window, CaptionsAndValueDisplaysHaveTheirColours) {
    FormHarness h;
    const QPalette& window = h.form.palette();
    // Reads the colour through the role the label really uses, so a label that is given another
    // role is still judged by what it shows.
    const auto textColour = [](const QLabel* label) {
        return label->palette().color(label->foregroundRole());
    };
    EXPECT_EQ(textColour(h.label("Label3")), QColor(255, 255, 255));
    for (const char* name : {"Label6", "Label7", "Label11", "Label10"}) {
        EXPECT_EQ(textColour(h.label(name)), window.color(QPalette::HighlightedText)) << name;
    }
    // The value displays use the ordinary window pair, text on window colour, whereas the captions
    // stand on a ground in the text colour.
    for (const char* name : {"Label1", "Label2", "Label8", "Label12", "Label4", "Label9"}) {
        const QLabel* label = h.label(name);
        EXPECT_EQ(label->palette().color(label->backgroundRole()), window.color(QPalette::Window))
            << name;
        EXPECT_EQ(textColour(label), window.color(QPalette::WindowText)) << name;
    }
    // The drawing area's ground shows around a caption's letters.
    const QImage picture = h.form.drawingArea()->grab().toImage();
    // The picture has the drawing area's coordinates, as the labels do. The sample lies one pixel
    // inside the bottom right corner, at (543, 287) for this label, where no letter is expected to
    // reach.
    const QRect caption = h.label("Label5")->geometry();
    EXPECT_EQ(picture.pixelColor(caption.right() - 1, caption.bottom() - 1),
              window.color(QPalette::WindowText));
    // The same corner of an opaque label must show the label's own background instead of the
    // ground behind it.
    const QRect display = h.label("Label9")->geometry();
    EXPECT_EQ(picture.pixelColor(display.right() - 1, display.bottom() - 1),
              window.color(QPalette::Window));
}

}  // namespace
}  // namespace holelayout::testing
