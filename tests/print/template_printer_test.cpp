// The template printed to a PDF file and read back from it: one disc per
// hole, in table order, where the hole table puts it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

#include "output/template_geometry.h"
#include "output/template_plan.h"
#include "platform/printer_choice.h"
#include "platform/printer_spooler.h"
#include "platform/template_printer.h"
#include "tests/print/pdf_handover.h"
#include "tests/print/pdf_reading.h"
#include "tests/print/print_test_support.h"

namespace holelayout::testing {
namespace {

// Every centre and radius must come out within a thousandth of an inch.
constexpr double tolerance = 0.001;

// Every field a PDF print needs is filled here. The defaults, Letter upright, give the 8.5 by 11
// inch page on which the expected positions in these tests are counted.
PrinterChoice pdfChoice(const QString& path, QPageSize::PageSizeId paper = QPageSize::Letter,
                        QPageLayout::Orientation orientation = QPageLayout::Portrait) {
    PrinterChoice choice;
    choice.destination = PrinterChoice::Destination::PdfFile;
    choice.pdfPath = path;
    choice.pageSize = QPageSize(paper);
    choice.orientation = orientation;
    return choice;
}

// EXPECT records a failed print without ending the test, so a caller goes on to read the file and
// reports what it finds there as well.
void print(const std::vector<TemplateDisc>& discs, const PrinterChoice& choice) {
    TemplatePrinter printer;
    printer.setChoice(choice);
    EXPECT_EQ(printer.printPage(discs), PrintOutcome::Printed);
}

// Disc i of the page against entry i of the list: a PDF file can print up
// to the sheet's edge, so the printable area starts at the sheet's corner.
void expectDiscsAt(const PdfReading& page, const std::vector<TemplateDisc>& expected) {
    // An ASSERT in a helper returns from the helper alone. A caller that goes on to index
    // page.discs must wrap the call in ASSERT_NO_FATAL_FAILURE, or check the size itself first.
    ASSERT_TRUE(page.error.isEmpty()) << page.error.toStdString();
    // Must come before the loop, which indexes page.discs by the length of the expected list.
    ASSERT_EQ(page.discs.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const MeasuredDisc& got = page.discs[i];
        EXPECT_NEAR(got.x, expected[i].x, tolerance) << "disc " << i;
        EXPECT_NEAR(got.y, expected[i].y, tolerance) << "disc " << i;
        // Width and height are measured apart, so a disc stretched in one direction fails even
        // when the other direction is right.
        EXPECT_NEAR(got.halfWidth, expected[i].radius, tolerance) << "disc " << i;
        EXPECT_NEAR(got.halfHeight, expected[i].radius, tolerance) << "disc " << i;
        EXPECT_TRUE(got.black) << "disc " << i;
    }
}

// The design is held as a function, so the state is built inside the running test and not while
// the cases are being registered.
struct DesignCase {
    const char* name;
    std::function<std::unique_ptr<DesignState>()> design;
    size_t holes;
    double radius;
};

// gtest finds this overload by argument type and shows the case's name in its messages instead of
// the raw bytes of the struct.
void PrintTo(const DesignCase& c, std::ostream* out) { *out << c.name; }

class PrintedDesign : public ::testing::TestWithParam<DesignCase> {};

TEST_P(PrintedDesign, OneLetterPageWithEveryDiscWhereTheTablePutsIt) {
    const QTemporaryDir dir;
    const auto state = GetParam().design();
    const auto discs = templateDiscs(*state);
    // The expected count is a literal from the case, so a layout that loses or doubles holes fails
    // here before anything is printed.
    ASSERT_EQ(discs.size(), GetParam().holes);

    const PrinterChoice choice = pdfChoice(dir.filePath("template.pdf"));
    print(discs, choice);
    END_TEST_IF_PDFS_HANDED_OVER(choice.pdfPath);

    const PdfReading page = readPdf(choice.pdfPath);
    EXPECT_EQ(page.pages, 1);
    // PDF sizes are in points, 72 to the inch: 8.5 x 72 = 612 and 11 x 72 = 792.
    EXPECT_NEAR(page.pageSizePoints.width(), 612, 0.5);
    EXPECT_NEAR(page.pageSizePoints.height(), 792, 0.5);
    expectDiscsAt(page, discs);
    // expectDiscsAt compares with the radius templateDiscs worked out. This loop compares with the
    // literal radius of the case, so a wrong radius in that list shows too. For the empty table it
    // runs zero times.
    for (const MeasuredDisc& disc : page.discs) {
        EXPECT_NEAR(disc.halfWidth, GetParam().radius, tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Designs, PrintedDesign,
    ::testing::Values(
        DesignCase{"Run1Defaults", [] { return defaultsAfter(LayoutMode::Run1); }, 276, 0.02},
        DesignCase{"Run5Defaults", [] { return defaultsAfter(LayoutMode::Run5); }, 361, 0.02},
        DesignCase{"EmptyTable", [] { return defaultsWithoutRun(); }, 0, 0.02},
        DesignCase{"Run1HoleSize0_1",
                   [] {
                       auto state = defaultsAfter(LayoutMode::Run1);
                       // The hole size is changed after the run, so the positions and the count of
                       // 276 stay those of Run1Defaults and the radius alone differs. Text and
                       // value are set together so that they agree.
                       state->siz = HoleSize{"0.1", 0.1};
                       return state;
                   },
                   276, 0.1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrintedTemplate, HolesAboveTheCentreComeOutBelowItOnThePage) {
    // The page is the window's picture mirrored top to bottom; the centre
    // hole of Run1 lies 4 inches from the left and 5.5 from the top.
    auto state = defaultsWithoutRun();
    // The count tells templateDiscs how many slots to take; the three filled by hand below are the
    // whole table.
    state->nholes = 3;
    state->xpos[0] = 6.6666;
    state->ypos[0] = 0;
    state->xpos[1] = -3.3333;
    state->ypos[1] = 5.7735;
    state->xpos[2] = 0;
    state->ypos[2] = 0;
    const QTemporaryDir dir;

    const PrinterChoice choice = pdfChoice(dir.filePath("t.pdf"));
    print(templateDiscs(*state), choice);
    END_TEST_IF_PDFS_HANDED_OVER(choice.pdfPath);

    const PdfReading page = readPdf(choice.pdfPath);
    ASSERT_TRUE(page.error.isEmpty()) << page.error.toStdString();
    ASSERT_EQ(page.discs.size(), 3u);
    // One table unit comes out as 0.225 inch around the centre at (4, 5.5). For the second hole x
    // = 4 - 3.3333 x 0.225 = 3.25 and y = 5.5 + 5.7735 x 0.225 = 6.799. A positive ypos adds to y,
    // which is counted down from the top, while x keeps its sign.
    const double expected[][2] = {{5.5, 5.5}, {3.25, 6.799}, {4, 5.5}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(page.discs[i].x, expected[i][0], tolerance) << i;
        EXPECT_NEAR(page.discs[i].y, expected[i][1], tolerance) << i;
        EXPECT_NEAR(page.discs[i].halfWidth, 0.02, tolerance) << i;
    }
}

// The same disc list is expected on each paper, so printPage must neither move nor scale the
// template to suit the sheet.
TEST(PrintedTemplate, TheChosenPaperAndOrientationMakeThePage) {
    const QTemporaryDir dir;
    const auto state = defaultsAfter(LayoutMode::Run1);
    const auto discs = templateDiscs(*state);
    struct Case {
        QPageSize::PageSizeId paper;
        QPageLayout::Orientation orientation;
        double width, height;
    };
    // Sizes in points as the page is seen, so landscape swaps them: upright Legal is 612 by 1008
    // and is listed as 1008 by 612.
    const Case cases[] = {
        {QPageSize::A4, QPageLayout::Portrait, 595, 842},
        {QPageSize::A4, QPageLayout::Landscape, 842, 595},
        {QPageSize::Legal, QPageLayout::Landscape, 1008, 612},
    };
    // The path depends on n alone, so printing, handing over and reading back all name the same
    // file for a case, such as p0.pdf for the first.
    const auto choiceOf = [&](int n) {
        return pdfChoice(dir.filePath(QStringLiteral("p%1.pdf").arg(n)), cases[n].paper,
                         cases[n].orientation);
    };
    // All three files are printed before the macro below, which takes their paths in one call.
    for (int n = 0; n < 3; ++n)
        print(discs, choiceOf(n));
    END_TEST_IF_PDFS_HANDED_OVER(choiceOf(0).pdfPath, choiceOf(1).pdfPath, choiceOf(2).pdfPath);

    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        const Case& c = cases[n];
        const PdfReading page = readPdf(choiceOf(n).pdfPath);
        EXPECT_EQ(page.pages, 1);
        EXPECT_NEAR(page.pageSizePoints.width(), c.width, 0.5);
        EXPECT_NEAR(page.pageSizePoints.height(), c.height, 0.5);
        expectDiscsAt(page, discs);
    }
}

TEST(PrintedTemplate, APdfFileIsReplacedWhole) {
    const QTemporaryDir dir;
    const QString path = dir.filePath("template.pdf");
    {
        // The inner block closes the file, and so flushes it, before the printer has to replace
        // it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Long filler: a shorter PDF written over the start of the old file without cutting it off
        // would leave a run of x behind its end.
        old.write(QByteArray(100000, 'x'));
    }
    const auto state = defaultsAfter(LayoutMode::Run5);
    print(templateDiscs(*state), pdfChoice(path));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_FALSE(written.readAll().contains("xxxx"));
    // Nothing is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"template.pdf"});
    // The checks on raw bytes and on the folder stand above this line, since they need no PDF
    // reading. Those that go through readPdf follow it.
    END_TEST_IF_PDFS_HANDED_OVER(path);

    const PdfReading page = readPdf(path);
    EXPECT_EQ(page.pages, 1);
    EXPECT_EQ(page.discs.size(), 361u);
}

TEST(PrintedTemplate, AFullTableIsOneSmallPdfPage) {
    // Run1 with 50 tiers fills all 5001 slots of the table.
    auto state = defaultsWithoutRun();
    state->tiers = 50;
    NullLayoutSink sink;
    // TableFull is the outcome wanted here: the run stops for lack of slots, and the holes it has
    // placed by then are still a template to print.
    ASSERT_EQ(runLayout(LayoutMode::Run1, *state, sink), RunOutcome::TableFull);
    const auto discs = templateDiscs(*state);
    ASSERT_EQ(discs.size(), 5001u);
    const QTemporaryDir dir;
    const QString path = dir.filePath("full.pdf");

    print(discs, pdfChoice(path));
    // With 5001 discs, a limit of 1000000 bytes leaves just under 200 bytes for each.
    EXPECT_LT(QFileInfo(path).size(), 1000000);
    END_TEST_IF_PDFS_HANDED_OVER(path);

    const PdfReading page = readPdf(path);
    EXPECT_EQ(page.pages, 1);
    expectDiscsAt(page, discs);
}

// ---- larger than the paper -------------------------------------------------

// The design of a run at another radius and hole size.
std::unique_ptr<DesignState> designAt(LayoutMode mode, double rad, double holeSize = 0.02,
                                      double tiers = 10) {
    // Starts from a state without holes, sets the inputs, then runs the layout, which reads them;
    // a value set after runLayout would not move the holes. The radius may be negative, as in the
    // lattice cases below.
    auto state = defaultsWithoutRun();
    state->rad = rad;
    state->tiers = tiers;
    // std::to_string writes six decimals, so 0.02 gets the text "0.020000" beside its value.
    state->siz = HoleSize{std::to_string(holeSize), holeSize};
    NullLayoutSink sink;
    // The outcome is not checked, because the 50 tier case is expected to end with a full table.
    // The page counts and disc checks in the tests judge the result.
    runLayout(mode, *state, sink);
    return state;
}

// The plan for the paper the printer reports for the choice.
TemplatePlan planFor(const std::vector<TemplateDisc>& discs, const PrinterChoice& choice) {
    // This printer serves the question about the paper and nothing else. The test prints with
    // another one, which must be given the same choice, or the plan and the pages would be for
    // different areas.
    TemplatePrinter printer;
    printer.setChoice(choice);
    const auto paper = printer.paper();
    EXPECT_TRUE(paper);
    // A function that returns a value cannot use ASSERT, so a missing paper is recorded above and
    // an empty plan goes back, for the caller's own checks on the plan to reject.
    return paper ? planTemplate(discs, paper->area) : TemplatePlan{};
}

struct SheetsCase {
    const char* name;
    std::function<std::unique_ptr<DesignState>()> design;
    QPageSize::PageSizeId paper;
    QPageLayout::Orientation orientation;
    size_t pages;
};

void PrintTo(const SheetsCase& c, std::ostream* out) { *out << c.name; }

// The fixture has no state of its own; it gives these cases a suite separate from PrintedDesign,
// with its own parameter type.
class PrintedSheets : public ::testing::TestWithParam<SheetsCase> {};

TEST_P(PrintedSheets, OneDocumentWhosePagesHoldTheirSheetsAndSayWhereTheyGo) {
    const SheetsCase& c = GetParam();
    const QTemporaryDir dir;
    const PrinterChoice choice = pdfChoice(dir.filePath("sheets.pdf"), c.paper, c.orientation);
    // The design is destroyed at the end of this statement. That is fine because discs is a vector
    // of its own.
    const auto discs = templateDiscs(*c.design());
    const TemplatePlan plan = planFor(discs, choice);
    ASSERT_EQ(plan.fit, TemplateFit::Tiled);
    // The loop below runs over plan.pages, so a plan with too few sheets has to fail here and not
    // pass with fewer checks.
    ASSERT_EQ(plan.pages.size(), c.pages);

    TemplatePrinter printer;
    printer.setChoice(choice);
    ASSERT_EQ(printer.printPages(plan.pages), PrintOutcome::Printed);
    END_TEST_IF_PDFS_HANDED_OVER(choice.pdfPath);

    // QPageSize gives the upright size whatever the orientation, so width and height are swapped
    // by hand for a sideways sheet.
    const QSizeF sheet = QPageSize(c.paper).size(QPageSize::Point);
    const bool sideways = c.orientation == QPageLayout::Landscape;
    // Counts, for each hole of the template, the sheets it was found on; filled page by page and
    // judged after the loop.
    std::vector<int> sheetsOfDisc(discs.size(), 0);
    for (size_t i = 0; i < plan.pages.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "page " << i + 1);
        const TemplatePage& expected = plan.pages[i];
        // readPdf counts pages from 1, the plan's list from 0.
        const PdfReading page = readPdf(choice.pdfPath, int(i + 1));
        ASSERT_TRUE(page.error.isEmpty()) << page.error.toStdString();
        EXPECT_EQ(page.pages, int(plan.pages.size()));
        EXPECT_NEAR(page.pageSizePoints.width(), sideways ? sheet.height() : sheet.width(), 0.5);
        EXPECT_NEAR(page.pageSizePoints.height(), sideways ? sheet.width() : sheet.height(), 0.5);
        // Nothing but the discs is filled.
        expectDiscsAt(page, expected.discs);
        // Every text whole, each word inside its text's area and over no disc.
        const QString where = QStringLiteral("Page %1 of %2: row %3, column %4.")
                                  .arg(i + 1)
                                  .arg(plan.pages.size())
                                  .arg(expected.row)
                                  .arg(expected.column);
        EXPECT_TRUE(page.text.contains(where)) << page.text.toStdString();
        for (const PageText& text : expected.texts) {
            // Line breaks and runs of spaces in the planned text become single spaces, so that
            // wrapping does not spoil the search.
            const QString words = QString::fromStdString(text.text).simplified();
            EXPECT_TRUE(page.text.contains(words)) << page.text.toStdString();
        }
        // Without this, a page with no readable words would pass the loop below unexamined.
        ASSERT_FALSE(page.words.empty());
        for (const MeasuredWord& word : page.words) {
            // A word has to lie wholly inside one text's area. Lying partly in one and partly in
            // its neighbour is not enough.
            const bool inArea = std::any_of(
                expected.texts.begin(), expected.texts.end(), [&](const PageText& text) {
                    return word.left >= text.area.left - tolerance &&
                           word.right <= text.area.right() + tolerance &&
                           word.top >= text.area.top - tolerance &&
                           word.bottom <= text.area.bottom() + tolerance;
                });
            EXPECT_TRUE(inArea) << "the word " << word.text.toStdString() << " at (" << word.left
                                << ", " << word.top << ")";
            // Two rectangles overlap when each starts before the other ends, in both directions.
            // The disc counts as its bounding box, so a word in an empty corner of that box fails
            // too, while one that just touches the edge passes.
            for (const MeasuredDisc& d : page.discs) {
                EXPECT_FALSE(word.left < d.x + d.halfWidth && d.x - d.halfWidth < word.right &&
                             word.top < d.y + d.halfHeight && d.y - d.halfHeight < word.bottom)
                    << "the word " << word.text.toStdString() << " covers a disc";
            }
        }
        // Every mark and the test square is an outline, where the plan has it.
        const size_t lines = expected.alignmentMarks.size() + expected.centreCross.size();
        // Must hold before strokes.back() is used below: with a test square planned, the expected
        // count is at least 1.
        ASSERT_EQ(page.strokes.size(), lines + (expected.testSquare ? 1 : 0));
        if (expected.testSquare) {
            // The test square is looked for as the last outline, so it must be drawn after the
            // marks and the cross.
            const MeasuredStroke& square = page.strokes.back();
            // The side is checked against one inch itself and not against the plan, since the
            // printed square is there to be measured.
            EXPECT_NEAR(square.right - square.left, 1.0, tolerance);
            EXPECT_NEAR(square.bottom - square.top, 1.0, tolerance);
            EXPECT_NEAR(square.left, expected.testSquare->left, tolerance);
            EXPECT_NEAR(square.top, expected.testSquare->top, tolerance);
            EXPECT_TRUE(page.text.contains(QStringLiteral("Test square")));
        }
        // Back on the single page, each disc is one of the template's.
        for (const MeasuredDisc& d : page.discs) {
            // The page's origin is where its corner lies on the undivided template. A disc 1 inch
            // from the left on a page with origin 7 belongs to the hole at 8.
            const double x = d.x + expected.origin.x, y = d.y + expected.origin.y;
            bool found = false;
            // The search stops at the first match, so of two holes in the same place the second
            // would stay at 0 and fail the last check. Designs used here need distinct holes.
            for (size_t k = 0; k < discs.size() && !found; ++k) {
                if (std::abs(discs[k].x - x) < tolerance && std::abs(discs[k].y - y) < tolerance) {
                    ++sheetsOfDisc[k];
                    found = true;
                }
            }
            EXPECT_TRUE(found) << "a disc at (" << d.x << ", " << d.y << ") in";
        }
    }
    // At least one sheet, not exactly one: the same disc may be printed on two sheets where they
    // meet.
    for (size_t k = 0; k < discs.size(); ++k)
        EXPECT_GE(sheetsOfDisc[k], 1) << "disc " << k << " is on no page";
}

// The page count belongs to the paper as much as to the design. At radius 6 the ring is about
// 12.04 inches across, more than Letter's 8.5 and 11, so it takes two columns and two rows, 4
// pages.
INSTANTIATE_TEST_SUITE_P(
    Designs, PrintedSheets,
    ::testing::Values(SheetsCase{"Radius6Run1OnLetter",
                                 [] { return designAt(LayoutMode::Run1, 6); }, QPageSize::Letter,
                                 QPageLayout::Portrait, 4},
                      SheetsCase{"MirroredLatticeOnA4Landscape",
                                 [] { return designAt(LayoutMode::Run5, -4.5, 0.1); },
                                 QPageSize::A4, QPageLayout::Landscape, 2},
                      // A7, narrower than a line of the sheet's text.
                      SheetsCase{"MirroredLatticeOnA7",
                                 [] { return designAt(LayoutMode::Run5, -4.5, 0.1); },
                                 QPageSize::A7, QPageLayout::Portrait, 12},
                      SheetsCase{"FullTableRadius20OnLetter",
                                 [] { return designAt(LayoutMode::Run1, 20, 0.02, 50); },
                                 QPageSize::Letter, QPageLayout::Portrait, 20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrintedTemplate, ASmallEnoughTemplateIsCentredOnItsOnePage) {
    // 8.52 in down from the top of an 8.27 in high sheet, 6.04 in across.
    const QTemporaryDir dir;
    const PrinterChoice choice =
        pdfChoice(dir.filePath("centred.pdf"), QPageSize::A4, QPageLayout::Landscape);
    const auto discs = templateDiscs(*designAt(LayoutMode::Run1, 3));
    const TemplatePlan plan = planFor(discs, choice);
    // Left where it is, the template would run off the sheet, since 8.52 is more than 8.27. It is
    // small enough to fit once moved, so the plan must shift it and not split it.
    ASSERT_EQ(plan.fit, TemplateFit::Centred);

    TemplatePrinter printer;
    printer.setChoice(choice);
    ASSERT_EQ(printer.printPages(plan.pages), PrintOutcome::Printed);
    END_TEST_IF_PDFS_HANDED_OVER(choice.pdfPath);

    const PdfReading page = readPdf(choice.pdfPath);
    EXPECT_EQ(page.pages, 1);
    // The centre hole is looked at below: without the discs there is none.
    ASSERT_NO_FATAL_FAILURE(expectDiscsAt(page, plan.pages[0].discs));
    // A single sheet needs no help with joining, so marks, cross, test square and page text must
    // all be absent.
    EXPECT_TRUE(page.strokes.empty());
    EXPECT_TRUE(page.text.trimmed().isEmpty());
    // The centre hole, last, in the middle of the sheet.
    const QSizeF sheet = QPageSize(QPageSize::A4).size(QPageSize::Point) / 72;
    // The sheet size is upright, 8.264 by 11.694 inches, and the page lies sideways, so the middle
    // is at x = 11.694 / 2 = 5.847 and y = 8.264 / 2 = 4.132.
    EXPECT_NEAR(page.discs.back().x, sheet.height() / 2, tolerance);
    EXPECT_NEAR(page.discs.back().y, sheet.width() / 2, 0.005);
}

TEST(PrintedTemplate, ThePaperIsTheChoicesPrintableArea) {
    TemplatePrinter printer;
    // The path is never written to: paper() is asked about the choice and nothing is printed.
    printer.setChoice(pdfChoice("/tmp/somewhere/t.pdf", QPageSize::A4, QPageLayout::Landscape));
    const auto paper = printer.paper();
    ASSERT_TRUE(paper);
    EXPECT_EQ(paper->name, QPageSize(QPageSize::A4).name());
    EXPECT_EQ(paper->orientation, QPageLayout::Landscape);
    // A PDF file prints to the edge of the sheet.
    EXPECT_NEAR(paper->area.width, 842 / 72.0, 1e-9);
    EXPECT_NEAR(paper->area.height, 595 / 72.0, 1e-9);
}

// ---- failures --------------------------------------------------------------

TEST(PrintFailure, WithoutAnyPrinterNothingPrints) {
    // The test run sees no spooler at all: Qt would fall back to a PDF with
    // no file name.
    TemplatePrinter printer;
    // The choice a TemplatePrinter starts with when setChoice has not been called: a real printer,
    // but with no name.
    EXPECT_EQ(printer.choice().destination, PrinterChoice::Destination::Printer);
    EXPECT_TRUE(printer.choice().printerName.isEmpty());
    const auto state = defaultsAfter(LayoutMode::Run1);
    EXPECT_EQ(printer.printPage(templateDiscs(*state)), PrintOutcome::NoPrinter);
    // print answers with a bool, so here it is false both for planned pages and for an empty list.
    EXPECT_FALSE(printer.print(planTemplate(templateDiscs(*state), {8, 10}).pages));
    EXPECT_FALSE(printer.print({}));
    EXPECT_FALSE(printer.paper());
}

TEST(PrintFailure, APrinterThatIsGoneDoesNotPrint) {
    TemplatePrinter printer;
    PrinterChoice gone;
    gone.printerName = QStringLiteral("holelayout-no-such-queue");
    gone.pageSize = QPageSize(QPageSize::Letter);
    printer.setChoice(gone);
    // One disc in the middle of a Letter sheet: the list is not empty, so the missing queue is
    // what stops the job.
    EXPECT_EQ(printer.printPage({{4, 5.5, 0.02f}}), PrintOutcome::NoPrinter);
}

TEST(PrintFailure, TheSpoolerKnowsNoQueueThatIsNotThere) {
    // Asked directly, as the printer does just before a job: the test run's
    // spooler is gone (CUPS) or has no such queue (Windows).
    EXPECT_EQ(queueState(QStringLiteral("holelayout-no-such-queue")), QueueState::Missing);
    // An empty name is answered like an unknown one and does not stand for some default queue.
    EXPECT_EQ(queueState(QString()), QueueState::Missing);
}

TEST(PrintFailure, APdfFileThatCannotBeWrittenLeavesNothingBehind) {
    const QTemporaryDir dir;
    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    // A file inside the folder makes it visible afterwards if printing to the folder's own path
    // had replaced or emptied it.
    QFile inside(folder + "/keep.txt");
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.close();

    const QString cases[] = {
        dir.filePath("missing/template.pdf"),  // a folder that does not exist
        folder,                                // a folder, not a file
        QString(),                             // no path at all
    };
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        TemplatePrinter printer;
        printer.setChoice(pdfChoice(path));
        // The destination is a PDF file in all three cases, the empty path included, so the
        // outcome is about the file and not NoPrinter.
        EXPECT_EQ(printer.printPage({{4, 5.5, 0.02f}}), PrintOutcome::FileNotWritten);
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Hidden entries are listed as well, so neither a temporary file nor a newly made "missing"
    // folder can go unnoticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"folder"});
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"keep.txt"});
}

// ---- the choice applied to a printer -------------------------------------

TEST(PrinterChoiceApplied, APdfFileOnThePaperAndInTheOrientationChosen) {
    QPrinter printer(QPrinter::HighResolution);
    ASSERT_TRUE(applyPrinterChoice(
        pdfChoice("/tmp/somewhere/t.pdf", QPageSize::Legal, QPageLayout::Landscape), printer));
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), "/tmp/somewhere/t.pdf");
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::Legal);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    // HighResolution means 1200 dots per inch for a PDF. One dot is then 0.00083 inch, just under
    // the tolerance of 0.001 that the discs are held to.
    EXPECT_EQ(printer.resolution(), 1200);
    // A PDF file has no unprintable margins.
    EXPECT_EQ(printableOrigin(printer), QPointF(0, 0));
}

TEST(PrinterChoiceApplied, APrinterThatIsNotThereIsRefused) {
    QPrinter printer(QPrinter::HighResolution);
    PrinterChoice choice;
    choice.printerName = QStringLiteral("holelayout-no-such-queue");
    EXPECT_FALSE(applyPrinterChoice(choice, printer));
    // The same choice is used again without a name; a missing name, an unknown queue and an empty
    // PDF path must all be refused.
    choice.printerName.clear();
    EXPECT_FALSE(applyPrinterChoice(choice, printer));
    EXPECT_FALSE(applyPrinterChoice(pdfChoice(QString()), printer));
}

TEST(PrinterMargins, TurnWithTheSheet) {
    // Four different values, so any two sides mixed up show. Sideways, left takes the bottom's 40,
    // top the left's 18, right the top's 36 and bottom the right's 20.
    const QMarginsF upright(18, 36, 20, 40);  // left, top, right, bottom
    EXPECT_EQ(marginsInOrientation(upright, QPageLayout::Portrait), upright);
    // Turned a quarter counter-clockwise: the page's left edge lies on the
    // sheet's bottom edge, its top edge on the sheet's left edge.
    EXPECT_EQ(marginsInOrientation(upright, QPageLayout::Landscape), QMarginsF(40, 18, 36, 20));
}

}  // namespace
}  // namespace holelayout::testing
