#include "platform/template_painting.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace holelayout {

namespace {

// Marks and the test square's outline: thin enough never to pass for a
// hole, thick enough to see.
constexpr double lineWidthInches = 0.5 / 72;
// Texts start at this size and shrink until they fit their area.
constexpr double largestTextPoints = 8;
constexpr double smallestTextPoints = 4;

QRectF onDevice(const InchRect& r, double dotsPerInch) {
    return {r.left * dotsPerInch, r.top * dotsPerInch, r.width * dotsPerInch,
            r.height * dotsPerInch};
}

void paintLines(QPainter& painter, const std::vector<InchLine>& lines) {
    for (const InchLine& line : lines)
        painter.drawLine(QPointF(line.x1, line.y1), QPointF(line.x2, line.y2));
}

// The text in the largest size that fits the area; drawText clips what
// would still stick out, so a text never leaves its area.
void paintText(QPainter& painter, const PageText& text, double dotsPerInch) {
    const QRectF area = onDevice(text.area, dotsPerInch);
    const QString words = QString::fromStdString(text.text);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
    QFont font = painter.font();
    for (double points = largestTextPoints; points >= smallestTextPoints; points -= 0.5) {
        font.setPointSizeF(points);
        const QRectF needed =
            QFontMetricsF(font, painter.device()).boundingRect(area, flags, words);
        if (area.contains(needed)) break;
    }
    painter.setFont(font);
    painter.drawText(area, flags, words);
}

}  // namespace

void paintTemplateDiscs(QPainter& painter, const std::vector<TemplateDisc>& discs,
                        double dotsPerInch) {
    painter.save();
    painter.scale(dotsPerInch, dotsPerInch);  // inches from here on, y downward
    QPen outline(Qt::black, 0);               // the thinnest line the device draws
    outline.setCosmetic(true);
    painter.setPen(outline);
    painter.setBrush(QBrush(Qt::black, Qt::SolidPattern));
    for (const TemplateDisc& disc : discs) {
        painter.drawEllipse(QPointF(disc.x, disc.y), disc.radius, disc.radius);
    }
    painter.restore();
}

void paintTemplatePage(QPainter& painter, const TemplatePage& page, double dotsPerInch) {
    paintTemplateDiscs(painter, page.discs, dotsPerInch);
    // A page of discs alone, as the single page is, gets nothing more.
    if (page.alignmentMarks.empty() && page.centreCross.empty() && !page.testSquare &&
        page.texts.empty()) {
        return;
    }

    painter.save();
    painter.scale(dotsPerInch, dotsPerInch);
    painter.setPen(QPen(Qt::black, lineWidthInches, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    paintLines(painter, page.alignmentMarks);
    paintLines(painter, page.centreCross);
    if (page.testSquare) {
        const InchRect& s = *page.testSquare;
        painter.drawRect(QRectF(s.left, s.top, s.width, s.height));
    }
    painter.restore();

    // Texts in device pixels, where a point size means what it says.
    painter.save();
    painter.setPen(Qt::black);
    for (const PageText& text : page.texts)
        paintText(painter, text, dotsPerInch);
    painter.restore();
}

}  // namespace holelayout
