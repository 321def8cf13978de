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

namespace holelayout {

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

}  // namespace

PrintOutcome TemplatePrinter::printPage(const std::vector<TemplateDisc>& discs) {
    const PrinterChoice target = choice();
    const bool toFile = target.destination == PrinterChoice::Destination::PdfFile;

    // Everything the spooler could refuse is asked before the document
    // starts: once begun, Qt's printer can no longer be stopped (its abort
    // does nothing) and ending the painter sends the page.
    if (!toFile) {
        if (target.printerName.isEmpty() ||
            QPrinterInfo::printerInfo(target.printerName).isNull()) {
            return PrintOutcome::NoPrinter;
        }
    } else if (target.pdfPath.isEmpty()) {
        return PrintOutcome::FileNotWritten;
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
    painter.translate(printableOrigin(printer) * (dotsPerInch / 72.0));
    paintTemplateDiscs(painter, discs, dotsPerInch);
    if (!painter.isActive() || printer.printerState() == QPrinter::Error) {
        printer.abort();
        return PrintOutcome::PaintFailed;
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
