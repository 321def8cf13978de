#pragma once

#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <algorithm>
#include <array>

namespace holelayout {

// The window is laid out in 1/1440 inch; 15 of them make one logical pixel.
inline constexpr int twipsPerPixel = 15;
inline constexpr int pixels(int twips) { return twips / twipsPerPixel; }

// Where the window opens (its frame's top-left corner) when it fits there.
inline constexpr int designLeftTwips = 1515;
inline constexpr int designTopTwips = 735;

// Outer size of the window, frame and title bar included.
inline constexpr int outerWidthTwips = 8850;
inline constexpr int outerHeightTwips = 7425;

// Where a window of that outer size opens in the room a screen gives:
// where it wants to be, moved just enough to lie inside the room, and to
// the room's top-left corner on a side where it is larger than the room.
inline QPoint placedInside(const QRect& room, const QSize& outer, const QPoint& wanted) {
    const auto along = [](int want, int first, int length, int extent) {
        const int last = first + length - extent;
        return want > last ? std::max(first, last) : std::max(first, want);
    };
    return {along(wanted.x(), room.left(), room.width(), outer.width()),
            along(wanted.y(), room.top(), room.height(), outer.height())};
}

// The user scale of the drawing area: left, top, right and bottom edges.
inline constexpr double scaleLeft = -9.5;
inline constexpr double scaleTop = 8;
inline constexpr double scaleRight = 11.5;
inline constexpr double scaleBottom = -8;

// Value displays are opaque and written by commands; captions are
// transparent and never change.
enum class LabelKind { ValueDisplay, Caption };

struct LabelSpec {
    const char* name;
    int topTwips;
    int widthTwips;
    int heightTwips;
    LabelKind kind;
    const char* startText;
    // The caption's own text colour: a palette role, or white when
    // fixedWhite. The drawing area keeps it where it reads on its ground.
    QPalette::ColorRole textRole;
    bool fixedWhite;
};

inline constexpr int labelLeftTwips = 7200;

// The column of labels, top to bottom; each value display stands directly
// above the caption that names it.
inline const std::array<LabelSpec, 12> labelSpecs{{
    {"Label1", 120, 975, 255, LabelKind::ValueDisplay, "", QPalette::WindowText, false},
    {"Label3", 480, 975, 255, LabelKind::Caption, "Typ. Spacing", QPalette::WindowText, true},
    {"Label2", 960, 975, 255, LabelKind::ValueDisplay, "Radius=1.5", QPalette::WindowText, false},
    {"Label6", 1320, 1335, 255, LabelKind::Caption, "Radius Inches", QPalette::HighlightedText,
     false},
    {"Label8", 1800, 975, 255, LabelKind::ValueDisplay, "10", QPalette::WindowText, false},
    {"Label7", 2160, 975, 255, LabelKind::Caption, "Tiers or Rings", QPalette::HighlightedText,
     false},
    {"Label12", 2640, 975, 255, LabelKind::ValueDisplay, "5", QPalette::WindowText, false},
    {"Label11", 3000, 855, 255, LabelKind::Caption, "Start#", QPalette::HighlightedText, false},
    {"Label4", 3720, 975, 255, LabelKind::ValueDisplay, "", QPalette::WindowText, false},
    {"Label5", 4080, 975, 255, LabelKind::Caption, "#Holes", QPalette::Midlight, false},
    {"Label9", 4560, 975, 255, LabelKind::ValueDisplay, "5", QPalette::WindowText, false},
    {"Label10", 4920, 975, 495, LabelKind::Caption, "Number Added/Tier", QPalette::HighlightedText,
     false},
}};

}  // namespace holelayout
