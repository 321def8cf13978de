// The least a Qt Widgets program does to show a window of the same size:
// the baseline of the start-up benchmark. Ends after the first frame.
#include <QApplication>
#include <QWidget>

#include "first_frame.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("bare"));
    holelayout::bench::FirstFrameReporter reporter;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Collander and Sprinkler Head Designs"));
    window.setFixedSize(586, 491);
    window.show();
    return QApplication::exec();
}
