// "Make NC" from the menu: the save dialog it asks for, the file it writes,
// and every way the write can fail without harming a file already there.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "output/nc_program.h"
#include "tests/support/form_harness.h"
#include "tests/support/scratch_mount.h"
#include "tests/support/shown_path.h"

namespace holelayout::testing {
namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray("<unreadable>");
    return file.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray programOf(const DesignState& design) {
    const auto program = ncProgram(design);
    return program ? QByteArray::fromStdString(*program) : QByteArray();
}

QStringList entriesOf(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class MakeNc : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch.isValid()); }
    // A folder locked by its permission bits must open again to be removed.
    void TearDown() override {
        QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner | QFile::ReadGroup |
                                                  QFile::ExeGroup | QFile::ReadOther |
                                                  QFile::ExeOther);
    }

    QString path(const QString& name) const { return scratch.filePath(name); }

    void saveTo(const QString& target) {
        h.platform.saveAnswers.push_back(target);
        h.click("mnusave");
    }

    QTemporaryDir scratch;
    FormHarness h;
};

TEST_F(MakeNc, AsksForACncFileProposingThePathChosenLast) {
    h.click("mnusave");  // cancelled
    ASSERT_EQ(h.platform.saveRequests.size(), 1u);
    EXPECT_EQ(h.platform.saveRequests[0].proposedPath, "");
    EXPECT_EQ(h.platform.saveRequests[0].filter, "cnc (*.cnc)");
    EXPECT_EQ(h.platform.saveRequests[0].defaultSuffix, "cnc");

    const QString first = path("first.cnc");
    saveTo(first);
    h.click("mnusave");  // cancelled again: the path chosen stays proposed
    saveTo(path("second.cnc"));
    h.click("mnusave");
    ASSERT_EQ(h.platform.saveRequests.size(), 5u);
    EXPECT_EQ(h.platform.saveRequests[1].proposedPath, "");
    EXPECT_EQ(h.platform.saveRequests[2].proposedPath, first);
    EXPECT_EQ(h.platform.saveRequests[3].proposedPath, first);
    EXPECT_EQ(h.platform.saveRequests[4].proposedPath, path("second.cnc"));
    for (const SaveDialogRequest& request : h.platform.saveRequests) {
        EXPECT_EQ(request.filter, "cnc (*.cnc)");
        EXPECT_EQ(request.defaultSuffix, "cnc");
    }
}

TEST_F(MakeNc, WritesTheProgramOfTheDesign) {
    const QString target = path("empty.cnc");
    saveTo(target);  // before any run: header and trailer only
    const QByteArray empty = readAll(target);
    EXPECT_EQ(empty.size(), 144);
    EXPECT_TRUE(empty.startsWith("(Use text processor to replace codes not of your machine)\r\n"));
    EXPECT_TRUE(empty.endsWith("G00 Z1\r\nG00 X0 Y0 Z0\r\nM30\r\n"));
    EXPECT_EQ(empty, programOf(h.design()));

    h.click("mnurun1");
    saveTo(target);  // an existing file is replaced
    const QByteArray run = readAll(target);
    EXPECT_EQ(run, programOf(h.design()));
    EXPECT_EQ(run.count("\r\n"), 276 + 10);
    EXPECT_TRUE(run.contains("G81 X0.0 Y0.0 Z-0.3 R0.1\r\nG00 Z1\r\n"));  // the centre hole last

    // The radius rescales the program without a new run.
    h.enter("mnurad", "-3");
    saveTo(target);
    EXPECT_EQ(readAll(target), programOf(h.design()));
    EXPECT_NE(readAll(target), run);
    EXPECT_TRUE(h.platform.messages.empty());
    EXPECT_EQ(entriesOf(scratch.path()), QStringList{"empty.cnc"});
}

