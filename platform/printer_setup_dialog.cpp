/*
 * Shows a modal form that edits a PrinterChoice and hands the result back through choice(). The
 * selected printer entry drives the rest: the data behind it leads either to an element of
 * printers_ or to the PDF destination, and that decides which papers are offered and whether the
 * path field can be used. The papers on show are kept in papers_, in the same order as the rows of
 * their combo box. Each change of printer or path ends by working out again whether OK can be
 * pressed. The widgets must exist before the current choice is shown in them.
 */
#include "platform/printer_setup_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace holelayout {

namespace {

// Negative, so it can't clash with an index into printers_, which the other entries carry as their
// data.
constexpr int pdfEntryData = -1;

// Fills the path field when the choice brings no path, so the PDF entry can be accepted at once.
// The path is only put together here; no file is created.
QString proposedPdfPath() {
    return QDir::home().filePath(QStringLiteral("holelayout-template.pdf"));
}

// Papers match by size, whatever their names, and the first match wins. An invalid size gives -1,
// which fillPapers takes as a cue to try its next candidate.
int indexOfPaper(const QList<QPageSize>& papers, const QPageSize& wanted) {
    if (!wanted.isValid()) return -1;
    for (int i = 0; i < papers.size(); ++i) {
        if (papers[i].isEquivalentTo(wanted)) return i;
    }
    return -1;
}

}  // namespace

PrinterSetupDialog::PrinterSetupDialog(std::vector<PrinterOffer> printers,
                                       const PrinterChoice& current, QWidget* parent)
    : QDialog(parent), printers_(std::move(printers)) {
    setObjectName(QStringLiteral("PrinterSetupDialog"));
    setWindowTitle(QStringLiteral("Printer Setup"));
    buildForm();
    showCurrent(current);
}

void PrinterSetupDialog::buildForm() {
    // Made without a parent, like pathRow below; each gets its owner when it is added to an outer
    // layout.
    auto* form = new QFormLayout;

    printerCombo_ = new QComboBox(this);
    printerCombo_->setObjectName(QStringLiteral("printerCombo"));
    printerCombo_->setAccessibleName(QStringLiteral("Printer"));
    printerCombo_->setAccessibleDescription(QStringLiteral("Where the template is printed"));
    // The data is the printer's place in printers_, so that list must keep its order while the
    // form lives. Two printers give entries with data 0, 1 and -1, the PDF file coming last, where
    // showCurrent expects it.
    for (int i = 0; i < int(printers_.size()); ++i) {
        printerCombo_->addItem(printers_[size_t(i)].name, i);
        printerCombo_->setItemData(i, printers_[size_t(i)].description, Qt::ToolTipRole);
    }
    printerCombo_->addItem(pdfFileEntry(), pdfEntryData);
    auto* printerLabel = new QLabel(QStringLiteral("&Printer:"), this);
    printerLabel->setBuddy(printerCombo_);
    form->addRow(printerLabel, printerCombo_);

    pdfPathEdit_ = new QLineEdit(this);
    pdfPathEdit_->setObjectName(QStringLiteral("pdfPathEdit"));
    pdfPathEdit_->setAccessibleName(QStringLiteral("PDF file"));
    pdfPathEdit_->setAccessibleDescription(
        QStringLiteral("The PDF file the template is written to"));
    pdfPathEdit_->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
    pdfBrowseButton_ = new QPushButton(QStringLiteral("&Browse..."), this);
    pdfBrowseButton_->setObjectName(QStringLiteral("pdfBrowseButton"));
    pdfBrowseButton_->setAccessibleName(QStringLiteral("Browse"));
    pdfBrowseButton_->setAccessibleDescription(QStringLiteral("Choose the PDF file"));
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(pdfPathEdit_, 1);
    pathRow->addWidget(pdfBrowseButton_);
    pdfPathLabel_ = new QLabel(QStringLiteral("PDF &file:"), this);
    pdfPathLabel_->setBuddy(pdfPathEdit_);
    form->addRow(pdfPathLabel_, pathRow);

    paperCombo_ = new QComboBox(this);
    paperCombo_->setObjectName(QStringLiteral("paperCombo"));
    paperCombo_->setAccessibleName(QStringLiteral("Paper"));
    paperCombo_->setAccessibleDescription(QStringLiteral("The paper the template is printed on"));
    auto* paperLabel = new QLabel(QStringLiteral("P&aper:"), this);
    paperLabel->setBuddy(paperCombo_);
    form->addRow(paperLabel, paperCombo_);

    auto* orientation = new QGroupBox(QStringLiteral("Orientation"), this);
    orientation->setObjectName(QStringLiteral("orientationGroup"));
    // Both buttons have the group box as parent, which makes them exclude each other: checking one
    // clears the other.
    portraitButton_ = new QRadioButton(QStringLiteral("P&ortrait"), orientation);
    portraitButton_->setObjectName(QStringLiteral("portraitButton"));
    portraitButton_->setAccessibleName(QStringLiteral("Portrait"));
    landscapeButton_ = new QRadioButton(QStringLiteral("&Landscape"), orientation);
    landscapeButton_->setObjectName(QStringLiteral("landscapeButton"));
    landscapeButton_->setAccessibleName(QStringLiteral("Landscape"));
    auto* orientationRow = new QHBoxLayout(orientation);
    orientationRow->addWidget(portraitButton_);
    orientationRow->addWidget(landscapeButton_);
    orientationRow->addStretch(1);

    noPrinterNote_ = new QLabel(
        QStringLiteral("No printer is installed: the template can be written to a PDF file "
                       "and printed at full scale later."),
        this);
    noPrinterNote_->setObjectName(QStringLiteral("noPrinterNote"));
    noPrinterNote_->setWordWrap(true);
    noPrinterNote_->setVisible(printers_.empty());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    okButton_ = buttons->button(QDialogButtonBox::Ok);
    okButton_->setObjectName(QStringLiteral("okButton"));
    okButton_->setText(QStringLiteral("OK"));
    okButton_->setAccessibleName(QStringLiteral("OK"));
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setText(QStringLiteral("Cancel"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));

    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(orientation);
    column->addWidget(noPrinterNote_);
    column->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected only now, because adding the first entry to an empty combo box already changes its
    // index, and destinationChanged would then use paperCombo_ before it was created.
    connect(printerCombo_, &QComboBox::currentIndexChanged, this, [this] { destinationChanged(); });
    connect(pdfPathEdit_, &QLineEdit::textChanged, this, [this] { updateAcceptable(); });
    connect(pdfBrowseButton_, &QPushButton::clicked, this, [this] { browseForPdf(); });
}

