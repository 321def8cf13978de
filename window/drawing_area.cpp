#include "window/drawing_area.h"

#include <QEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <vector>

#include "window/readable_colour.h"

namespace holelayout {

QColor colourOfRgbValue(int rgb) {
    return QColor(rgb & 0xff, (rgb >> 8) & 0xff, (rgb >> 16) & 0xff);
}

DrawingArea::DrawingArea(const DesignState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    // The background is the desktop's menu-text colour, as the palette has
    // it; painted by the area itself (ground()).
    setBackgroundRole(QPalette::WindowText);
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

void DrawingArea::addCaption(QLabel* caption, QPalette::ColorRole ownRole) {
    captions_.push_back({caption, ownRole, std::nullopt});
    colourCaption(captions_.back());
    caption->installEventFilter(this);
}

void DrawingArea::addCaption(QLabel* caption, QColor ownColour) {
    captions_.push_back({caption, caption->foregroundRole(), ownColour});
    colourCaption(captions_.back());
    caption->installEventFilter(this);
}

void DrawingArea::colourCaption(const Caption& caption) {
    if (!caption.label) return;
    const QPalette& area = palette();
    // Only the caption's text colour is its own: the rest follows the area.
    QPalette colours;
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor own = caption.ownColour.value_or(area.color(group, caption.ownRole));
        colours.setColor(group, caption.label->foregroundRole(),
                         readableColour(own, ground(), area, group));
    }
    colouring_ = true;
    caption.label->setPalette(colours);
    colouring_ = false;
}

void DrawingArea::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    switch (event->type()) {
        // A new scheme reaches the area as a new palette; a new style may
        // bring one too.
        case QEvent::PaletteChange:
        case QEvent::ApplicationPaletteChange:
        case QEvent::StyleChange:
        case QEvent::ThemeChange:
            for (const Caption& caption : captions_)
                colourCaption(caption);
            break;
        default:
            break;
    }
}

// Some platform themes (qt6ct) give every widget the new scheme's whole
// palette, the captions too and maybe after the area: a caption whose
// palette was replaced takes its colour again.
bool DrawingArea::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::PaletteChange && !colouring_) {
        for (const Caption& caption : captions_) {
            if (caption.label == watched) colourCaption(caption);
        }
    }
    return QWidget::eventFilter(watched, event);
}

QColor DrawingArea::ground() const { return palette().color(QPalette::Active, backgroundRole()); }

QColor DrawingArea::drawnDotColour() const {
    return readableColour(dotColour_, ground(), palette(), QPalette::Active,
                          visibleGraphicContrast);
}

void DrawingArea::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), ground());
    if (!scaleSet_ || state_.nholes == 0) return;
    std::vector<QPointF> dots;
    dots.reserve(size_t(state_.nholes));
    for (int i = 0; i < state_.nholes; ++i) {
        // In single precision, as the run set each dot.
        dots.push_back(toWidget(float(state_.xpos[i]), float(state_.ypos[i])));
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(drawnDotColour(), drawWidth_);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    painter.drawPoints(dots.data(), int(dots.size()));
}

}  // namespace holelayout
