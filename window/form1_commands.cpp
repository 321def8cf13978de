// The handlers of the menu items: layout runs, parameter entries, the
// information box and the two outputs.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <cmath>

#include "design/number_text.h"
#include "output/nc_program.h"
#include "output/template_geometry.h"
#include "output/template_plan.h"
#include "window/drawing_area.h"
#include "window/form1.h"
#include "window/information_text.h"
#include "window/print_texts.h"
#include "window/window_layout_sink.h"

namespace holelayout {

namespace {

const QString tryAgain = QStringLiteral("try again");

// The bounds are inclusive, and the range is all that these tests look at: as a starting number 2,
// 7.5 and 15 pass, 15.1 does not.
bool startNumberAccepted(double v) { return v >= 2 && v <= 15; }
bool addNumberAccepted(double v) { return v >= 2 && v <= 10; }
bool tiersAccepted(double v) { return v >= 2 && v <= 50; }
// Zero is the one finite value refused; a negative radius passes. Infinity and NaN also satisfy v
// != 0, so this test relies on askLeadingNumber checking std::isfinite first.
bool radiusAccepted(double v) { return v != 0; }
bool holeSizeAccepted(double v) { return v >= 0.001 && v <= 0.2; }

}  // namespace

// ---- layout runs ---------------------------------------------------------

void Form1::runLayoutMode(LayoutMode mode) {
    // Each run gets a fresh sink with no spacing remembered, so its first spacing is written even
    // when it equals the last run's. A sink kept between runs would skip that write and leave
    // Label1 empty after mnurad has cleared it. Both labels are dereferenced here, so they must
    // exist before a run.
    WindowLayoutSink sink(*drawingArea_, *label(QStringLiteral("Label1")),
                          *label(QStringLiteral("Label4")),
                          [this](double v) { return numberShown(v); });
    if (runLayout(mode, state_, sink) == RunOutcome::TableFull) {
        platform_.messageBox(
            QStringLiteral("The hole table is full: only the first %1 holes were placed.\n"
                           "Use fewer tiers or fewer holes per ring for the whole pattern.")
                .arg(holeTableSlots));
    }
}

// The five run items differ only in the mode they pass; going through runLayoutMode gives them the
// same displays and the same message when the table fills up.
void Form1::mnurun1() { runLayoutMode(LayoutMode::Run1); }
void Form1::mnurun2() { runLayoutMode(LayoutMode::Run2); }
void Form1::mnuRun3() { runLayoutMode(LayoutMode::Run3); }
void Form1::mnuRun4() { runLayoutMode(LayoutMode::Run4); }
void Form1::mnurun5() { runLayoutMode(LayoutMode::Run5); }

// ---- parameter commands ----------------------------------------------------

bool Form1::askLeadingNumber(const QString& prompt, bool (*accepted)(double), double& value) {
    // One entry gets one verdict: a refused number is not asked for again, and value is assigned
    // only on success, so the caller has to return on false.
    const QString entry = platform_.inputBox(prompt);
    const double v = readLeadingNumber(entry.toStdString());
    // An overflowing entry reads as infinity and must never reach the design.
    if (!std::isfinite(v) || !accepted(v)) {
        platform_.messageBox(tryAgain);
        return false;
    }
    value = v;
    return true;
}

// The parameter commands touch the design only after the entry is accepted, then repeat the number
// in the menu caption and the label. An entry of 16 is refused here and leaves design, caption and
// label as they were.
void Form1::mnustnum() {
    double v = 0;
    if (!askLeadingNumber(QStringLiteral("Enter Starting Number"), startNumberAccepted, v)) return;
    state_.stnum = v;
    setCaption("mnustnum", QStringLiteral("Start#=") + numberShown(v));
    setLabelText("Label12", numberShown(v));
}

void Form1::mnunum() {
    double v = 0;
    if (!askLeadingNumber(QStringLiteral("Enter Number to be Added per Tier"), addNumberAccepted,
                          v)) {
        return;
    }
    state_.addnum = v;
    setCaption("mnunum", QStringLiteral("#Add=") + numberShown(v));
    setLabelText("Label9", numberShown(v));
}

void Form1::mnutier() {
    double v = 0;
    if (!askLeadingNumber(QStringLiteral("Enter number of tiers"), tiersAccepted, v)) return;
    state_.tiers = v;
    setCaption("mnutier", QStringLiteral("#tiers=") + numberShown(v));
    setLabelText("Label8", numberShown(v));
}

void Form1::mnurad() {
    double v = 0;
    if (!askLeadingNumber(QStringLiteral("Enter Machined Radius of Circle"), radiusAccepted, v)) {
        return;
    }
    // The design takes the number as read; the two decimals are for the label alone.
    state_.rad = v;
    setLabelText("Label2", QStringLiteral("Radius=") + QString::fromStdString(twoDecimalText(v)));
    // Label1 holds the typical spacing of the last run. It stays empty after a new radius until a
    // run writes it again.
    setLabelText("Label1", QString());
}

void Form1::mnusiz() {
    const QString entry = platform_.inputBox(QStringLiteral("Enter Hole Size"));
    const std::string text = entry.toStdString();
    // Anything but one number, a cancelled box included, is rejected too.
    const auto v = readWholeNumber(text);
    if (!v || !holeSizeAccepted(*v)) {
        platform_.messageBox(QStringLiteral("Try again"));
        return;
    }
    // The typed text is kept beside its value and is what the caption shows, so an entry of .050
    // reads .050 there and not a reformatted number.
    state_.siz = HoleSize{text, *v};
    setCaption("mnusiz", QStringLiteral("Hole size=") + QString::fromStdString(state_.siz.text));
}

void Form1::mnuctr() {
    // A toggle without a prompt: 1 turns to 0, and whatever else ctr holds turns to 1.
    if (state_.ctr == 1) {
        state_.ctr = 0;
        setCaption("mnuctr", QStringLiteral("Ctr=no"));
    } else {
        state_.ctr = 1;
        setCaption("mnuctr", QStringLiteral("Ctr=yes"));
    }
}

void Form1::mnuinfo() { platform_.messageBox(informationText(), QStringLiteral("Information")); }

// ---- outputs ---------------------------------------------------------------

void Form1::mnusave() {
    const QString path =
        platform_.saveFileName({lastNcPath_, QStringLiteral("cnc (*.cnc)"), QStringLiteral("cnc")});
    if (path.isEmpty()) return;
    // Remembered before the program is built or written, so the dialog proposes this path again
    // even when the save fails below.
    lastNcPath_ = path;
    // Shown as the system writes paths: backslashes on Windows.
    const QString pathShown = QDir::toNativeSeparators(path);

    // Built in full before the file is touched: when there is no program to write, a file already
    // at that path keeps its contents.
    const auto program = ncProgram(state_);
    if (!program) {
        // Both values go into one arg call, which does not look for markers in the inserted text.
        // With chained calls a path containing %2 would have the radius put inside it.
        platform_.messageBox(
            QStringLiteral("The NC program was not written to %1: with the radius %2 the hole "
                           "coordinates are too large to write.")
                .arg(pathShown, numberShown(state_.rad)));
        return;
    }
    const FileWriteResult result = platform_.writeFile(path, QByteArray::fromStdString(*program));
    if (!result.ok) {
        platform_.messageBox(QStringLiteral("The NC program could not be written to %1 (%2).\n"
                                            "No file was changed.")
                                 .arg(pathShown, result.error));
    }
}

void Form1::mnudump() {
    const QString printerError = QStringLiteral("Printer Error, Check Printer");
    // Asked for on every print, since the plan depends on the printable area; without paper
    // nothing is planned.
    const std::optional<PrintablePaper> paper = platform_.printablePaper();
    if (!paper) {
        platform_.messageBox(printerError);
        return;
    }
    const TemplatePlan plan = planTemplate(templateDiscs(state_), paper->area);
    // Cases that break go on to the printer, cases that return have printed nothing. There is no
    // default, so a new TemplateFit value needs its own case or it prints without a question.
    switch (plan.fit) {
        case TemplateFit::AsPlaced:
        case TemplateFit::Centred:
            break;
        // Only a template spread over several pages needs the user's consent; declining ends the
        // command without a message.
        case TemplateFit::Tiled:
            if (!platform_.askToPrint(tiledPrintQuestion(plan, *paper), tiledPrintCaption(plan))) {
                return;
            }
            break;
        case TemplateFit::TooManyPages:
            platform_.messageBox(tooManyPagesText(plan, *paper));
            return;
        case TemplateFit::PaperTooSmall:
            platform_.messageBox(paperTooSmallText(*paper));
            return;
        case TemplateFit::BeyondAnyPage:
            platform_.messageBox(beyondAnyPageText(numberShown(state_.rad)));
            return;
    }
    if (!platform_.printTemplate(plan.pages)) platform_.messageBox(printerError);
}

void Form1::mnusetpr() { platform_.printerSetup(); }

}  // namespace holelayout