// Picks the printer with the stored name, else the first one installed, else the PDF file. With
// two printers and a name no longer listed, entry 0 is shown; with no printers, count() is 1 and
// entry 0 is the PDF file.
void PrinterSetupDialog::showCurrent(const PrinterChoice& current) {
    int entry = printerCombo_->count() - 1;  // the PDF file
    if (current.destination == PrinterChoice::Destination::Printer) {
        const int named = printerCombo_->findText(current.printerName, Qt::MatchExactly);
        // The text alone could also match the PDF entry, so the data confirms that the row found
        // is a printer.
        if (named >= 0 && printerCombo_->itemData(named).toInt() != pdfEntryData) {
            entry = named;
        } else if (!printers_.empty()) {
            entry = 0;
        }
    }
    // The field shows the path as the system writes it: backslashes on Windows.
    pdfPathEdit_->setText(
        QDir::toNativeSeparators(current.pdfPath.isEmpty() ? proposedPdfPath() : current.pdfPath));
    {
        // Keeps destinationChanged from filling the papers here, before the stored paper is asked
        // for below. The block ends with the scope, so the user's own changes get through.
        const QSignalBlocker quiet(printerCombo_);
        printerCombo_->setCurrentIndex(entry);
    }
    (current.orientation == QPageLayout::Landscape ? landscapeButton_ : portraitButton_)
        ->setChecked(true);
    fillPapers(current.pageSize);
    // Setting the path has already run this check while the paper list was empty, so it must run
    // again now that a paper is selected.
    updateAcceptable();
}

bool PrinterSetupDialog::pdfChosen() const {
    return printerCombo_->currentData().toInt() == pdfEntryData;
}

// Null for the PDF entry, whose negative data fails the range check. The pointer leads into
// printers_.
const PrinterOffer* PrinterSetupDialog::printerShown() const {
    const int index = printerCombo_->currentData().toInt();
    if (index < 0 || index >= int(printers_.size())) return nullptr;
    return &printers_[size_t(index)];
}

