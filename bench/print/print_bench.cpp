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
//
// A full table at radius 20, about 35 in across, printed on letter sheets
// (the paper asked for, the plan made and every sheet drawn, marks and texts
// included) against the same discs centred on one sheet large enough for
// them: the same 5001 template discs either way (the sheets draw those of
// their overlaps twice), so the ratio of the times is that of the time per
// template disc.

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
#include "output/template_plan.h"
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

// Run1 with 50 tiers at radius 20: 5001 discs over about 35 in.
const std::vector<TemplateDisc>& fullTableAtRadius20() {
    static const std::vector<TemplateDisc> discs = [] {
        auto state = std::make_unique<DesignState>();
        loadDefaults(*state);
        state->tiers = 50;
        state->rad = 20;
        NullLayoutSink sink;
        runLayout(LayoutMode::Run1, *state, sink);
        return templateDiscs(*state);
    }();
    return discs;
}

// Plans the full table at radius 20 for the paper and prints it to a PDF
// file, each iteration; the plan's kind must be the one expected.
void printFullTableAtRadius20(benchmark::State& state, const QPageSize& paper, TemplateFit fit) {
    const auto& discs = fullTableAtRadius20();
    const QTemporaryDir dir;
    PrinterChoice choice;
    choice.destination = PrinterChoice::Destination::PdfFile;
    choice.pdfPath = QDir(dir.path()).filePath(QStringLiteral("template.pdf"));
    choice.pageSize = paper;
    TemplatePrinter printer;
    printer.setChoice(choice);
    size_t pages = 0, drawn = 0;
    for (auto _ : state) {
        const auto sheet = printer.paper();
        if (!sheet) {
            state.SkipWithError("no paper for the PDF file");
            return;
        }
        const TemplatePlan plan = planTemplate(discs, sheet->area);
        if (plan.fit != fit || printer.printPages(plan.pages) != PrintOutcome::Printed) {
            state.SkipWithError("the template was not printed as planned");
            return;
        }
        pages = plan.pages.size();
        drawn = 0;
        for (const TemplatePage& page : plan.pages)
            drawn += page.discs.size();
    }
    state.counters["discs"] = double(discs.size());
    state.counters["discs_drawn"] = double(drawn);
    state.counters["pages"] = double(pages);
    state.counters["pdf_bytes"] = double(QFileInfo(choice.pdfPath).size());
}

void BM_PrintTiledOnLetter(benchmark::State& state) {
    printFullTableAtRadius20(state, QPageSize(QPageSize::Letter), TemplateFit::Tiled);
}

void BM_PrintOnOneLargeSheet(benchmark::State& state) {
    const QPageSize large(QSizeF(36, 36), QPageSize::Inch, QStringLiteral("36 in square"));
    printFullTableAtRadius20(state, large, TemplateFit::Centred);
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
BENCHMARK(BM_PrintTiledOnLetter)
    ->Name("print/tiled_letter_5001_r20")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintOnOneLargeSheet)->Name("print/one_sheet_5001_r20")->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool compared = bench::declareComparison(
    "print/pdf_file_5001", "print/page_raster_5001", bench::Goal::AtMost, 2.0);
[[maybe_unused]] const bool tiledCompared = bench::declareComparison(
    "print/tiled_letter_5001_r20", "print/one_sheet_5001_r20", bench::Goal::AtMost, 1.5);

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
