// Painting a full hole table (5001 red dots) in the drawing area against the
// one QPainter::drawPoints call that the picture cannot do without: the same
// 5001 points, the same pen, an image of the same size. Whatever the drawing
// area costs beyond it is its own work: filling its ground, mapping the hole
// table through the user scale and setting up the paint.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/comparison.h"
#include "qt/qt_bench_main.h"
#include "tests/support/scripted_platform.h"
#include "window/drawing_area.h"
#include "window/form1.h"

namespace holelayout {
namespace {

// The window after Run1 with 45 tiers: the table is full.
struct FullTable {
    testing::ScriptedPlatform platform;
    Form1 form{platform};

    FullTable() {
        form.show();
        QApplication::processEvents();
        platform.inputAnswers.push_back(QStringLiteral("45"));
        form.menuItem(QStringLiteral("mnutier"))->trigger();
        form.menuItem(QStringLiteral("mnurun1"))->trigger();
        QApplication::processEvents();
        if (form.design().nholes != holeTableSlots) throw std::runtime_error("table not full");
    }
};

std::unique_ptr<FullTable> scene;

FullTable& fullTable() {
    if (!scene) scene = std::make_unique<FullTable>();
    return *scene;
}

// The drawing area paints itself (ground and dots, not the labels on it).
void BM_paint_fullTable_drawingArea(benchmark::State& state) {
    DrawingArea& area = *fullTable().form.drawingArea();
    QImage image(area.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        area.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    }
    state.counters["dots"] = fullTable().form.design().nholes;
}
BENCHMARK(BM_paint_fullTable_drawingArea)->Unit(benchmark::kMicrosecond);

void BM_paint_fullTable_drawPointsBaseline(benchmark::State& state) {
    const FullTable& scene = fullTable();
    const DrawingArea& area = *scene.form.drawingArea();
    std::vector<QPointF> points;
    for (int i = 0; i < scene.form.design().nholes; ++i) {
        points.push_back(area.toWidget(static_cast<float>(scene.form.design().xpos[i]),
                                       static_cast<float>(scene.form.design().ypos[i])));
    }
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPen pen(QColor(255, 0, 0), 2);
    pen.setCapStyle(Qt::SquareCap);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setPen(pen);
        painter.drawPoints(points.data(), int(points.size()));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    }
    state.counters["dots"] = double(points.size());
}
BENCHMARK(BM_paint_fullTable_drawPointsBaseline)->Unit(benchmark::kMicrosecond);

const bool declared =
    bench::declareComparison("BM_paint_fullTable_drawingArea",
                             "BM_paint_fullTable_drawPointsBaseline", bench::Goal::AtMost, 1.5);

}  // namespace

// The window must go before the application does.
void bench::releasePaintScene() { scene.reset(); }

}  // namespace holelayout
