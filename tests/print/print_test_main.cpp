// The print tests need one QApplication for the whole run. They print only
// to PDF files and must not see the printers or desktop settings of the
// machine they run on: the spooler they are pointed at does not exist and
// their home is a fresh folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "tests/print/pdf_handover.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!holelayout::testing::takePdfHandoverOption(argc, argv)) {
        std::fprintf(stderr, "--hand-over-pdfs= and --read-handed-over-pdfs= need a folder\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    const QTemporaryDir scratch;
    if (!scratch.isValid()) return 1;
    const QDir root(scratch.path());
    for (const char* folder : {"home", "config", "cache", "runtime"})
        root.mkdir(folder);
    QFile::setPermissions(root.filePath("runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", root.filePath("home").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", root.filePath("config").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", root.filePath("cache").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", root.filePath("runtime").toLocal8Bit());
    qputenv("CUPS_SERVER", root.filePath("no-spooler.sock").toLocal8Bit());

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("holelayout"));
    return RUN_ALL_TESTS();
}
