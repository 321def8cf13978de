// The print-setup form: what it shows, what it proposes, and that only an
// accepted form changes what later prints use.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "platform/printer_setup_dialog.h"
#include "platform/template_printer.h"
#include "tests/print/pdf_handover.h"
#include "tests/print/pdf_reading.h"
#include "tests/support/shown_path.h"

namespace holelayout::testing {
namespace {

// A4 is the one paper both printers take. Letter and Legal belong to office alone, A3 and A5 to
// the plotter, so a switch can keep the paper or force the new printer's default, the last entry
// of each offer.
std::vector<PrinterOffer> twoPrinters() {
    return {
        {"office",
         "Office laser",
         {QPageSize(QPageSize::Letter), QPageSize(QPageSize::Legal), QPageSize(QPageSize::A4)},
         QPageSize(QPageSize::Letter)},
        {"plotter",
         "Shop plotter",
         {QPageSize(QPageSize::A3), QPageSize(QPageSize::A4), QPageSize(QPageSize::A5)},
         QPageSize(QPageSize::A3)},
    };
}

PrinterChoice onPrinter(const QString& name, QPageSize::PageSizeId paper) {
    PrinterChoice choice;
    choice.printerName = name;
    choice.pageSize = QPageSize(paper);
    return choice;
}

// The form's parts, found by their object names.
struct Form {
    // findChild gives null for a name that is not there, so complete() tells whether the parts may
    // be used. They belong to the dialog, and a Form must not be used after its dialog is gone.
    explicit Form(QWidget& dialog)
        : printer(dialog.findChild<QComboBox*>("printerCombo")),
          paper(dialog.findChild<QComboBox*>("paperCombo")),
          pdfPath(dialog.findChild<QLineEdit*>("pdfPathEdit")),
          browse(dialog.findChild<QPushButton*>("pdfBrowseButton")),
          portrait(dialog.findChild<QRadioButton*>("portraitButton")),
          landscape(dialog.findChild<QRadioButton*>("landscapeButton")),
          note(dialog.findChild<QLabel*>("noPrinterNote")),
          ok(dialog.findChild<QPushButton*>("okButton")),
          cancel(dialog.findChild<QPushButton*>("cancelButton")) {}

