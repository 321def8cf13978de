// Starts like the program does (application, identity, platform services,
// Form1) and ends after the first frame of the window.
#include <QApplication>

#include "app/application_identity.h"
#include "first_frame.h"
#include "platform/qt_platform_services.h"
#include "window/form1.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    holelayout::setUpApplicationIdentity();

    holelayout::bench::FirstFrameReporter reporter;
    holelayout::QtPlatformServices platform;
    holelayout::Form1 window(platform);
    platform.setDialogParent(&window);
    window.show();
    return QApplication::exec();
}
