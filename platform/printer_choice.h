#pragma once

#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPointF>
#include <QString>
#include <vector>

class QPrinter;

namespace holelayout {

// Where later prints go and on what paper: a printer queue, or a PDF file
// for a user without a printer.
struct PrinterChoice {
    enum class Destination { Printer, PdfFile };

    Destination destination = Destination::Printer;
    QString printerName;  // Printer: the queue; empty when the system has none
    QString pdfPath;      // PdfFile: the file the template is written to
    QPageSize pageSize;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;

    bool operator==(const PrinterChoice&) const = default;
};

// A printer the setup form offers, with the papers it takes.
struct PrinterOffer {
    QString name;
    QString description;
    QList<QPageSize> pageSizes;
    QPageSize defaultPageSize;
};

// The printers installed now, in the order the system lists them.
std::vector<PrinterOffer> installedPrinters();

// The papers offered for a PDF file, the first being the one proposed.
QList<QPageSize> pdfPageSizes();

// The system's default printer on its default paper, portrait. With no
// printer at all: a printer choice without a name, which cannot print.
PrinterChoice systemDefaultChoice();

// Points the printer at the choice: output, paper and orientation, the
// whole sheet as the painter's area, and as margins the printer's own or,
// for a PDF file, those of pdfFileMargins. False when the printer cannot
// take the choice, for instance when the chosen queue no longer exists.
bool applyPrinterChoice(const PrinterChoice& choice, QPrinter& printer);

// The top-left corner of the area where the printer can really print, in
// points from the top-left corner of the sheet as it lies in the chosen
// orientation.
QPointF printableOrigin(const QPrinter& printer);

// The size of that area, in inches, in the chosen orientation.
QSizeF printableSizeInches(const QPrinter& printer);

// The margins the printer cannot print on for the sheet in the orientation
// given, from its margins for the upright sheet. A sideways page is turned
// a quarter turn counter-clockwise onto the upright sheet, the usual way of
// the spooler's drivers: its left edge lies on the sheet's bottom edge.
QMarginsF marginsInOrientation(const QMarginsF& upright, QPageLayout::Orientation orientation);

}  // namespace holelayout
