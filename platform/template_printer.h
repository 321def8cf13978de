#pragma once

#include <optional>
#include <vector>

#include "output/template_plan.h"
#include "platform/printable_paper.h"
#include "platform/printer_choice.h"

class QWidget;

namespace holelayout {

// How one print ended.
enum class PrintOutcome {
    Printed,
    NoPrinter,       // no printer installed or chosen, or the chosen one is gone
    QueueStopped,    // the queue is disabled: the page would not come out
    SetupRefused,    // the printer would not take the paper or orientation
    BeginFailed,     // the document could not be started
    PaintFailed,     // the printer failed while the discs were drawn
    EndFailed,       // the document could not be finished
    SpoolerRefused,  // the spooler did not take the job
    FileNotWritten,  // the PDF file could not be written in full
};

// The printer of the paper template and the setup choice that later prints
// use. Until a choice is made each print goes to the system's default
// printer on its default paper.
class TemplatePrinter {
public:
    // The paper of the choice the next print uses; nothing when there is no
    // printer to print on or the printer cannot take the choice.
    std::optional<PrintablePaper> paper() const;

    // One document of the sheets given, in order; false on any failure.
    bool print(const std::vector<TemplatePage>& pages) {
        return printPages(pages) == PrintOutcome::Printed;
    }

    // The same, telling how it ended. Whatever the spooler could refuse is
    // asked before the document starts, so that a refused print leaves no
    // partial job behind; a PDF file is replaced only once it is complete.
    PrintOutcome printPages(const std::vector<TemplatePage>& pages);

    // One page with one vector disc per entry, placed as given.
    PrintOutcome printPage(const std::vector<TemplateDisc>& discs);

    // The setup form; Cancel changes nothing.
    void setup(QWidget* parent);

    // The choice the next print uses.
    PrinterChoice choice() const;
    void setChoice(const PrinterChoice& choice) { chosen_ = choice; }

private:
    std::optional<PrinterChoice> chosen_;
};

}  // namespace holelayout
