// Printing a full hole table, 5001 discs, to a PDF file against painting
// the same discs into an image of the page at the printer's resolution.
//
// The subject is the whole print the user waits for: a fresh printer set to
// the PDF choice, the page drawn, the file written to a scratch file, read
// back, checked and put in place. The baseline is what any template printer
// must at least do: paint the page once, here into a 1200 dpi raster of a
// letter sheet, cleared to white each time, with the same painting code.
// One grey byte per dot is the quickest of Qt's raster formats for this page
// (32-bit ones take about twice as long) and the fairest baseline. The PDF's
// size is reported beside its time.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>

#include "core/comparison.h"
#include "design/design_state.h"
#include "design/layout_modes.h"
#include "design/layout_sink.h"
#include "output/template_geometry.h"
#include "platform/template_painting.h"
#include "platform/template_printer.h"

namespace holelayout {
namespace {

constexpr int pageDotsPerInch = 1200;  // QPrinter::HighResolution

// Run1 with 50 tiers places more holes than the table holds: it stops with
// all 5001 slots filled.
const std::vector<TemplateDisc>& fullTable() {
    static const std::vector<TemplateDisc> discs = [] {
        auto state = std::make_unique<DesignState>();
        loadDefaults(*state);
        state->tiers = 50;
        NullLayoutSink sink;
        runLayout(LayoutMode::Run1, *state, sink);
        return templateDiscs(*state);
    }();
    return discs;
}

void BM_PrintPdfFile(benchmark::State& state) {
    const auto& discs = fullTable();
    const QTemporaryDir dir;
    PrinterChoice choice;
    choice.destination = PrinterChoice::Destination::PdfFile;
    choice.pdfPath = QDir(dir.path()).filePath(QStringLiteral("template.pdf"));
    choice.pageSize = QPageSize(QPageSize::Letter);
    TemplatePrinter printer;
    printer.setChoice(choice);
    for (auto _ : state) {
        if (printer.printPage(discs) != PrintOutcome::Printed) {
            state.SkipWithError("the PDF file was not written");
            return;
        }
    }
    state.counters["discs"] = double(discs.size());
    state.counters["pdf_bytes"] = double(QFileInfo(choice.pdfPath).size());
}

void BM_PaintPageRaster(benchmark::State& state) {
    const auto& discs = fullTable();
    const QSizeF inches = QPageSize(QPageSize::Letter).size(QPageSize::Inch);
    QImage page(int(inches.width() * pageDotsPerInch), int(inches.height() * pageDotsPerInch),
                QImage::Format_Grayscale8);
    for (auto _ : state) {
        page.fill(Qt::white);
        QPainter painter(&page);
        paintTemplateDiscs(painter, discs, pageDotsPerInch);
        painter.end();
        benchmark::DoNotOptimize(page.constBits());
        benchmark::ClobberMemory();
    }
    state.counters["discs"] = double(discs.size());
}

BENCHMARK(BM_PrintPdfFile)->Name("print/pdf_file_5001")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPageRaster)->Name("print/page_raster_5001")->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool compared = bench::declareComparison(
    "print/pdf_file_5001", "print/page_raster_5001", bench::Goal::AtMost, 2.0);

}  // namespace
}  // namespace holelayout

int main(int argc, char** argv) {
    // Offscreen, and no spooler: the benchmark prints to a file only.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir nowhere;
    qputenv("CUPS_SERVER",
            QDir(nowhere.path()).filePath(QStringLiteral("none.sock")).toLocal8Bit());
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