// The file on disk, as written on this system, is the checked-in program
// byte for byte: CR LF line ends, none doubled by a text-mode write.
TEST_F(MakeNc, WritesTheGoldenProgramsByteForByte) {
    const struct {
        const char* run;
        const char* radius;
        const char* golden;
    } cases[] = {
        {"mnurun1", "1.5", "run1.cnc"}, {"mnurun2", "1.5", "run2.cnc"},
        {"mnuRun3", "1.5", "run3.cnc"}, {"mnuRun4", "1.5", "run4.cnc"},
        {"mnurun5", "1.5", "run5.cnc"}, {"mnurun1", "-1.5", "run1-negative-radius.cnc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        h.click(c.run);
        h.enter("mnurad", c.radius);
        const QString target = path(c.golden);
        saveTo(target);
        const QByteArray written = readAll(target);
        const QByteArray golden =
            readAll(QStringLiteral(HOLELAYOUT_SOURCE_DIR "/tests/golden/") + c.golden);
        ASSERT_TRUE(golden.startsWith("(")) << "no golden file " << c.golden;
        EXPECT_FALSE(written.contains("\r\r"));
        EXPECT_EQ(written.count('\r'), written.count('\n'));
        // Compared whole, not printed whole: the files are thousands of lines.
        EXPECT_TRUE(written == golden)
            << written.size() << " bytes written, " << golden.size() << " in the golden file";
    }
    EXPECT_TRUE(h.platform.messages.empty());
}

TEST_F(MakeNc, ReplacesALongerFileCompletely) {
    const QString target = path("old.cnc");
    writeAll(target, QByteArray(200000, 'x'));
    h.click("mnurun5");
    saveTo(target);
    EXPECT_EQ(readAll(target), programOf(h.design()));
}

TEST_F(MakeNc, CancelOrAnEmptyPathWritesNothing) {
    const QString target = path("kept.cnc");
    h.click("mnurun1");
    saveTo(target);
    const QByteArray saved = readAll(target);
    h.enter("mnurad", "3");
    h.click("mnuRun3");

    h.click("mnusave");  // cancelled
    saveTo("");          // OK on an empty name

    EXPECT_EQ(h.platform.writes.size(), 1u);
    EXPECT_EQ(readAll(target), saved);
    EXPECT_TRUE(h.platform.messages.empty());
    EXPECT_EQ(entriesOf(scratch.path()), QStringList{"kept.cnc"});
}

// ---- failures ----------------------------------------------------------------

// One way the write can fail. prepare() lays out the scratch folder and
// returns the path to choose, or an empty path and why this machine cannot
// set the case up.
struct Failure {
    const char* name;
    std::function<QString(const QString& scratch, ScratchMount& mount, QString& skip)> prepare;
};

void PrintTo(const Failure& f, std::ostream* out) { *out << f.name; }

const QByteArray oldContent = "an earlier program, not to be touched\r\n";

class MakeNcFailure : public MakeNc, public ::testing::WithParamInterface<Failure> {};

TEST_P(MakeNcFailure, LeavesEveryFileAsItWasSaysWhereAndTheNextWorks) {
    // A sizeable program, so that a small medium runs out of space.
    h.enter("mnutier", "20");
    h.click("mnurun1");
    ASSERT_EQ(h.design().nholes, 1051);
    const QString earlier = path("earlier.cnc");
    saveTo(earlier);
    const QByteArray earlierBytes = readAll(earlier);

    ScratchMount mount;
    QString skip;
    const QString target = GetParam().prepare(scratch.path(), mount, skip);
    if (target.isEmpty()) GTEST_SKIP() << skip.toStdString();
    const QString targetDir = QFileInfo(target).absolutePath();
    const QStringList entriesBefore = entriesOf(targetDir);
    const bool targetExisted = QFileInfo(target).isFile();
    const QByteArray targetBefore = targetExisted ? readAll(target) : QByteArray();
    h.platform.clearRecords();

    saveTo(target);

    ASSERT_EQ(h.platform.messages.size(), 1u);
    // The path as the system writes it: backslashes on Windows.
    EXPECT_TRUE(h.platform.messages[0].text.contains(shownPath(target)))
        << h.platform.messages[0].text.toStdString();
    // Nor in Qt's own form inside the system's reason.
    if (shownPath(target) != target) {
        EXPECT_FALSE(h.platform.messages[0].text.contains(target))
            << h.platform.messages[0].text.toStdString();
    }
    EXPECT_EQ(h.platform.messages[0].title, "");
    ASSERT_EQ(h.platform.writes.size(), 1u);
    EXPECT_FALSE(h.platform.writes[0].result.ok);
    EXPECT_EQ(readAll(earlier), earlierBytes);
    if (targetExisted) {
        EXPECT_EQ(readAll(target), targetBefore);
    }
#ifndef _WIN32
    if (GetParam().name == std::string("aPipe")) {
        struct stat info {};
        ASSERT_EQ(lstat(target.toLocal8Bit().constData(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
    }
#endif
    EXPECT_EQ(entriesOf(targetDir), entriesBefore);  // no stray temporary file

    // The next Make NC starts afresh and works.
    const QString next = path("next.cnc");
    saveTo(next);
    EXPECT_EQ(h.platform.messages.size(), 1u);
    EXPECT_EQ(readAll(next), programOf(h.design()));
    EXPECT_EQ(h.platform.saveRequests.back().proposedPath, target);
}

QString missingFolder(const QString& scratch, ScratchMount&, QString&) {
    return scratch + "/no such folder/out.cnc";
}

QString insideARegularFile(const QString& scratch, ScratchMount&, QString&) {
    writeAll(scratch + "/plain.txt", oldContent);
    return scratch + "/plain.txt/out.cnc";
}

QString aFolder(const QString& scratch, ScratchMount&, QString&) {
    QDir(scratch).mkdir("folder.cnc");
    writeAll(scratch + "/folder.cnc/inside.cnc", oldContent);
    return scratch + "/folder.cnc";
}

// A named pipe must stay a pipe: renaming a file over it would replace it.
QString aPipe(const QString& scratch, ScratchMount&, QString& skip) {
#ifdef _WIN32
    (void)scratch;
    skip = "Windows folders hold no named pipes";
    return QString();
#else
    const QString pipe = scratch + "/pipe.cnc";
    if (mkfifo(pipe.toLocal8Bit().constData(), 0644) != 0) {
        skip = "cannot make a named pipe here";
        return QString();
    }
    return pipe;
#endif
}

// As root the permission bits do not stop a write, so the medium itself is
// made read-only.
QString readOnlyFolder(const QString& scratch, ScratchMount& mount, QString& skip) {
#ifdef _WIN32
    (void)scratch, (void)mount;
    skip = "on Windows a folder's read-only mark does not stop writing into it";
    return QString();
#else
    const QString dir = scratch + "/locked";
    QDir(scratch).mkdir("locked");
    if (geteuid() != 0) {
        writeAll(dir + "/out.cnc", oldContent);
        chmod(dir.toLocal8Bit().constData(), 0555);
        return dir + "/out.cnc";
    }
    if (!mount.mount(dir, 64 * 1024)) {
        skip = mount.error();
        return QString();
    }
    writeAll(dir + "/out.cnc", oldContent);
    if (!mount.makeReadOnly()) {
        skip = mount.error();
        return QString();
    }
    return dir + "/out.cnc";
#endif
}

// A medium far smaller than the program, holding the file to be replaced.
QString fullMedium(const QString& scratch, ScratchMount& mount, QString& skip) {
    const QString dir = scratch + "/small";
    QDir(scratch).mkdir("small");
    if (!mount.mount(dir, 16 * 1024)) {
        skip = mount.error();
        return QString();
    }
    writeAll(dir + "/out.cnc", oldContent);
    return dir + "/out.cnc";
}

INSTANTIATE_TEST_SUITE_P(Paths, MakeNcFailure,
                         ::testing::Values(Failure{"missingFolder", missingFolder},
                                           Failure{"insideARegularFile", insideARegularFile},
                                           Failure{"aFolder", aFolder}, Failure{"aPipe", aPipe},
                                           Failure{"readOnlyFolder", readOnlyFolder},
                                           Failure{"fullMedium", fullMedium}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MakeNc, ARadiusTooLargeToWriteChangesNoFile) {
    const QString target = path("huge.cnc");
    writeAll(target, oldContent);
    h.click("mnurun1");
    h.enter("mnurad", "1e308");
    saveTo(target);
    ASSERT_EQ(h.platform.messages.size(), 1u);
    EXPECT_TRUE(h.platform.messages[0].text.contains(shownPath(target)));
    EXPECT_EQ(readAll(target), oldContent);
    EXPECT_TRUE(h.platform.writes.empty());
}

}  // namespace
}  // namespace holelayout::testing
