/*
 * Answers the platform services with modal Qt dialogs, the safe file writer and the template
 * printer. Each dialog lives on the stack and runs through exec(), so a call returns only after
 * the user has answered. The printing calls share printer_: a choice accepted in printerSetup() is
 * the one that printablePaper() and printTemplate() use next.
 */
#include "platform/qt_platform_services.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "platform/safe_file_writer.h"

namespace holelayout {

namespace {
QString applicationTitle() { return QCoreApplication::applicationName(); }
}  // namespace

QString QtPlatformServices::inputBox(const QString& prompt) {
    QInputDialog dialog(parent_);
    dialog.setWindowTitle(applicationTitle());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(prompt);
    dialog.setTextValue(QString());
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Cancel"));
    // Cancel returns a null string and OK on a blank field an empty one, so isEmpty() cannot tell
    // them apart.
    if (dialog.exec() != QDialog::Accepted) return QString();
    return dialog.textValue();
}

void QtPlatformServices::messageBox(const QString& text, const QString& title) {
    QMessageBox box(parent_);
    box.setWindowTitle(title.isEmpty() ? applicationTitle() : title);
    box.setIcon(QMessageBox::NoIcon);
    box.setText(text);
    // Qt's default would render text that looks like HTML as markup.
    box.setTextFormat(Qt::PlainText);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

QString QtPlatformServices::saveFileName(const SaveDialogRequest& request) {
    QFileDialog dialog(parent_);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(request.filter);
    // Completes a name typed without an extension: with the suffix "pdf", "plate" becomes
    // "plate.pdf".
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.proposedPath.isEmpty()) dialog.selectFile(request.proposedPath);
    if (dialog.exec() != QDialog::Accepted) return QString();
    const QStringList chosen = dialog.selectedFiles();
    // constFirst() needs a non-empty list.
    return chosen.isEmpty() ? QString() : chosen.constFirst();
}

FileWriteResult QtPlatformServices::writeFile(const QString& path, const QByteArray& bytes) {
    return writeFileSafely(path, bytes);
}

void QtPlatformServices::printerSetup() { printer_.setup(parent_); }

std::optional<PrintablePaper> QtPlatformServices::printablePaper() { return printer_.paper(); }

bool QtPlatformServices::askToPrint(const QString& text, const QString& printCaption) {
    QMessageBox box(parent_);
    box.setWindowTitle(applicationTitle());
    box.setIcon(QMessageBox::NoIcon);
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    QPushButton* print = box.addButton(printCaption, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    cancel->setText(QStringLiteral("Cancel"));
    box.setDefaultButton(print);
    // Escape and closing the window count as Cancel, so neither prints.
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == print;
}

bool QtPlatformServices::printTemplate(const std::vector<TemplatePage>& pages) {
    // Any outcome but Printed, a stopped queue for instance, comes back as false.
    return printer_.print(pages);
}

}  // namespace holelayout
