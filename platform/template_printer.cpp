#include "platform/template_printer.h"

#include <QPrinter>

namespace holelayout {

TemplatePrinter::TemplatePrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

TemplatePrinter::~TemplatePrinter() = default;

bool TemplatePrinter::print(const std::vector<TemplateDisc>&) { return false; }

void TemplatePrinter::setup(QWidget*) {}

}  // namespace holelayout
