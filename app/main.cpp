// Starts the program: the application, the Qt platform services and Form1.
#include <QApplication>

#include "app/application_identity.h"
#include "platform/qt_platform_services.h"
#include "window/form1.h"

int main(int argc, char* argv[]) {
    // The program takes no command line: Qt sees only the program's name,
    // so that none of its own options (-reverse, -style, ...) changes the window.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);
    holelayout::setUpApplicationIdentity();

    holelayout::QtPlatformServices platform;
    holelayout::Form1 window(platform);
    platform.setDialogParent(&window);
    window.show();
    return QApplication::exec();
}
