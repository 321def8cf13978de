#pragma once

#include <QPageLayout>
#include <QString>

#include "output/template_plan.h"

namespace holelayout {

// The paper that prints will use: its name, its orientation and the area
// where the printer can print on it, in inches.
struct PrintablePaper {
    QString name;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    PrintableArea area;
    // The pages go to a PDF file, to be printed elsewhere.
    bool pdfFile = false;
};

}  // namespace holelayout
