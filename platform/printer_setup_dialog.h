#pragma once

#include <QDialog>
#include <vector>

#include "platform/printer_choice.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace holelayout {

// The print-setup form: the printer (or a PDF file), the paper and the
// orientation of later prints. It only proposes; the caller takes choice()
// when the form is accepted, so Cancel changes nothing.
//
// Object names, for tests and assistive technology: printerCombo,
// pdfPathEdit, pdfBrowseButton, paperCombo, portraitButton, landscapeButton,
// noPrinterNote, and okButton and cancelButton in buttonBox.
class PrinterSetupDialog final : public QDialog {
public:
    PrinterSetupDialog(std::vector<PrinterOffer> printers, const PrinterChoice& current,
                       QWidget* parent = nullptr);

    // What the form shows now.
    PrinterChoice choice() const;

    // The entry of the printer list that stands for a PDF file.
    static QString pdfFileEntry() { return QStringLiteral("PDF file"); }

private:
    void buildForm();
    void showCurrent(const PrinterChoice& current);
    // Refills the paper list for the destination shown, keeping the paper
    // chosen when the destination takes it.
    void fillPapers(const QPageSize& wanted);
    void destinationChanged();
    void browseForPdf();
    void updateAcceptable();
    bool pdfChosen() const;
    const PrinterOffer* printerShown() const;
    QString pdfPathShown() const;

    std::vector<PrinterOffer> printers_;
    QList<QPageSize> papers_;  // the entries of paperCombo_, in order

    QComboBox* printerCombo_ = nullptr;
    QLineEdit* pdfPathEdit_ = nullptr;
    QPushButton* pdfBrowseButton_ = nullptr;
    QLabel* pdfPathLabel_ = nullptr;
    QComboBox* paperCombo_ = nullptr;
    QRadioButton* portraitButton_ = nullptr;
    QRadioButton* landscapeButton_ = nullptr;
    QLabel* noPrinterNote_ = nullptr;
    QPushButton* okButton_ = nullptr;
};

}  // namespace holelayout
