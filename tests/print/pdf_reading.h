#pragma once

#include <QSizeF>
#include <QString>
#include <vector>

namespace holelayout::testing {

// One filled shape found on a PDF page, measured from its outline: the
// centre and the half extent in inches from the top-left corner of the
// sheet, y downward.
struct MeasuredDisc {
    double x = 0;
    double y = 0;
    double halfWidth = 0;
    double halfHeight = 0;
    bool black = false;  // filled with pure black
};

// What a PDF file holds, read back by poppler's tools: pdfinfo for the page
// count and size, pdftocairo's SVG of the first page for the filled shapes
// in drawing order. error says why nothing could be read.
struct PdfReading {
    int pages = 0;
    QSizeF pageSizePoints;
    std::vector<MeasuredDisc> discs;
    QString error;
};

PdfReading readPdf(const QString& path);

// The filled shapes of pdftocairo's SVG of a page, added to reading.discs;
// an unreadable SVG sets reading.error.
void readSvgPage(const QByteArray& svg, PdfReading& reading);

}  // namespace holelayout::testing
