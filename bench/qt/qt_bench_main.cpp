// The Qt benchmarks need one QApplication for the whole run; they paint on
// the offscreen platform unless another one is asked for.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "qt/qt_bench_main.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("holelayout"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    holelayout::bench::releasePaintScene();
    return 0;
}
