#pragma once

#include <QString>
#include <initializer_list>

namespace holelayout::testing {

// Poppler's tools, with which the print tests read their PDFs back, run on
// Linux only. A build for another system hands its PDFs over instead:
// - run with --hand-over-pdfs=FOLDER, a test prints as usual, then leaves
//   copies of its PDFs in FOLDER and ends before reading them;
// - the Linux build, run afterwards with --read-handed-over-pdfs=FOLDER,
//   runs the same tests and measures the PDFs handed over under each
//   test's name instead of its own.
// Without either option a test prints and reads its own PDFs.
enum class PdfHandover { None, HandOver, ReadHandedOver };

// Takes the option out of the arguments; false on a malformed one.
bool takePdfHandoverOption(int& argc, char** argv);

PdfHandover pdfHandover();

// In a handing-over run: copies the printed files into the folder and
// returns true, for the test to end there.
bool handOverPdfs(std::initializer_list<QString> paths);

// The file to read for the PDF the running test printed at path: that one,
// or in a reading run the copy handed over for it (readPdf asks this).
QString pdfToRead(const QString& path);

}  // namespace holelayout::testing

// After the printing and the checks that need no reading, before the first
// reading: ends the test in a build that hands its PDFs over.
#define END_TEST_IF_PDFS_HANDED_OVER(...) \
    if (::holelayout::testing::handOverPdfs({__VA_ARGS__})) return
