#include "platform/qt_platform_services.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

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
    if (dialog.exec() != QDialog::Accepted) return QString();
    return dialog.textValue();
}

void QtPlatformServices::messageBox(const QString& text, const QString& title) {
    QMessageBox box(parent_);
    box.setWindowTitle(title.isEmpty() ? applicationTitle() : title);
    box.setIcon(QMessageBox::NoIcon);
    box.setText(text);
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
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.proposedPath.isEmpty()) dialog.selectFile(request.proposedPath);
    if (dialog.exec() != QDialog::Accepted) return QString();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.constFirst();
}

FileWriteResult QtPlatformServices::writeFile(const QString& path, const QByteArray& bytes) {
    return writeFileSafely(path, bytes);
}

void QtPlatformServices::printerSetup() { printer_.setup(parent_); }

bool QtPlatformServices::printTemplate(const std::vector<TemplateDisc>& discs) {
    return printer_.print(discs);
}

}  // namespace holelayout
