// "Print" and "Printer Setup" from the submenu: how the window puts the
// template onto the paper the printer reports, what it asks before several
// pages, and what it says when it prints nothing.
#include <gtest/gtest.h>

#include "output/template_geometry.h"
#include "output/template_plan.h"
#include "tests/support/default_locale.h"
#include "tests/support/form_harness.h"
#include "window/print_texts.h"

namespace holelayout::testing {
namespace {

// Drives the form through its menu actions against a fake platform that records printed documents,
// questions, messages and setup calls, and that answers from values the test queues. A print takes
// the holes of the last run, reads the paper, plans the pages, asks first if there are several,
// and then either hands over one document or shows one message. Tests that compare texts or the
// design take the copy after the run and the entries but before the print, so a difference can
// come only from printing. The PrintTexts tests skip the window and build plans by hand.
const QString printerError = QStringLiteral("Printer Error, Check Printer");

// Compares in order and without tolerance, so the plan must keep the order of the holes and not
// recompute their positions. The size check returns from this helper only; the calling test goes
// on, which is why callers that index into the discs assert the size themselves.
void expectSameDiscs(const std::vector<TemplateDisc>& actual,
                     const std::vector<TemplateDisc>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].x, expected[i].x) << i;
        EXPECT_EQ(actual[i].y, expected[i].y) << i;
        EXPECT_EQ(actual[i].radius, expected[i].radius) << i;
    }
}

TEST(Print, HandsTheTemplateOfTheLastRunToThePrinter) {
    FormHarness h;
    h.click("mnurun1");
    // The leading space is deliberate: the entry still has to be read as 0.05, which the radius of
    // the first disc confirms further down.
    h.enter("mnusiz", " 0.05");
    h.enter("mnurad", "2");
    const WindowTexts before = h.texts();

    h.click("mnudump");

    // It fits where the single page puts it: one page, nothing asked.
    ASSERT_EQ(h.platform.printedDocuments.size(), 1u);
    ASSERT_EQ(h.platform.printedDocuments[0].size(), 1u);
    const TemplatePage& page = h.platform.printedDocuments[0][0];
    // A template that fits is passed on unshifted, so the page must equal the discs computed
    // straight from the design.
    expectSameDiscs(page.discs, templateDiscs(h.design()));
    ASSERT_EQ(page.discs.size(), 276u);
    EXPECT_EQ(page.discs[0].radius, 0.05f);
    // The centre hole, last in the table, lies at the page's centre.
    EXPECT_EQ(page.discs.back().x, 4.0f);
    EXPECT_EQ(page.discs.back().y, 5.5f);
    EXPECT_TRUE(page.texts.empty());
    EXPECT_TRUE(h.platform.printQuestions.empty());
    EXPECT_TRUE(h.platform.messages.empty());
    EXPECT_EQ(h.texts(), before);
}

// With no run there are no holes, yet the plan still has one page. Printing it is neither refused
// nor reported as an error.
TEST(Print, BeforeAnyRunPrintsAnEmptyPage) {
    FormHarness h;
    h.click("mnudump");
    ASSERT_EQ(h.platform.printedDocuments.size(), 1u);
    ASSERT_EQ(h.platform.printedDocuments[0].size(), 1u);
    EXPECT_TRUE(h.platform.printedDocuments[0][0].discs.empty());
}

TEST(Print, AFailedPrintSaysSoAndChangesNothing) {
    FormHarness h;
    h.click("mnurun5");
    const WindowTexts before = h.texts();
    const DesignState design = h.design();
    // The answers are used up one per print: the first click fails, the second succeeds.
    h.platform.printAnswers = {false, true};

    h.click("mnudump");
    ASSERT_EQ(h.platform.messages.size(), 1u);
    EXPECT_EQ(h.platform.messages[0].text, printerError);
    // The message box has an empty title, and the whole wording is in the text.
    EXPECT_EQ(h.platform.messages[0].title, "");
    EXPECT_EQ(h.texts(), before);
    EXPECT_TRUE(sameDesign(h.design(), design));

    h.click("mnudump");  // the printer is back
    // The platform records a document when it is handed over, before the outcome is known, so the
    // failed attempt counts as well. The message count stays at 1 because the second print adds
    // none.
    EXPECT_EQ(h.platform.printedDocuments.size(), 2u);
    EXPECT_EQ(h.platform.messages.size(), 1u);
}

