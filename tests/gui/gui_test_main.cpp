// The window tests need one QApplication for the whole run, named as the
// program names itself: the boxes take their title from it.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <string>

#ifdef __linux__
#include "tests/support/own_mount_namespace.h"
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // CTest lists the tests at build time, outside the test environment: a
    // listing needs no application, which would set up fonts in the home.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

#ifdef __linux__
    // Before any thread starts: lets a normal user's run mount the small
    // media of the file tests, as a run by root can.
    if (geteuid() != 0) {
        std::string why;
        if (!holelayout::testing::enterOwnMountNamespace(why)) {
            std::fprintf(stderr, "no user namespace (%s): the tests that mount a medium skip\n",
                         why.c_str());
        }
    }
#endif
    // CTest sets the offscreen platform; so does a run by hand without one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("holelayout"));
    return RUN_ALL_TESTS();
}
