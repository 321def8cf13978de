#pragma once

#include <QColor>
#include <QPalette>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "design/design_state.h"

class QLabel;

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

    // A caption lying on the area, in its own colour (a palette role, or a
    // fixed colour) where that reads on the area's ground, else in the
    // palette colour that reads best (readableColour); kept so through every
    // change of palette, style or colour scheme while the program runs.
    void addCaption(QLabel* caption, QPalette::ColorRole ownRole);
    void addCaption(QLabel* caption, QColor ownColour);

    // The ground: the desktop's menu-text colour, as an active window has
    // it, so that the picture does not change with the keyboard focus.
    QColor ground() const;
    // The dots' colour where it shows on the ground (3 : 1), else the
    // palette colour that shows best.
    QColor drawnDotColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const DesignState& state_;
    bool scaleSet_ = false;
    double left_ = 0, top_ = 0, right_ = 1, bottom_ = 1;
    int drawWidth_ = 1;
    QColor dotColour_;

    struct Caption {
        QPointer<QLabel> label;
        QPalette::ColorRole ownRole;
        std::optional<QColor> ownColour;  // instead of the role's
    };
    void colourCaption(const Caption& caption);
    std::vector<Caption> captions_;
    bool colouring_ = false;  // a caption's own palette change is not a new scheme
};

// The colour of an RGB value as the drawing takes it: red in the low byte.
QColor colourOfRgbValue(int rgb);

}  // namespace holelayout
