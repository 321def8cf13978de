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

// One outline drawn without a fill (a line, a cross arm, a square), by the
// box around it, in inches from the top-left corner of the sheet.
struct MeasuredStroke {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// One word of the page's text and the box it takes, in the same inches.
struct MeasuredWord {
    QString text;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// What a PDF file holds, read back by poppler's tools: pdfinfo for the page
// count and size, pdftocairo's SVG of one page for the filled shapes in
// drawing order and the unfilled outlines, pdftotext for its words and
// their boxes. error says why nothing could be read.
struct PdfReading {
    int pages = 0;
    QSizeF pageSizePoints;
    std::vector<MeasuredDisc> discs;
    std::vector<MeasuredStroke> strokes;
    std::vector<MeasuredWord> words;
    QString text;  // the words in reading order, one blank between each
    QString error;
};

// Page `page` of the file, 1 first; in a run that reads PDFs handed over
// by another build, of the file handed over for it (pdf_handover.h).
PdfReading readPdf(const QString& path, int page = 1);

// The filled shapes and the unfilled outlines of pdftocairo's SVG of a
// page, added to reading; an unreadable SVG sets reading.error.
void readSvgPage(const QByteArray& svg, PdfReading& reading);

// The words of pdftotext's -bbox page, added to reading.words and .text.
void readWordBoxes(const QByteArray& xhtml, PdfReading& reading);

}  // namespace holelayout::testing
