// Starts the program: the application, the Qt platform services and Form1.
#include <QApplication>

#include "app/application_identity.h"
#include "platform/qt_platform_services.h"
#include "window/form1.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    holelayout::setUpApplicationIdentity();

    holelayout::QtPlatformServices platform;
    holelayout::Form1 window(platform);
    platform.setDialogParent(&window);
    window.show();
    return QApplication::exec();
}
