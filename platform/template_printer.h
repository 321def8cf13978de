#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "output/template_geometry.h"

class QPrinter;
class QWidget;

namespace holelayout {

// The printer of the paper template and the print-setup choice that later
// prints use. Starts on the system's default printer.
class TemplatePrinter {
public:
    TemplatePrinter();
    ~TemplatePrinter();

    // One page, one vector disc per entry; false on any failure, after the
    // job has been aborted so that no partial page comes out.
    bool print(const std::vector<TemplateDisc>& discs);

    // The setup form; Cancel changes nothing.
    void setup(QWidget* parent);

private:
    std::unique_ptr<QPrinter> printer_;
};

}  // namespace holelayout
