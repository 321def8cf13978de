// Starts like the program does (application, icon, platform services, Form1)
// and ends after the first frame of the window.
#include <QApplication>
#include <QIcon>

#include "first_frame.h"
#include "platform/qt_platform_services.h"
#include "window/form1.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("holelayout"));
    QApplication::setApplicationVersion(QStringLiteral(HOLELAYOUT_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("holelayout"));
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/holelayout-16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/icons/holelayout-32.png"), QSize(32, 32));
    QApplication::setWindowIcon(icon);

    holelayout::bench::FirstFrameReporter reporter;
    holelayout::QtPlatformServices platform;
    holelayout::Form1 window(platform);
    platform.setDialogParent(&window);
    window.show();
    return QApplication::exec();
}