TEST(Print, WithoutAPrinterSaysSoAndPrintsNothing) {
    FormHarness h;
    h.click("mnurun1");
    // An empty paper means that no printer is there to report one. The run before it makes sure
    // that a template exists, so the missing paper is the only reason for the message.
    h.platform.paper.reset();
    h.click("mnudump");
    EXPECT_EQ(h.platform.messageTexts(), QStringList{printerError});
    EXPECT_TRUE(h.platform.printedDocuments.empty());
    EXPECT_TRUE(h.platform.printQuestions.empty());
}

TEST(Print, ATemplateLargerThanThePaperIsPrintedOnSeveralPagesOnlyWhenTheUserSaysSo) {
    FormHarness h;
    h.click("mnurun1");
    // Radius 6 makes the template 12.04 in wide, more than the 8 in of the default paper, so a
    // single page cannot hold it.
    h.enter("mnurad", "6");
    const WindowTexts before = h.texts();
    const DesignState design = h.design();

    // One answer per question: cancel first, then agree. Cancelling is not an error, so it leaves
    // neither a document nor a message, and the next click has to ask again.
    h.platform.printQuestionAnswers = {false, true};
    h.click("mnudump");  // Cancel
    ASSERT_EQ(h.platform.printQuestions.size(), 1u);
    EXPECT_TRUE(h.platform.printedDocuments.empty());
    EXPECT_TRUE(h.platform.messages.empty());

    h.click("mnudump");  // Print
    ASSERT_EQ(h.platform.printQuestions.size(), 2u);
    const auto& question = h.platform.printQuestions[1];
    EXPECT_EQ(question.printCaption, "Print 4 Pages");
    // Two pages across that share 0.5 in cover 8 + 8 - 0.5 = 15.5 in, and two down cover 19.5 in,
    // enough for 12.04 × 12.02 in. Sizes are rounded to two decimals and drop trailing zeros, as
    // in "8 × 10".
    EXPECT_EQ(question.text,
              "The template is 12.04 × 12.02 in, larger than Letter paper in portrait "
              "(printable area 8 × 10 in).\n\nIt prints on 4 pages, 2 across and 2 down, that "
              "overlap by 0.5 in. Each page says where it goes. Page 1 has a 1 in test square: "
              "measure it to check that the printer did not scale the pages.");
    ASSERT_EQ(h.platform.printedDocuments.size(), 1u);
    // The expected pages come from the planner itself, so this checks that the window passes the
    // right discs and the printable size, not how the planner divides them.
    const auto expected = planTemplate(templateDiscs(h.design()), {8, 10});
    ASSERT_EQ(h.platform.printedDocuments[0].size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        expectSameDiscs(h.platform.printedDocuments[0][i].discs, expected.pages[i].discs);
    }
    EXPECT_TRUE(h.platform.messages.empty());
    EXPECT_EQ(h.texts(), before);
    EXPECT_TRUE(sameDesign(h.design(), design));
}

TEST(Print, BeforeSeveralPagesOfAPdfFileSaysToPrintTheFileAtActualSize) {
    FormHarness h;
    h.click("mnurun1");
    h.enter("mnurad", "6");
    // A PDF file on letter paper, a quarter inch free on every side.
    h.platform.paper =
        PrintablePaper{QStringLiteral("Letter"), QPageLayout::Portrait, {8, 10.5}, true};
    // The file is written only after a yes, just as on a printer; the PDF flag adds to the
    // question and does not replace it.
    h.platform.printQuestionAnswers = {true};

    h.click("mnudump");

    ASSERT_EQ(h.platform.printQuestions.size(), 1u);
    EXPECT_EQ(h.platform.printQuestions[0].printCaption, "Print 4 Pages");
    EXPECT_EQ(h.platform.printQuestions[0].text,
              "The template is 12.04 × 12.02 in, larger than Letter paper in portrait "
              "(printable area 8 × 10.5 in).\n\nIt prints on 4 pages, 2 across and 2 down, "
              "that overlap by 0.5 in. Each page says where it goes. Page 1 has a 1 in test "
              "square: measure it to check that the printer did not scale the pages.\n\nThe "
              "pages go to a PDF file, with margins that printers print inside. Print the file "
              "at 100% (\"actual size\"), not \"fit to page\", or the template is no longer "
              "full scale.");
    ASSERT_EQ(h.platform.printedDocuments.size(), 1u);
    // The height is 10.5 here, not 10. Planning with the default paper would place the discs
    // differently although the page count is 4 both times.
    const auto expected = planTemplate(templateDiscs(h.design()), {8, 10.5});
    ASSERT_EQ(h.platform.printedDocuments[0].size(), expected.pages.size());
    for (size_t i = 0; i < expected.pages.size(); ++i) {
        SCOPED_TRACE(i);
        expectSameDiscs(h.platform.printedDocuments[0][i].discs, expected.pages[i].discs);
    }
    EXPECT_TRUE(h.platform.messages.empty());
}

