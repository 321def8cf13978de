#include "platform/pdf_file_margins.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

namespace holelayout {

QMarginsF pdfFileMargins(const std::optional<QMarginsF>& defaultPrinterMargins) {
    // The larger per side: the file prints whole on the default printer and on any that needs less.
    const QMarginsF printer = defaultPrinterMargins.value_or(QMarginsF());
    const double least = pdfFileLeastMarginPoints;
    return {std::max(least, printer.left()), std::max(least, printer.top()),
            std::max(least, printer.right()), std::max(least, printer.bottom())};
}

std::optional<QMarginsF> defaultPrinterMargins(const QPageSize& paper) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return std::nullopt;
    QPrinter printer(info, QPrinter::HighResolution);
    // Without a spooler to answer, Qt turns to PDF output, which has none.
    if (printer.outputFormat() != QPrinter::NativeFormat) return std::nullopt;
    // A paper the printer does not list gets the margins that the printer
    // keeps on papers of any size.
    if (paper.isValid()) printer.setPageSize(paper);
    if (!printer.setPageOrientation(QPageLayout::Portrait)) return std::nullopt;
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Point);
    return layout.minimumMargins();
}

}  // namespace holelayout
