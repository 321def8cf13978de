#pragma once

#include <QLocale>
#include <QString>

#include "output/template_plan.h"
#include "platform/printable_paper.h"

namespace holelayout {

// What Print says about a template that does not go on one page, with the
// numbers in the user's locale.

// The question before a template is printed on several pages, and the
// caption of the button that prints them: "Print 4 Pages". For a PDF file
// it adds how the file must be printed.
QString tiledPrintQuestion(const TemplatePlan& plan, const PrintablePaper& paper,
                           const QLocale& locale = QLocale());
QString tiledPrintCaption(const TemplatePlan& plan, const QLocale& locale = QLocale());

// Why nothing was printed, for the plans that cannot be printed.
QString tooManyPagesText(const TemplatePlan& plan, const PrintablePaper& paper,
                         const QLocale& locale = QLocale());
QString paperTooSmallText(const PrintablePaper& paper, const QLocale& locale = QLocale());
QString beyondAnyPageText(const QString& radiusShown);

}  // namespace holelayout