TEST(Print, TheReportedPaperDecides) {
    // 6.04 in across but 8.52 in from the top: in landscape, centred.
    FormHarness h;
    h.click("mnurun1");
    h.enter("mnurad", "3");
    h.click("mnudump");
    EXPECT_EQ(h.platform.printedDocuments.size(), 1u);

    // At its unshifted place the template ends at 5.5 + 3.02 = 8.52 in, within the 10 in of
    // portrait but past the 8 in of landscape. It is only about 6 in high, so moving it to the
    // middle keeps it on one page.
    h.platform.paper = PrintablePaper{QStringLiteral("Letter"), QPageLayout::Landscape, {10, 8}};
    h.click("mnudump");
    ASSERT_EQ(h.platform.printedDocuments.size(), 2u);
    ASSERT_EQ(h.platform.printedDocuments[1].size(), 1u);
    const TemplatePage& page = h.platform.printedDocuments[1][0];
    ASSERT_EQ(page.discs.size(), 276u);
    EXPECT_NEAR(page.discs.back().x, 5.0, 1e-5);  // the centre hole, in the middle
    // The y tolerance is wider because the template's outline is centred, not its centre hole, and
    // the outline is slightly less high than wide (12.02 against 12.04 in at radius 6).
    EXPECT_NEAR(page.discs.back().y, 4.0, 0.02);
    EXPECT_TRUE(h.platform.printQuestions.empty());
    // Two prints, two queries: the paper is asked for anew each time, so a change made between
    // prints takes effect.
    EXPECT_EQ(h.platform.paperQueries, 2);
}