    bool complete() const {
        return printer && paper && pdfPath && browse && portrait && landscape && note && ok &&
               cancel;
    }
    QStringList printers() const { return items(printer); }
    QStringList papers() const { return items(paper); }
    static QStringList items(const QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    // An unknown text makes findText return -1, which clears the selection instead of failing
    // here; the checks on the shown text then reveal it.
    void choosePrinter(const QString& text) { printer->setCurrentIndex(printer->findText(text)); }
    void choosePaper(const QString& text) { paper->setCurrentIndex(paper->findText(text)); }

    QComboBox* printer;
    QComboBox* paper;
    QLineEdit* pdfPath;
    QPushButton* browse;
    QRadioButton* portrait;
    QRadioButton* landscape;
    QLabel* note;
    QPushButton* ok;
    QPushButton* cancel;
};

const QString letter = QPageSize(QPageSize::Letter).name();
const QString legal = QPageSize(QPageSize::Legal).name();
const QString a3 = QPageSize(QPageSize::A3).name();
const QString a4 = QPageSize(QPageSize::A4).name();
const QString a5 = QPageSize(QPageSize::A5).name();

TEST(PrinterSetupForm, ShowsThePrintersThePdfFileAndTheCurrentChoice) {
    PrinterSetupDialog dialog(twoPrinters(), onPrinter("plotter", QPageSize::A4));
    Form form(dialog);
    ASSERT_TRUE(form.complete());
    EXPECT_EQ(form.printers(), (QStringList{"office", "plotter", "PDF file"}));
    EXPECT_EQ(form.printer->currentText(), "plotter");
    EXPECT_EQ(form.papers(), (QStringList{a3, a4, a5}));
    EXPECT_EQ(form.paper->currentText(), a4);
    EXPECT_TRUE(form.portrait->isChecked());
    EXPECT_FALSE(form.pdfPath->isEnabled());
    EXPECT_FALSE(form.browse->isEnabled());
    EXPECT_TRUE(form.ok->isEnabled());
    // The dialog is not shown in this test, so isVisible() would be false for every part.
    // isHidden() tells whether the note itself was hidden.
    EXPECT_TRUE(form.note->isHidden());
    EXPECT_EQ(dialog.choice(), ([] {
                  PrinterChoice c = onPrinter("plotter", QPageSize::A4);
                  c.pdfPath = QDir::home().filePath("holelayout-template.pdf");
                  return c;
              })());
}

TEST(PrinterSetupForm, ThePaperListFollowsThePrinter) {
    struct Case {
        QString startPaper;  // chosen on "office" before switching
        QString to;
        // Empty means the list is not checked, not that the form should show none.
        QStringList papers;
        QString shown;
    };
    const Case cases[] = {
        {a4, "plotter", {a3, a4, a5}, a4},     // the plotter takes A4 too
        {legal, "plotter", {a3, a4, a5}, a3},  // it does not take Legal: its default
        {legal, "PDF file", {}, legal},        // a PDF file takes Legal
        {a4, "PDF file", {}, a4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.startPaper + " to " + c.to).toStdString());
        // A new dialog for each case keeps one switch from influencing the next. In the second
        // case office is set to Legal, the plotter does not list it, and both the box and choice()
        // must come out as A3.
        PrinterSetupDialog dialog(twoPrinters(), onPrinter("office", QPageSize::Letter));
        Form form(dialog);
        form.choosePaper(c.startPaper);
        form.choosePrinter(c.to);
        if (!c.papers.isEmpty()) {
            EXPECT_EQ(form.papers(), c.papers);
        }
        EXPECT_EQ(form.paper->currentText(), c.shown);
        EXPECT_EQ(dialog.choice().pageSize.name(), c.shown);
    }
}

TEST(PrinterSetupForm, APdfFileNeedsAPath) {
    const QTemporaryDir dir;
    PrinterSetupDialog dialog(twoPrinters(), onPrinter("office", QPageSize::Letter));
    Form form(dialog);
    form.choosePrinter("PDF file");
    EXPECT_TRUE(form.pdfPath->isEnabled());
    EXPECT_TRUE(form.browse->isEnabled());
    EXPECT_TRUE(form.ok->isEnabled());  // the proposed path

    // Blanks alone count as no path, so OK has to go off although the text is not empty.
    form.pdfPath->setText("   ");
    EXPECT_FALSE(form.ok->isEnabled());

    // A name without an extension gets ".pdf"; the path is made absolute.
    form.pdfPath->setText(dir.filePath("holes"));
    EXPECT_TRUE(form.ok->isEnabled());
    form.landscape->setChecked(true);
    // choice() reflects the fields as they stand; the dialog has not been accepted. Letter comes
    // from office and has to survive the switch to the PDF file.
    const PrinterChoice choice = dialog.choice();
    EXPECT_EQ(choice.destination, PrinterChoice::Destination::PdfFile);
    EXPECT_EQ(choice.pdfPath, dir.filePath("holes.pdf"));
    EXPECT_EQ(choice.pageSize.id(), QPageSize::Letter);
    EXPECT_EQ(choice.orientation, QPageLayout::Landscape);
}

TEST(PrinterSetupForm, WithoutPrintersOffersThePdfFile) {
    PrinterChoice none;  // what the system gives when it has no printer
    PrinterSetupDialog dialog({}, none);
    Form form(dialog);
    EXPECT_EQ(form.printers(), QStringList{"PDF file"});
    EXPECT_FALSE(form.note->isHidden());
    EXPECT_TRUE(form.pdfPath->isEnabled());
    EXPECT_EQ(form.papers().value(0), letter);
    EXPECT_EQ(form.paper->currentText(), letter);
    EXPECT_TRUE(form.ok->isEnabled());
    EXPECT_EQ(dialog.choice().destination, PrinterChoice::Destination::PdfFile);
}

TEST(PrinterSetupForm, ShowsAPdfChoiceAsItWasMade) {
    // An absolute path on every system: the form makes the path absolute.
    const QString earlier = QDir::temp().absoluteFilePath("earlier/template.pdf");
    PrinterChoice current;
    current.destination = PrinterChoice::Destination::PdfFile;
    current.pdfPath = earlier;
    current.pageSize = QPageSize(QPageSize::Legal);
    current.orientation = QPageLayout::Landscape;
    PrinterSetupDialog dialog(twoPrinters(), current);
    Form form(dialog);
    EXPECT_EQ(form.printer->currentText(), "PDF file");
    EXPECT_EQ(form.pdfPath->text(), shownPath(earlier));
    EXPECT_EQ(form.paper->currentText(), legal);
    EXPECT_TRUE(form.landscape->isChecked());
    // Untouched, the form has to give back the choice it was opened with; the path is shown in the
    // system's form and must convert back to the stored one.
    EXPECT_EQ(dialog.choice(), current);
}

// The printer falls back first, then the paper: the plotter would take A5, but the form goes to
// office and from there to its default, Letter.
TEST(PrinterSetupForm, AChosenPrinterThatIsGoneShowsTheFirstOne) {
    PrinterSetupDialog dialog(twoPrinters(), onPrinter("removed", QPageSize::A5));
    Form form(dialog);
    EXPECT_EQ(form.printer->currentText(), "office");
    EXPECT_EQ(form.paper->currentText(), letter);  // office does not take A5
}

TEST(PrinterSetupForm, BrowseFillsInThePathChosenInTheFileDialog) {
    const QTemporaryDir dir;
    const QString chosen = dir.filePath("chosen");
    // Without printers the PDF file is selected and the browse button enabled; click() on a
    // disabled button would do nothing.
    PrinterSetupDialog dialog({}, PrinterChoice());
    Form form(dialog);
    QString proposed;
    // Queued before the click, since click() does not return until the file dialog closes. The
    // timer fires in that dialog's own event loop and is what closes it.
    QTimer::singleShot(0, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(files, nullptr) << "no file dialog";
        proposed = files->selectedFiles().value(0);
        files->selectFile(chosen);
        // accept() is protected in QFileDialog but public in QDialog; as it is virtual, the call
        // through the base still runs the file dialog's own version.
        static_cast<QDialog*>(files)->accept();
    });
    form.browse->click();
    EXPECT_EQ(proposed, QDir::home().filePath("holelayout-template.pdf"));
    // The file dialog adds the suffix.
    EXPECT_EQ(form.pdfPath->text(), shownPath(chosen + ".pdf"));
    EXPECT_EQ(dialog.choice().pdfPath, chosen + ".pdf");
}

// ---- through the template printer ------------------------------------------

// Opens the printer's setup form, lets act fill it in once it shows, and
// returns when the form has closed.
void runSetup(TemplatePrinter& printer, const std::function<void(QDialog&, Form&)>& act) {
    bool acted = false;
    // setup() blocks while the form is open, so the filling in happens from this timer, which
    // fires in the form's event loop. act has to close the form, or setup() does not return.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Ticks before the form is up, or while another modal window is in front, are ignored and
        // the next one tries again. Setting acted before act runs keeps further ticks from filling
        // in the form twice, also when act itself runs an event loop.
        if (acted || dialog == nullptr || dialog->objectName() != "PrinterSetupDialog") return;
        acted = true;
        Form form(*dialog);
        ASSERT_TRUE(form.complete());
        act(*dialog, form);
    });
    poll.start();
    printer.setup(nullptr);
    EXPECT_TRUE(acted) << "the setup form never showed";
}

