#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "output/template_plan.h"
#include "platform/printable_paper.h"

namespace holelayout {

// What the save dialog is asked for: the path to propose, the one filter
// entry and the suffix added to a name typed without one.
struct SaveDialogRequest {
    QString proposedPath;
    QString filter;
    QString defaultSuffix;
};

// The outcome of writing a whole file: on failure the file at the path is
// exactly as it was before, and the reason is in words for the user.
struct FileWriteResult {
    bool ok = false;
    QString error;
};

// Everything the window asks of the desktop: boxes, dialogs, files and the
// printer. The window calls nothing else, so tests can answer every call.
class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    // A modal input box titled with the application's title: the prompt, an
    // empty field, OK and Cancel. Cancel returns the empty text.
    virtual QString inputBox(const QString& prompt) = 0;

    // A modal message box with one OK button and no icon; an empty title
    // shows the application's title.
    virtual void messageBox(const QString& text, const QString& title = QString()) = 0;

    // The file-save dialog; the chosen path, or an empty one on Cancel.
    virtual QString saveFileName(const SaveDialogRequest& request) = 0;

    // Replaces the file at path with bytes, all or nothing.
    virtual FileWriteResult writeFile(const QString& path, const QByteArray& bytes) = 0;

    // The print-setup form: printer, paper and orientation for later prints.
    virtual void printerSetup() = 0;

    // The paper that printing will use, with its printable area; nothing
    // when there is no printer to print on.
    virtual std::optional<PrintablePaper> printablePaper() = 0;

    // A modal question with no icon and two buttons, printCaption and
    // "Cancel"; true when the user chose to print.
    virtual bool askToPrint(const QString& text, const QString& printCaption) = 0;

    // Prints the sheets as one document, in order, each drawn in inches
    // from the top-left corner of the printable area; false when printing
    // failed.
    virtual bool printTemplate(const std::vector<TemplatePage>& pages) = 0;
};

}  // namespace holelayout