// The radius is the text as typed into the form. The message is UTF-8, since it contains "×", and
// must be decoded as such before comparing.
struct UnprintableCase {
    const char* radius;
    PrintablePaper paper;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be shown as raw bytes.
void PrintTo(const UnprintableCase& c, std::ostream* os) { *os << "radius " << c.radius; }

class UnprintableTemplate : public ::testing::TestWithParam<UnprintableCase> {};

TEST_P(UnprintableTemplate, SaysWhyAndPrintsNothing) {
    // The messages as a user in the United States reads them.
    const DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    FormHarness h;
    h.click("mnurun1");
    h.enter("mnurad", GetParam().radius);
    // Set after the run and before the print, which is when the paper is read.
    h.platform.paper = GetParam().paper;
    const WindowTexts before = h.texts();

    h.click("mnudump");

    // Comparing the whole list also proves that there was exactly one message.
    EXPECT_EQ(h.platform.messageTexts(), QStringList{QString::fromUtf8(GetParam().message)});
    EXPECT_TRUE(h.platform.printedDocuments.empty());
    EXPECT_TRUE(h.platform.printQuestions.empty());
    EXPECT_EQ(h.texts(), before);
}

// The PDF flag is left out and so stays false. The first three cases share this paper and differ
// only in radius: too many pages (594 against a limit of 100), a far larger count that needs digit
// grouping, and holes beyond any page.
const PrintablePaper letterPaper{QStringLiteral("Letter"), QPageLayout::Portrait, {8, 10}};

INSTANTIATE_TEST_SUITE_P(
    Radii, UnprintableTemplate,
    ::testing::Values(
        UnprintableCase{"100", letterPaper,
                        "The template is 200.06 × 199.66 in and would need 594 pages of Letter "
                        "paper in portrait (printable area 8 × 10 in); at most 100 pages are "
                        "printed.\nNothing was printed."},
        UnprintableCase{
            "1e6", letterPaper,
            "The template is 2,000,180.04 × 1,996,257.79 in and would need 57,867,946,635 "
            "pages of Letter paper in portrait (printable area 8 × 10 in); at most "
            "100 pages are printed.\nNothing was printed."},
        UnprintableCase{"1e300", letterPaper,
                        "With the radius 1E+300 the holes of the template lie beyond any page.\n"
                        "Nothing was printed."},
        UnprintableCase{"6",
                        {QStringLiteral("Label"), QPageLayout::Landscape, {1.5, 1}},
                        "The template does not fit on one page of Label paper in landscape "
                        "(printable area 1.5 × 1 in), and that paper is too small to print it on "
                        "several.\nChoose larger paper in Printer Setup. Nothing was printed."}),
    [](const auto& info) { return std::to_string(info.index); });

// The words stay English and only the numbers follow the locale: 1234 becomes 1.234, and 10.694 is
// rounded to 10,69. No page of this plan has a test square, so the text ends without the sentence
// about measuring it.
TEST(PrintTexts, ShowNumbersInTheUserLocale) {
    TemplatePlan plan;
    plan.width = 12.041999816894531;
    plan.height = 9.5;
    plan.pagesNeeded = 1234;
    plan.columns = 2;
    plan.rows = 617;
    plan.overlap = 0.5;
    const PrintablePaper paper{QStringLiteral("A4"), QPageLayout::Landscape, {10.694, 7.764}};
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(tiledPrintCaption(plan, german), "Print 1.234 Pages");
    EXPECT_EQ(tiledPrintQuestion(plan, paper, german),
              "The template is 12,04 × 9,5 in, larger than A4 paper in landscape (printable "
              "area 10,69 × 7,76 in).\n\nIt prints on 1.234 pages, 2 across and 617 down, "
              "that overlap by 0,5 in. Each page says where it goes.");
}

// Index 2 is announced as page 3, since pages are counted from 1 for the reader. The sizes and
// counts of this plan are not set, so only the end of the text is compared.
TEST(PrintTexts, NameThePageWithTheTestSquare) {
    TemplatePlan plan;
    plan.pages.resize(4);
    plan.pages[2].testSquare = InchRect{1, 1, 1, 1};
    const PrintablePaper paper{QStringLiteral("Letter"), QPageLayout::Portrait, {8, 10}};
    EXPECT_TRUE(tiledPrintQuestion(plan, paper, QLocale::c())
                    .endsWith(" Each page says where it goes. Page 3 has a 1 in test square: "
                              "measure it to check that the printer did not scale the pages."));
}

TEST(PrintTexts, OnlyAPdfFileGetsTheWordsOnPrintingAtActualSize) {
    TemplatePlan plan;
    plan.width = 12;
    plan.height = 20;
    plan.pagesNeeded = 6;
    plan.columns = 2;
    plan.rows = 3;
    plan.overlap = 0.5;
    PrintablePaper paper{QStringLiteral("A4"), QPageLayout::Portrait, {7.77, 11.19}};
    const QString onAPrinter = tiledPrintQuestion(plan, paper, QLocale::c());
    EXPECT_EQ(onAPrinter,
              "The template is 12 × 20 in, larger than A4 paper in portrait (printable area "
              "7.77 × 11.19 in).\n\nIt prints on 6 pages, 2 across and 3 down, that overlap by "
              "0.5 in. Each page says where it goes.");
    // The flag is the only change between the two calls, so the PDF paragraph must be appended to
    // an otherwise identical question.
    paper.pdfFile = true;
    EXPECT_EQ(tiledPrintQuestion(plan, paper, QLocale::c()),
              onAPrinter +
                  "\n\nThe pages go to a PDF file, with margins that printers print inside. "
                  "Print the file at 100% (\"actual size\"), not \"fit to page\", or the "
                  "template is no longer full scale.");
}

// Opening the setup form must not print, even though a template is ready, and must leave texts and
// design alone.
TEST(Print, PrinterSetupOnlyShowsTheSetupForm) {
    FormHarness h;
    h.click("mnurun1");
    const WindowTexts before = h.texts();
    const DesignState design = h.design();
    h.click("mnusetpr");
    EXPECT_EQ(h.platform.printerSetups, 1);
    EXPECT_TRUE(h.platform.printedDocuments.empty());
    EXPECT_TRUE(h.platform.messages.empty());
    EXPECT_EQ(h.texts(), before);
    EXPECT_TRUE(sameDesign(h.design(), design));
}

}  // namespace
}  // namespace holelayout::testing
