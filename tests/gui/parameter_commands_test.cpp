// The six parameter commands and the information box, driven through the
// menu with scripted entries: what each accepts, what it shows, and that a
// rejection changes nothing at all.
#include <gtest/gtest.h>

#include <QLocale>
#include <QObject>
#include <optional>

#include "tests/support/form_harness.h"

namespace holelayout::testing {
namespace {

// ---- accepted entries ------------------------------------------------------

struct Accepted {
    const char* item;
    const char* entry;
    // Picks the one design field the command is to change, so that a single test body serves all
    // five commands.
    double (*field)(const DesignState&);
    // Compared exactly, with no tolerance: the entry must give the same double as the literal in
    // the table.
    double stored;
    // Null for the radius, whose menu item shows no value.
    const char* caption;  // of the item, or nullptr when the item keeps its own
    // Null for the hole size, which appears in its caption alone.
    const char* label;    // the value display written, or nullptr
    const char* labelText;
};

double stnumOf(const DesignState& d) { return d.stnum; }
double addnumOf(const DesignState& d) { return d.addnum; }
double tiersOf(const DesignState& d) { return d.tiers; }
double radOf(const DesignState& d) { return d.rad; }
// The hole size is kept both as typed and as a number; the cases compare the number, and the typed
// text shows in the caption.
double sizOf(const DesignState& d) { return d.siz.value; }

// The quotes make leading and trailing blanks of an entry visible in a failure message.
void PrintTo(const Accepted& c, std::ostream* out) { *out << c.item << " \"" << c.entry << '"'; }

class AcceptedEntry : public ::testing::TestWithParam<Accepted> {};

TEST_P(AcceptedEntry, StoresTheValueAndWritesOnlyItsTexts) {
    const Accepted& c = GetParam();
    FormHarness h;
    // Both snapshots are taken before the entry. The texts expected to change are then written
    // into this one, so a single comparison covers those that changed and those that did not.
    WindowTexts expected = h.texts();
    DesignState expectedDesign = h.design();

    h.enter(c.item, QString::fromUtf8(c.entry));

    EXPECT_TRUE(h.platform.messages.empty());
    EXPECT_EQ(c.field(h.design()), c.stored);
    if (c.caption != nullptr) expected.captions[c.item] = QString::fromUtf8(c.caption);
    if (c.label != nullptr) expected.labels[c.label] = QString::fromUtf8(c.labelText);
    // A radius entry also empties the spacing display, but before any run that display is empty
    // already, so no case has to list it.
    EXPECT_EQ(h.texts(), expected);

    // Nothing but the one field moved: no run, no other parameter.
    DesignState actual = h.design();
    // All five parameters are put back, whichever one was entered, so the comparison below weighs
    // the rest of the design: the hole table, its count and the centre switch. The parameters
    // themselves are watched through the texts above.
    actual.stnum = expectedDesign.stnum;
    actual.addnum = expectedDesign.addnum;
    actual.tiers = expectedDesign.tiers;
    actual.rad = expectedDesign.rad;
    actual.siz = expectedDesign.siz;
    EXPECT_TRUE(sameDesign(actual, expectedDesign));
}

// The limits themselves are accepted: 2 to 15 for the start, 2 to 10 for the addition, 2 to 50 for
// the tiers, 0.001 to 0.2 for the hole size. Blanks inside a number are skipped, so "1 2" is 12,
// and reading stops at the first character that cannot belong to it: "12 rings" is 12 and "2,5" is
// 2. ".5e1" is 0.5 times 10, so 5. The caption shows the number read, except for the hole size,
// which shows the entry as typed.
INSTANTIATE_TEST_SUITE_P(
    Commands, AcceptedEntry,
    ::testing::Values(
        Accepted{"mnustnum", "15", stnumOf, 15, "Start#=15", "Label12", "15"},
        Accepted{"mnustnum", "2", stnumOf, 2, "Start#=2", "Label12", "2"},
        Accepted{"mnustnum", "12.5", stnumOf, 12.5, "Start#=12.5", "Label12", "12.5"},
        Accepted{"mnunum", "2", addnumOf, 2, "#Add=2", "Label9", "2"},
        Accepted{"mnunum", "10", addnumOf, 10, "#Add=10", "Label9", "10"},
        Accepted{"mnunum", "2.5", addnumOf, 2.5, "#Add=2.5", "Label9", "2.5"},
        Accepted{"mnutier", "2", tiersOf, 2, "#tiers=2", "Label8", "2"},
        Accepted{"mnutier", "50", tiersOf, 50, "#tiers=50", "Label8", "50"},
        Accepted{"mnutier", "12.7", tiersOf, 12.7, "#tiers=12.7", "Label8", "12.7"},
        Accepted{"mnutier", "12 rings", tiersOf, 12, "#tiers=12", "Label8", "12"},
        Accepted{"mnutier", "1 2", tiersOf, 12, "#tiers=12", "Label8", "12"},
        Accepted{"mnutier", "2,5", tiersOf, 2, "#tiers=2", "Label8", "2"},
        Accepted{"mnutier", ".5e1", tiersOf, 5, "#tiers=5", "Label8", "5"},
        Accepted{"mnutier", "2.33333333333333", tiersOf, 2.33333333333333,
                 "#tiers=2.33333333333333", "Label8", "2.33333333333333"},
        Accepted{"mnurad", "-2", radOf, -2, nullptr, "Label2", "Radius=-2.00"},
        Accepted{"mnurad", "0.75", radOf, 0.75, nullptr, "Label2", "Radius=.75"},
        Accepted{"mnurad", "3", radOf, 3, nullptr, "Label2", "Radius=3.00"},
        Accepted{"mnurad", "1.5", radOf, 1.5, nullptr, "Label2", "Radius=1.50"},
        Accepted{"mnusiz", "0.001", sizOf, 0.001, "Hole size=0.001", nullptr, nullptr},
        Accepted{"mnusiz", "0.2", sizOf, 0.2, "Hole size=0.2", nullptr, nullptr},
        Accepted{"mnusiz", " 0.05 ", sizOf, 0.05, "Hole size= 0.05 ", nullptr, nullptr},
        Accepted{"mnusiz", "5E-2", sizOf, 0.05, "Hole size=5E-2", nullptr, nullptr}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, and they must be unique.
        // Entries such as "12.5" break the first rule and a repeated item the second, so the name
        // is the item with its index.
        return std::string(info.param.item) + "_" + std::to_string(info.index);
    });

TEST(ParameterCommands, AskWithTheirOwnPrompts) {
    const std::pair<const char*, const char*> prompts[] = {
        {"mnustnum", "Enter Starting Number"}, {"mnunum", "Enter Number to be Added per Tier"},
        {"mnutier", "Enter number of tiers"},  {"mnurad", "Enter Machined Radius of Circle"},
        {"mnusiz", "Enter Hole Size"},
    };
    for (const auto& [item, prompt] : prompts) {
        FormHarness h;
        // 3 lies above the hole size limit and is rejected there, which does not matter: the
        // prompt has been recorded by then.
        h.enter(item, "3");
        EXPECT_EQ(h.platform.prompts, QStringList{prompt}) << item;
    }
}

TEST(ParameterCommands, HoleSizeKeepsTheEntryAsTyped) {
    FormHarness h;
    h.enter("mnusiz", " 0.05");
    // The leading blank stays in the text and in the caption, while the number is read without it.
    EXPECT_EQ(h.design().siz.text, " 0.05");
    EXPECT_EQ(h.design().siz.value, 0.05);
    EXPECT_EQ(h.caption("mnusiz"), "Hole size= 0.05");
}

TEST(ParameterCommands, RadiusEmptiesTheSpacingDisplayEvenWhenUnchanged) {
    FormHarness h;
    h.click("mnurun1");
    // If the display were empty already, the check after the radius entry would pass without
    // showing anything.
    ASSERT_EQ(h.labelText("Label1"), "0.282754275427543");
    // 1.5 is the radius already in force, so it is the entry itself that empties the display, not
    // a change of value.
    h.enter("mnurad", "1.5");
    EXPECT_EQ(h.labelText("Label1"), "");
    EXPECT_EQ(h.labelText("Label2"), "Radius=1.50");
    EXPECT_EQ(h.labelText("Label4"), "276");  // the count of the run stays
}

TEST(ParameterCommands, CaptionIsWrittenBeforeItsValueDisplay) {
    const std::pair<const char*, const char*> pairs[] = {
        {"mnustnum", "Label12"}, {"mnunum", "Label9"}, {"mnutier", "Label8"}};
    for (const auto& [item, label] : pairs) {
        FormHarness h;
        const QString before = h.labelText(label);
        QStringList seen;
        // QAction sends changed from within the call that alters it, so the slot reads the label
        // at the very moment the caption is written.
        QObject::connect(h.item(item), &QAction::changed, [&] { seen << h.labelText(label); });
        h.enter(item, "7");
        // Ends the test before first() is called on an empty list, which Qt does not allow.
        ASSERT_FALSE(seen.isEmpty()) << item;
        // Only the first notice decides the order. Any later one could come after the label has
        // been written.
        EXPECT_EQ(seen.first(), before) << item << ": the label changed before the caption";
        EXPECT_EQ(h.labelText(label), "7");
    }
}

// Each entry is judged by itself, not against the value it replaces: from the upper limit of 15 a
// 2 is accepted at once. The 1 that follows is below the limit, so the 2 stays, and it alone
// brings a message.
TEST(ParameterCommands, StartNumberIsTestedOnTheEnteredValueOnly) {
    FormHarness h;
    h.enter("mnustnum", "15");
    h.enter("mnustnum", "2");
    EXPECT_EQ(h.design().stnum, 2);
    EXPECT_EQ(h.caption("mnustnum"), "Start#=2");
    h.enter("mnustnum", "1");
    EXPECT_EQ(h.design().stnum, 2);
    EXPECT_EQ(h.platform.messageTexts(), QStringList{"try again"});
}

TEST(ParameterCommands, NewValuesChangeNeitherTableNorDrawingUntilTheNextRun) {
    FormHarness h;
    h.click("mnurun1");
    // The table to be kept. The four commands that follow change every parameter that sets the
    // number of holes, so a hidden run would show in the count or in the positions.
    const DesignState afterRun = h.design();
    h.enter("mnutier", "2");
    h.enter("mnustnum", "3");
    h.enter("mnunum", "2");
    h.click("mnuctr");
    EXPECT_EQ(h.design().nholes, afterRun.nholes);
    EXPECT_EQ(h.design().xpos, afterRun.xpos);
    EXPECT_EQ(h.design().ypos, afterRun.ypos);
    EXPECT_EQ(h.labelText("Label4"), "276");
    h.click("mnurun1");
    EXPECT_EQ(h.labelText("Label4"), "8");  // rings of 3 and 5, no centre hole
}

TEST(ParameterCommands, CentreToggledTwiceIsAsBefore) {
    FormHarness h;
    const WindowTexts before = h.texts();
    // The switch asks for nothing, so it is clicked without a scripted answer and goes from 1 to 0
    // and back.
    h.click("mnuctr");
    EXPECT_EQ(h.design().ctr, 0);
    EXPECT_EQ(h.caption("mnuctr"), "Ctr=no");
    h.click("mnuctr");
    EXPECT_EQ(h.design().ctr, 1);
    EXPECT_EQ(h.texts(), before);
    EXPECT_TRUE(h.platform.messages.empty());
    EXPECT_TRUE(h.platform.prompts.empty());
}

TEST(ParameterCommands, NumbersAreShownWithTheLocaleSeparator) {
    // A QLocale built without arguments is a copy of the current default. That default holds for
    // the whole process, so it has to be put back or later tests would see decimal commas.
    const QLocale saved;
    // Set before the harness is built, because the window writes its first captions, such as the
    // hole size of 0,02, while it starts.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        FormHarness h;
        EXPECT_EQ(h.caption("mnusiz"), "Hole size=0,02");
        h.enter("mnunum", "2.5");
        EXPECT_EQ(h.caption("mnunum"), "#Add=2,5");
        EXPECT_EQ(h.labelText("Label9"), "2,5");
        // The entry itself is read with a point whatever the locale.
        h.enter("mnutier", "2,5");
        // Reading stops at the comma, so the tiers become 2 although the same text is how this
        // locale displays two and a half.
        EXPECT_EQ(h.design().tiers, 2);
        h.click("mnurun1");
        // 2.5 holes added per tier in place of 5 double the spacing shown: about 0.2828 becomes
        // 0.5655, here with a comma.
        EXPECT_EQ(h.labelText("Label1"), "0,565508550855085");
    }
    // The checks above are all EXPECT, which carries on after a failure. An ASSERT there would
    // leave the function before this line and let the German locale leak into other tests.
    QLocale::setDefault(saved);
}

// ---- rejected entries ------------------------------------------------------

struct Rejected {
    const char* item;
    const char* entry;
    // Compared letter for letter: the hole size command writes a capital T, the others a small
    // one.
    const char* message;
};

void PrintTo(const Rejected& c, std::ostream* out) { *out << c.item << " \"" << c.entry << '"'; }

class RejectedEntry : public ::testing::TestWithParam<Rejected> {};

TEST_P(RejectedEntry, ShowsTheMessageAndChangesNothing) {
    const Rejected& c = GetParam();
    FormHarness h;
    h.click("mnurun1");  // a table and both displays to keep
    // Values other than the defaults, one with a fraction and one with a leading blank, so that a
    // rejection which reset or tidied a parameter would be noticed.
    h.enter("mnutier", "12.5");
    h.enter("mnusiz", " 0.1");
    // Forgets the prompts of the preparation, so that the records hold the rejected entry alone.
    h.platform.clearRecords();
    const WindowTexts before = h.texts();
    const DesignState beforeDesign = h.design();

    h.enter(c.item, QString::fromUtf8(c.entry));

    // Must hold before the first message is read; on an empty list the index below would be out of
    // range.
    ASSERT_EQ(h.platform.messages.size(), 1u);
    EXPECT_EQ(h.platform.messages[0].text, c.message);
    EXPECT_EQ(h.platform.messages[0].title, "");  // the application's title
    EXPECT_EQ(h.texts(), before);
    EXPECT_TRUE(sameDesign(h.design(), beforeDesign));
}

// Most entries lie just outside a limit that AcceptedEntry takes: 1.99 and 50.01 against 2 and 50
// tiers, 0.0009 and 0.21 against 0.001 and 0.2 for the hole size. The radius has no such range;
// zero is refused while -2 is accepted. "0.05 inch" shows the stricter reading of the hole size:
// text after the number, which the tiers ignore, is refused there.
INSTANTIATE_TEST_SUITE_P(
    Bounds, RejectedEntry,
    ::testing::Values(
        Rejected{"mnutier", "1.99", "try again"}, Rejected{"mnutier", "50.01", "try again"},
        Rejected{"mnutier", "", "try again"}, Rejected{"mnustnum", "16", "try again"},
        Rejected{"mnustnum", "1", "try again"}, Rejected{"mnustnum", "", "try again"},
        Rejected{"mnunum", "11", "try again"}, Rejected{"mnunum", "1.99", "try again"},
        Rejected{"mnunum", "10.01", "try again"}, Rejected{"mnunum", "", "try again"},
        Rejected{"mnurad", "0", "try again"}, Rejected{"mnurad", "", "try again"},
        Rejected{"mnusiz", "0.0009", "Try again"}, Rejected{"mnusiz", "0.21", "Try again"},
        Rejected{"mnusiz", "", "Try again"}, Rejected{"mnusiz", "0.05 inch", "Try again"}),
    [](const auto& info) {
        // Item and index again, since the entries hold points and blanks and may be empty.
        return std::string(info.param.item) + "_" + std::to_string(info.index);
    });

TEST(ParameterCommands, CancelledBoxesAreRejected) {
    // An unscripted box answers as Cancel does: the empty text.
    const std::pair<const char*, const char*> commands[] = {{"mnustnum", "try again"},
                                                            {"mnunum", "try again"},
                                                            {"mnutier", "try again"},
                                                            {"mnurad", "try again"},
                                                            {"mnusiz", "Try again"}};
    for (const auto& [item, message] : commands) {
        FormHarness h;
        const WindowTexts before = h.texts();
        const DesignState beforeDesign = h.design();
        h.click(item);
        // One unscripted box means that the command asked once and did not ask again after
        // rejecting the empty text.
        EXPECT_EQ(h.platform.unexpectedCalls, 1) << item;
        EXPECT_EQ(h.platform.messageTexts(), QStringList{message}) << item;
        EXPECT_EQ(h.texts(), before) << item;
        EXPECT_TRUE(sameDesign(h.design(), beforeDesign)) << item;
    }
}

// ---- hostile entries -------------------------------------------------------

// What each command makes of one entry: the text it shows for an accepted
// value (the caption's number, the radius in two decimals, the hole size as
// typed), or nothing when the entry is rejected.
struct Hostile {
    const char* name;
    QString entry;
    // An empty optional means that the command rejects the entry. A filled one holds the number as
    // shown, without the caption's prefix.
    std::optional<QString> tiers, stnum, addnum, radius;
    // A flag is enough here, because an accepted hole size is shown exactly as entered.
    bool holeSizeAccepted;
};

void PrintTo(const Hostile& c, std::ostream* out) { *out << c.name; }

const QString tenThousand(QChar c) { return QString(10000, c); }

class HostileEntry : public ::testing::TestWithParam<Hostile> {};

// Tries one entry on all five commands, each in a fresh window so that none sees what another
// stored. The expected texts start as those before the entry and are edited only when the entry is
// accepted; the comparison at the end therefore serves both outcomes.
TEST_P(HostileEntry, IsReadAsANumberOrRejectedWithoutHarm) {
    const Hostile& c = GetParam();
    struct Command {
        const char* item;
        // Points into the case, or at holeSize below, which is declared before the table so that
        // it outlives it.
        const std::optional<QString>* shown;
        // The prefix of the caption. Null marks the radius, and the branches below use that to
        // tell it from the rest.
        const char* caption;
        const char* label;
        const char* message;
    };
    const std::optional<QString> holeSize =
        c.holeSizeAccepted ? std::optional<QString>(c.entry) : std::nullopt;
    const Command commands[] = {
        {"mnutier", &c.tiers, "#tiers=", "Label8", "try again"},
        {"mnustnum", &c.stnum, "Start#=", "Label12", "try again"},
        {"mnunum", &c.addnum, "#Add=", "Label9", "try again"},
        {"mnurad", &c.radius, nullptr, "Label2", "try again"},
        {"mnusiz", &holeSize, "Hole size=", nullptr, "Try again"},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.item);
        FormHarness h;
        WindowTexts expected = h.texts();
        const DesignState beforeDesign = h.design();

        h.enter(command.item, c.entry);

        if (!command.shown->has_value()) {
            // Leaves the whole test when it fails, so the commands after this one are not tried.
            ASSERT_EQ(h.platform.messages.size(), 1u);
            EXPECT_EQ(h.platform.messages[0].text, command.message);
            EXPECT_TRUE(sameDesign(h.design(), beforeDesign));
        } else {
            EXPECT_TRUE(h.platform.messages.empty());
            // The first star follows the pointer, the second opens the optional, which the test
            // above has shown to be filled.
            const QString& shown = **command.shown;
            if (command.caption != nullptr) {
                expected.captions[command.item] = QString::fromLatin1(command.caption) + shown;
            }
            if (command.label != nullptr) {
                // The radius display carries its own prefix, so "7.00" is expected as
                // "Radius=7.00"; the other displays hold the bare number.
                expected.labels[command.label] =
                    command.caption == nullptr ? "Radius=" + shown : shown;
            }
            // A radius entry empties the spacing display, with or without a run before it.
            if (command.caption == nullptr) expected.labels["Label1"] = "";
        }
        EXPECT_EQ(h.texts(), expected);
        // The window still answers: a run after the entry works.
        h.click("mnurun5");
        // The run uses whatever the entry left behind, so an accepted value must still lay out at
        // least one hole.
        EXPECT_GT(h.design().nholes, 0);
    }
}

