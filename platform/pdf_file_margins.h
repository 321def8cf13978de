#pragma once

#include <QMarginsF>
#include <QPageSize>
#include <optional>

namespace holelayout {

// A PDF file is printed elsewhere, at full scale, on a printer that cannot
// print to the sheet's edge: its pages keep margins that such a printer
// prints inside. The least margin on every side, in points: a quarter inch.
inline constexpr double pdfFileLeastMarginPoints = 18;

// The margins of a PDF file's upright sheet, in points: per side the larger
// of the least margin and the default printer's margin, when there is one,
// so the file lands as it would on that printer and on most others.
QMarginsF pdfFileMargins(const std::optional<QMarginsF>& defaultPrinterMargins);

// The margins the system's default printer cannot print on, for the upright
// sheet of the paper, in points; nothing when there is no default printer.
std::optional<QMarginsF> defaultPrinterMargins(const QPageSize& paper);

}  // namespace holelayout
