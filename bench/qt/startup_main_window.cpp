// The least a Qt Widgets program does to show a window of the kind the
// program has, at the same size: a main window with a menu bar of one
// command and one line of text, which loads Qt's fonts and the menu bar's
// own images. The baseline of the start-up benchmark. Ends after the first
// frame.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

#include "first_frame.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("minimal"));
    holelayout::bench::FirstFrameReporter reporter;
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Collander and Sprinkler Head Designs"));
    window.menuBar()->addAction(QStringLiteral("Run1"));
    window.setCentralWidget(new QLabel(QStringLiteral("Typ. Spacing")));
    window.setFixedSize(586, 491);
    window.show();
    return QApplication::exec();
}
