/*
 * Lets one test run leave its PDFs for another to measure, or measures those left for it.
 * takePdfHandoverOption sets the mode and folder that the other functions read, so it has to run
 * before the tests. The writing and the reading run each work out a copy's place from the folder,
 * the test's name and the PDF's file name, so these names must agree in both builds.
 */
#include "tests/print/pdf_handover.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

namespace holelayout::testing {

namespace {

PdfHandover mode = PdfHandover::None;
QString folder;

// One folder per test, named after it: parameterised names hold slashes.
QString handedOverPath(const QString& printed) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name = test ? QStringLiteral("%1.%2").arg(test->test_suite_name(), test->name())
                        : QStringLiteral("outside-a-test");
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QDir(folder).filePath(name + QLatin1Char('/') + QFileInfo(printed).fileName());
}

}  // namespace

bool takePdfHandoverOption(int& argc, char** argv) {
    const struct {
        const char* prefix;
        PdfHandover mode;
    } options[] = {{"--hand-over-pdfs=", PdfHandover::HandOver},
                   {"--read-handed-over-pdfs=", PdfHandover::ReadHandedOver}};
    int kept = 1;
    bool wellFormed = true;
    for (int i = 1; i < argc; ++i) {
        bool taken = false;
        for (const auto& option : options) {
            const size_t length = std::strlen(option.prefix);
            if (std::strncmp(argv[i], option.prefix, length) != 0) continue;
            folder = QString::fromLocal8Bit(argv[i] + length);
            mode = option.mode;
            // One option without a folder makes the result false, even if a well-formed one
            // follows.
            wellFormed = wellFormed && !folder.isEmpty();
            taken = true;
        }
        if (!taken) argv[kept++] = argv[i];
    }
    argc = kept;
    // Keeps the null entry that ends argv; argc cannot have grown, so the index is in range.
    argv[argc] = nullptr;
    return wellFormed;
}

PdfHandover pdfHandover() { return mode; }

bool handOverPdfs(std::initializer_list<QString> paths) {
    if (mode != PdfHandover::HandOver) return false;
    for (const QString& path : paths) {
        const QString copy = handedOverPath(path);
        QDir().mkpath(QFileInfo(copy).absolutePath());
        // QFile::copy refuses to overwrite, so a copy left by an earlier run has to go first.
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(path, copy))
            << "handing over " << path.toStdString() << " as " << copy.toStdString();
    }
    return true;
}

QString pdfToRead(const QString& path) {
    return mode == PdfHandover::ReadHandedOver ? handedOverPath(path) : path;
}

}  // namespace holelayout::testing