// 1e999 is beyond the range of a double and 1e-999 is too small for one; both are refused. "0x10"
// is not read as sixteen, and digits from other scripts do not count as digits. A 3 among blanks
// suits four commands but is too large for a hole size. The long "0.05" is the reverse: below 2
// for three commands, yet a valid hole size that keeps all its 10,000 characters, while the radius
// shows it as .05.
INSTANTIATE_TEST_SUITE_P(
    Entries, HostileEntry,
    ::testing::Values(
        Hostile{"empty", "", {}, {}, {}, {}, false},
        Hostile{"tenThousandLetters", tenThousand('x'), {}, {}, {}, {}, false},
        Hostile{"tenThousandNines", tenThousand('9'), {}, {}, {}, {}, false},
        Hostile{"sevenThenTenThousandLetters", "7" + tenThousand('x'), "7", "7", "7", "7.00",
                false},
        Hostile{"tenThousandBlanksAroundThree", QString(5000, ' ') + "3" + QString(5000, ' '), "3",
                "3", "3", "3.00", false},
        Hostile{
            "holeSizeWithTenThousandDigits", "0.05" + QString(9996, '0'), {}, {}, {}, ".05", true},
        Hostile{"overflow", "1e999", {}, {}, {}, {}, false},
        Hostile{"underflow", "1e-999", {}, {}, {}, {}, false},
        Hostile{"nan", "nan", {}, {}, {}, {}, false}, Hostile{"inf", "inf", {}, {}, {}, {}, false},
        Hostile{"minusZero", "-0", {}, {}, {}, {}, false},
        Hostile{"hex", "0x10", {}, {}, {}, {}, false},
        Hostile{"decimalComma", "2,5", "2", "2", "2", "2.00", false},
        Hostile{"plusSign", "+5", "5", "5", "5", "5.00", false},
        Hostile{"arabicIndicDigit", QString::fromUtf8("\u0663"), {}, {}, {}, {}, false},
        Hostile{"fullwidthDigits", QString::fromUtf8("\uff11\uff12"), {}, {}, {}, {}, false},
        Hostile{"nulCharacter", QString(QChar(0)) + "5", {}, {}, {}, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the information box -----------------------------------------------------

TEST(Information, ShowsItsLinesEachEndedByCrLfAndChangesNothing) {
    FormHarness h;
    // Fills the table and both displays, so that the box has something it could disturb.
    h.click("mnurun2");
    const WindowTexts before = h.texts();
    const DesignState beforeDesign = h.design();

    h.click("mnuinfo");

    ASSERT_EQ(h.platform.messages.size(), 1u);
    EXPECT_EQ(h.platform.messages[0].title, "Information");
    const QString text = h.platform.messages[0].text;
    ASSERT_TRUE(text.endsWith("\r\n"));
    // Every line feed is counted once alone and once as part of a pair; equal counts mean that
    // none stands without its return.
    EXPECT_EQ(text.count('\n'), text.count("\r\n"));  // no bare line feeds
    EXPECT_EQ(text.count('\r'), text.count("\r\n"));  // no bare returns
    QStringList lines = text.split("\r\n");
    // A text that ends in CR LF splits into one more piece than it has lines, the last one empty.
    // Taking it off here leaves the 11 real lines, so this step has to come before the size check.
    ASSERT_EQ(lines.takeLast(), "");
    ASSERT_EQ(lines.size(), 11);
    const QStringList fixed = {
        "Run1-Spacing between holes=between layers, contant hole add",
        "Run2-Constant spacing, contant hole add",
        "Run3-Spacing between holes=between layers, increasing hole add",
        "Run4-Constant spacing, increasing hole add",
        "Run5-Constant spacing, Triangle array",
        "",
        "Program to manufacture sprinklers, bubblers, sieves, drains, colanders, etc.",
    };
    // Covers the five run descriptions, the blank line and the purpose line, compared letter for
    // letter.
    EXPECT_EQ(lines.mid(0, 7), fixed);
    // The remaining four lines may say anything as long as none is blank.
    for (const QString& notice : lines.mid(7))
        EXPECT_FALSE(notice.trimmed().isEmpty());

    EXPECT_EQ(h.texts(), before);
    EXPECT_TRUE(sameDesign(h.design(), beforeDesign));
    EXPECT_TRUE(h.platform.prompts.empty());
}

}  // namespace
}  // namespace holelayout::testing
