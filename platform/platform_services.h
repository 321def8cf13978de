#pragma once

#include <QString>
#include <vector>

#include "output/template_geometry.h"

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

    // Prints one page with one solid black disc per entry, in inches from
    // the top-left corner of the printable area; false when printing failed.
    virtual bool printTemplate(const std::vector<TemplateDisc>& discs) = 0;
};

}  // namespace holelayout