// Selects the wanted paper, else the printer's default, else the first. For the PDF file, a wanted
// A4 selects row 3 of pdfPageSizes, while a size not in that list falls to row 0, Letter. Only an
// empty list leaves nothing selected.
void PrinterSetupDialog::fillPapers(const QPageSize& wanted) {
    const PrinterOffer* printer = printerShown();
    QPageSize fallback;
    if (printer == nullptr) {
        papers_ = pdfPageSizes();
    } else {
        papers_ = printer->pageSizes;
        fallback = printer->defaultPageSize;
        // A printer that lists no papers still has its default one.
        if (papers_.isEmpty() && fallback.isValid()) papers_ << fallback;
    }
    int selected = indexOfPaper(papers_, wanted);
    if (selected < 0) selected = indexOfPaper(papers_, fallback);
    if (selected < 0 && !papers_.isEmpty()) selected = 0;

    const QSignalBlocker quiet(paperCombo_);
    paperCombo_->clear();
    for (const QPageSize& paper : papers_)
        paperCombo_->addItem(paper.name());
    paperCombo_->setCurrentIndex(selected);
}

void PrinterSetupDialog::destinationChanged() {
    const int shown = paperCombo_->currentIndex();
    // Taken as a copy before fillPapers replaces papers_, so the user's paper carries over to the
    // new destination if it is offered there.
    const QPageSize wanted = shown >= 0 && shown < papers_.size() ? papers_[shown] : QPageSize();
    fillPapers(wanted);
    updateAcceptable();
}

void PrinterSetupDialog::browseForPdf() {
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    const QString shown = pdfPathShown();
    if (!shown.isEmpty()) dialog.selectFile(shown);
    // Cancel leaves the field as it was. A chosen path goes through the field, whose change signal
    // updates the OK button.
    if (dialog.exec() != QDialog::Accepted) return;
    const QStringList chosen = dialog.selectedFiles();
    if (!chosen.isEmpty()) pdfPathEdit_->setText(QDir::toNativeSeparators(chosen.constFirst()));
}

// Turns the typed text into an absolute path without altering the field. "~/plan" becomes the home
// directory followed by "/plan.pdf", while "plan.txt" keeps its suffix. Empty or blank text stays
// empty, which updateAcceptable relies on.
QString PrinterSetupDialog::pdfPathShown() const {
    QString path = QDir::fromNativeSeparators(pdfPathEdit_->text().trimmed());
    if (path.isEmpty()) return path;
    if (path == QStringLiteral("~") || path.startsWith(QStringLiteral("~/"))) {
        // Dropping just the tilde keeps the slash that joins the rest to the home path.
        path = QDir::homePath() + path.mid(1);
    }
    QFileInfo file(path);
    if (file.suffix().isEmpty() && !file.isDir()) path += QStringLiteral(".pdf");
    return QFileInfo(path).absoluteFilePath();
}

// Has to run after the papers are filled, since OK needs a selected paper as well as a printer or
// a path.
void PrinterSetupDialog::updateAcceptable() {
    const bool pdf = pdfChosen();
    pdfPathEdit_->setEnabled(pdf);
    pdfBrowseButton_->setEnabled(pdf);
    pdfPathLabel_->setEnabled(pdf);
    const bool destinationKnown = pdf ? !pdfPathShown().isEmpty() : printerShown() != nullptr;
    okButton_->setEnabled(destinationKnown && paperCombo_->currentIndex() >= 0);
}

PrinterChoice PrinterSetupDialog::choice() const {
    PrinterChoice chosen;
    // The path is kept with a printer too, for the next time the form opens.
    chosen.pdfPath = pdfPathShown();
    if (pdfChosen()) {
        chosen.destination = PrinterChoice::Destination::PdfFile;
    } else if (const PrinterOffer* printer = printerShown()) {
        chosen.printerName = printer->name;
    }
    const int paper = paperCombo_->currentIndex();
    // With no row selected the page size stays invalid, which applyPrinterChoice takes as keeping
    // the printer's own paper.
    if (paper >= 0 && paper < papers_.size()) chosen.pageSize = papers_[paper];
    chosen.orientation =
        landscapeButton_->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
    return chosen;
}

}  // namespace holelayout
