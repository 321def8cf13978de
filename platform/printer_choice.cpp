#include "platform/printer_choice.h"

#include <QPrinter>
#include <QPrinterInfo>

#include "platform/pdf_file_margins.h"

namespace holelayout {

std::vector<PrinterOffer> installedPrinters() {
    std::vector<PrinterOffer> offers;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        offers.push_back({info.printerName(), info.description(), info.supportedPageSizes(),
                          info.defaultPageSize()});
    }
    return offers;
}

QList<QPageSize> pdfPageSizes() {
    // Letter first: the template's centre, 4 by 5.5 inches from the corner,
    // sits in the middle of a letter sheet.
    return {QPageSize(QPageSize::Letter),  QPageSize(QPageSize::Legal),
            QPageSize(QPageSize::Tabloid), QPageSize(QPageSize::A4),
            QPageSize(QPageSize::A3),      QPageSize(QPageSize::A5)};
}

PrinterChoice systemDefaultChoice() {
    PrinterChoice choice;
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) return choice;
    choice.printerName = printer.printerName();
    // A fresh QPrinter starts on A4 whatever the queue's own default is.
    choice.pageSize = printer.defaultPageSize();
    return choice;
}

QMarginsF marginsInOrientation(const QMarginsF& upright, QPageLayout::Orientation orientation) {
    if (orientation == QPageLayout::Portrait) return upright;
    // Turned counter-clockwise: the page's left, top, right and bottom edges
    // lie on the sheet's bottom, left, top and right edges.
    return {upright.bottom(), upright.left(), upright.top(), upright.right()};
}

bool applyPrinterChoice(const PrinterChoice& choice, QPrinter& printer) {
    const bool toFile = choice.destination == PrinterChoice::Destination::PdfFile;
    if (toFile) {
        if (choice.pdfPath.isEmpty()) return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(choice.pdfPath);
    } else {
        if (choice.printerName.isEmpty()) return false;
        // With no printer at all Qt quietly turns to PDF output without a
        // file, and an unknown name leaves the previous printer in place.
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(choice.printerName);
        if (printer.outputFormat() != QPrinter::NativeFormat ||
            printer.printerName() != choice.printerName) {
            return false;
        }
    }
    // Without a paper of its own the choice keeps the printer's.
    if (choice.pageSize.isValid() && !printer.setPageSize(choice.pageSize)) return false;

    // The printer reports its unprintable margins for the upright sheet only,
    // whatever the orientation. A PDF file keeps those of a printer it will
    // be printed on, turned with the sheet as that printer would turn them.
    if (!printer.setPageOrientation(QPageLayout::Portrait)) return false;
    QPageLayout upright = printer.pageLayout();
    upright.setUnits(QPageLayout::Point);
    const QMarginsF uprightMargins = toFile
                                         ? pdfFileMargins(defaultPrinterMargins(upright.pageSize()))
                                         : upright.minimumMargins();
    const QMarginsF margins = marginsInOrientation(uprightMargins, choice.orientation);
    if (!printer.setPageOrientation(choice.orientation)) return false;

    // The painter gets the whole sheet and is moved to the printable corner
    // itself: in the sideways orientation the true margins can be narrower
    // than the ones the printer claims, which Qt would not accept.
    printer.setFullPage(true);
    return printer.setPageMargins(margins, QPageLayout::Point);
}

QPointF printableOrigin(const QPrinter& printer) {
    const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Point);
    return {margins.left(), margins.top()};
}

QSizeF printableSizeInches(const QPrinter& printer) {
    // The painter has the whole sheet (setFullPage), so the layout's paint
    // rectangle is the sheet: the margins are taken off here.
    const QPageLayout layout = printer.pageLayout();
    const QSizeF sheet = layout.fullRect(QPageLayout::Point).size();
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    return QSizeF(sheet.width() - margins.left() - margins.right(),
                  sheet.height() - margins.top() - margins.bottom()) /
           72;
}

}  // namespace holelayout
