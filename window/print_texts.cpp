/*
 * Words the messages Form1::mnudump shows when a template does not go straight onto one page: a
 * question with its button caption, or a reason for refusing. The figures come ready from the plan
 * and the paper; the code here only formats them and decides which sentences apply. Small helpers
 * turn sizes and page counts into locale text, so a figure reads alike in every message. The
 * refusals state that nothing was printed, which holds only if the caller returns without
 * printing.
 */
#include "window/print_texts.h"

#include <cmath>

namespace holelayout {

namespace {

// Inches to the hundredth, without trailing zeros: 8, 12.04.
QString inchesShown(double inches, const QLocale& locale) {
    // From here on hundredths of an inch mean nothing to a reader, and three significant digits
    // keep the message short.
    if (std::abs(inches) >= 1e9) return locale.toString(inches, 'g', 3);
    // Rounding comes first, then the shortest form drops the zeros: 12.0384 becomes 1204 / 100 and
    // shows 12.04, while 8.004 shows 8.
    return locale.toString(std::round(inches * 100) / 100, 'f', QLocale::FloatingPointShortest);
}

QString pagesShown(double pages, const QLocale& locale) {
    // Below the limit a double still holds whole numbers exactly, so every digit is shown; larger
    // counts shrink to three significant digits.
    return pages < 1e15 ? locale.toString(pages, 'f', 0) : locale.toString(pages, 'g', 3);
}

QString sizeShown(double width, double height, const QLocale& locale) {
    return inchesShown(width, locale) + QStringLiteral(" × ") + inchesShown(height, locale) +
           QStringLiteral(" in");
}

// "Letter paper in portrait (printable area 8 × 10 in)"
QString paperShown(const PrintablePaper& paper, const QLocale& locale) {
    const QString orientation = paper.orientation == QPageLayout::Landscape
                                    ? QStringLiteral("landscape")
                                    : QStringLiteral("portrait");
    return QStringLiteral("%1 paper in %2 (printable area %3)")
        .arg(paper.name, orientation, sizeShown(paper.area.width, paper.area.height, locale));
}

}  // namespace

QString tiledPrintQuestion(const TemplatePlan& plan, const PrintablePaper& paper,
                           const QLocale& locale) {
    // All six values are filled in by one arg call, so a percent sign in a paper's name is not
    // taken for a marker.
    QString text =
        QStringLiteral(
            "The template is %1, larger than %2.\n\n"
            "It prints on %3 pages, %4 across and %5 down, that overlap by %6 in. Each page "
            "says where it goes.")
            .arg(sizeShown(plan.width, plan.height, locale), paperShown(paper, locale),
                 pagesShown(plan.pagesNeeded, locale), locale.toString(plan.columns),
                 locale.toString(plan.rows), inchesShown(plan.overlap, locale));
    // Page 1 has the test square, unless it is full of discs on paper too
    // low to keep it under the discs.
    for (size_t i = 0; i < plan.pages.size(); ++i) {
        // Only the first page with a square is named, counted from 1: index 0 is page 1. If no
        // page has one, the sentence is left out.
        if (!plan.pages[i].testSquare) continue;
        text += QStringLiteral(
                    " Page %1 has a 1 in test square: measure it to check that the printer did "
                    "not scale the pages.")
                    .arg(locale.toString(qulonglong(i + 1)));
        break;
    }
    // A file's pages are printed elsewhere: shrunk to fit the paper, the
    // holes would no longer be where they are drilled.
    if (paper.pdfFile) {
        text += QStringLiteral(
            "\n\nThe pages go to a PDF file, with margins that printers print inside. Print "
            "the file at 100% (\"actual size\"), not \"fit to page\", or the template is "
            "no longer full scale.");
    }
    return text;
}

QString tiledPrintCaption(const TemplatePlan& plan, const QLocale& locale) {
    // Uses the same formatting as the question, so button and text show the same number.
    return QStringLiteral("Print %1 Pages").arg(pagesShown(plan.pagesNeeded, locale));
}

QString tooManyPagesText(const TemplatePlan& plan, const PrintablePaper& paper,
                         const QLocale& locale) {
    return QStringLiteral(
               "The template is %1 and would need %2 pages of %3; at most %4 pages are "
               "printed.\nNothing was printed.")
        .arg(sizeShown(plan.width, plan.height, locale), pagesShown(plan.pagesNeeded, locale),
             paperShown(paper, locale), locale.toString(maxTemplatePages));
}

QString paperTooSmallText(const PrintablePaper& paper, const QLocale& locale) {
    return QStringLiteral(
               "The template does not fit on one page of %1, and that paper is too small to "
               "print it on several.\nChoose larger paper in Printer Setup. Nothing was printed.")
        .arg(paperShown(paper, locale));
}

QString beyondAnyPageText(const QString& radiusShown) {
    // The radius arrives as finished text, which is why this function alone takes no locale.
    return QStringLiteral(
               "With the radius %1 the holes of the template lie beyond any page.\n"
               "Nothing was printed.")
        .arg(radiusShown);
}

}  // namespace holelayout