TEST(PrinterSetup, CancelChangesNothingAndOkAppliesToLaterPrints) {
    const QTemporaryDir dir;
    const QString path = dir.filePath("setup.pdf");
    TemplatePrinter printer;
    const PrinterChoice before = printer.choice();
    // Cancel and OK get the same input, so the button alone makes the difference. The printer
    // comes first because changing it can replace the paper list.
    const auto fillIn = [&](Form& form) {
        form.choosePrinter("PDF file");
        // Typed as the system writes paths (backslashes on Windows).
        form.pdfPath->setText(shownPath(path));
        form.choosePaper(a4);
        form.landscape->setChecked(true);
    };

    runSetup(printer, [&](QDialog&, Form& form) {
        fillIn(form);
        form.cancel->click();
    });
    EXPECT_EQ(printer.choice(), before);
    // Still no printer: nothing is printed and no file is written.
    EXPECT_EQ(printer.printPage({{4, 5.5, 0.02f}}), PrintOutcome::NoPrinter);
    EXPECT_FALSE(QFileInfo::exists(path));

    runSetup(printer, [&](QDialog&, Form& form) {
        fillIn(form);
        form.ok->click();
    });
    const PrinterChoice chosen = printer.choice();
    EXPECT_EQ(chosen.destination, PrinterChoice::Destination::PdfFile);
    EXPECT_EQ(chosen.pdfPath, path);
    EXPECT_EQ(chosen.pageSize.id(), QPageSize::A4);
    EXPECT_EQ(chosen.orientation, QPageLayout::Landscape);

    ASSERT_EQ(printer.printPage({{4, 5.5, 0.02f}, {1, 2, 0.1f}}), PrintOutcome::Printed);

    // The form opens on the choice made, and a second Cancel keeps it.
    runSetup(printer, [&](QDialog&, Form& form) {
        EXPECT_EQ(form.printer->currentText(), "PDF file");
        EXPECT_EQ(form.pdfPath->text(), shownPath(path));
        EXPECT_EQ(form.paper->currentText(), a4);
        EXPECT_TRUE(form.landscape->isChecked());
        // Different values are put in before Cancel, as an untouched form could not show whether
        // Cancel drops changes.
        form.choosePaper(letter);
        form.portrait->setChecked(true);
        form.cancel->click();
    });
    EXPECT_EQ(printer.choice(), chosen);
    // The temporary folder goes away with the test, so the copy has to be made before the test
    // ends. That folder differs between runs; the reading run finds the copy by the test's name
    // and setup.pdf.
    END_TEST_IF_PDFS_HANDED_OVER(path);

    // The page printed with the choice made.
    const PdfReading page = readPdf(path);
    ASSERT_TRUE(page.error.isEmpty()) << page.error.toStdString();
    EXPECT_EQ(page.pages, 1);
    // A4 is 210 by 297 mm, or about 595 by 842 points; landscape puts the long side across.
    EXPECT_NEAR(page.pageSizePoints.width(), 842, 0.5);
    EXPECT_NEAR(page.pageSizePoints.height(), 595, 0.5);
    // Discs come in drawing order, so discs[1] is the second hole, {1, 2, 0.1f}. With the quarter
    // inch added, 1 + 0.25 gives 1.25 across and 2 + 0.25 gives 2.25 down.
    ASSERT_EQ(page.discs.size(), 2u);
    // Inside the quarter inch a PDF file keeps free when there is no printer.
    EXPECT_NEAR(page.discs[1].x, 1.25, 0.001);
    EXPECT_NEAR(page.discs[1].y, 2.25, 0.001);
}

}  // namespace
}  // namespace holelayout::testing
