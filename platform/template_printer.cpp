#include "platform/template_printer.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include "platform/printer_setup_dialog.h"
#include "platform/printer_spooler.h"
#include "platform/safe_file_writer.h"
#include "platform/template_painting.h"

namespace holelayout {

PrinterChoice TemplatePrinter::choice() const { return chosen_ ? *chosen_ : systemDefaultChoice(); }

void TemplatePrinter::setup(QWidget* parent) {
    PrinterSetupDialog dialog(installedPrinters(), choice(), parent);
    if (dialog.exec() == QDialog::Accepted) chosen_ = dialog.choice();
}

namespace {

// A whole PDF file starts with its header and ends with its end-of-file
// marker; a write cut short by a full disk lacks the end.
bool isCompletePdf(const QByteArray& bytes) {
    return bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF");
}

bool toPdfFile(const PrinterChoice& choice) {
    return choice.destination == PrinterChoice::Destination::PdfFile;
}

// Whether the choice names a destination at all: a queue that the system
// still has, or a file.
bool destinationKnown(const PrinterChoice& choice) {
    if (toPdfFile(choice)) return !choice.pdfPath.isEmpty();
    return !choice.printerName.isEmpty() && !QPrinterInfo::printerInfo(choice.printerName).isNull();
}

}  // namespace

std::optional<PrintablePaper> TemplatePrinter::paper() const {
    const PrinterChoice target = choice();
    if (!destinationKnown(target)) return std::nullopt;
    QPrinter printer(QPrinter::HighResolution);
    if (!applyPrinterChoice(target, printer)) return std::nullopt;
    if (!toPdfFile(target) && printer.outputFormat() != QPrinter::NativeFormat) return std::nullopt;
    const QSizeF area = printableSizeInches(printer);
    return PrintablePaper{printer.pageLayout().pageSize().name(),
                          printer.pageLayout().orientation(),
                          {area.width(), area.height()},
                          toPdfFile(target)};
}

PrintOutcome TemplatePrinter::printPage(const std::vector<TemplateDisc>& discs) {
    TemplatePage page;
    page.discs = discs;
    return printPages({page});
}

PrintOutcome TemplatePrinter::printPages(const std::vector<TemplatePage>& pages) {
    const PrinterChoice target = choice();
    const bool toFile = toPdfFile(target);

    // Everything the spooler could refuse is asked before the document
    // starts: once begun, Qt's printer can no longer be stopped (its abort
    // does nothing) and ending the painter sends the pages.
    if (!destinationKnown(target)) {
        return toFile ? PrintOutcome::FileNotWritten : PrintOutcome::NoPrinter;
    }

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("holelayout template"));
    printer.setCreator(QStringLiteral("holelayout"));
    if (!applyPrinterChoice(target, printer)) return PrintOutcome::SetupRefused;

    // The PDF goes to a scratch file first and replaces the chosen file only
    // when it is complete.
    QTemporaryFile scratch(QDir::temp().filePath(QStringLiteral("holelayout-XXXXXX.pdf")));
    if (toFile) {
        if (!scratch.open()) return PrintOutcome::FileNotWritten;
        scratch.close();
        printer.setOutputFileName(scratch.fileName());
    } else {
        // Without a printer Qt falls back to PDF output with no file.
        if (printer.outputFormat() != QPrinter::NativeFormat) return PrintOutcome::NoPrinter;
        switch (queueState(target.printerName)) {
            case QueueState::Ready:
                break;
            case QueueState::Stopped:
                return PrintOutcome::QueueStopped;
            case QueueState::Missing:
                return PrintOutcome::NoPrinter;
        }
    }

    QPainter painter;
    if (!painter.begin(&printer)) {
        printer.abort();
        return PrintOutcome::BeginFailed;
    }
    const double dotsPerInch = printer.resolution();
    const QPointF painterOrigin = toFile ? QPointF() : nativePainterOrigin(printer);
    const QPointF printableCorner =
        (printableOrigin(printer) - painterOrigin) * (dotsPerInch / 72.0);
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0 && !printer.newPage()) {
            printer.abort();
            return PrintOutcome::PaintFailed;
        }
        painter.save();
        painter.translate(printableCorner);
        paintTemplatePage(painter, pages[i], dotsPerInch);
        painter.restore();
        if (!painter.isActive() || printer.printerState() == QPrinter::Error) {
            printer.abort();
            return PrintOutcome::PaintFailed;
        }
    }
    if (!painter.end()) {
        printer.abort();
        return PrintOutcome::EndFailed;
    }

    if (!toFile) {
        // Qt hands the finished document to the spooler and ignores the
        // answer; a queue that rejects jobs shows only here.
        return spoolerRefusedLastRequest() ? PrintOutcome::SpoolerRefused : PrintOutcome::Printed;
    }

    QFile written(scratch.fileName());
    if (!written.open(QIODevice::ReadOnly)) return PrintOutcome::FileNotWritten;
    const QByteArray bytes = written.readAll();
    written.close();
    if (!isCompletePdf(bytes)) return PrintOutcome::FileNotWritten;
    return writeFileSafely(target.pdfPath, bytes).ok ? PrintOutcome::Printed
                                                     : PrintOutcome::FileNotWritten;
}

}  // namespace holelayout
