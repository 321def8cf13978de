#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/platform_services.h"
#include "platform/template_printer.h"

namespace holelayout {

// The platform services on Qt's own widgets: QInputDialog, QMessageBox,
// Qt's (non-native) QFileDialog, QSaveFile and the template printer.
class QtPlatformServices final : public PlatformServices {
public:
    QtPlatformServices() = default;

    // The window that owns the dialogs; set once the window exists.
    void setDialogParent(QWidget* parent) { parent_ = parent; }

    QString inputBox(const QString& prompt) override;
    void messageBox(const QString& text, const QString& title = QString()) override;
    QString saveFileName(const SaveDialogRequest& request) override;
    FileWriteResult writeFile(const QString& path, const QByteArray& bytes) override;
    void printerSetup() override;
    std::optional<PrintablePaper> printablePaper() override;
    bool askToPrint(const QString& text, const QString& printCaption) override;
    bool printTemplate(const std::vector<TemplatePage>& pages) override;

private:
    QPointer<QWidget> parent_;
    TemplatePrinter printer_;
};

}  // namespace holelayout
