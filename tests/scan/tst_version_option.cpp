// `--version` of the program and of brindle-scan, each run as built, on a
// program folder whose databases and hash lists the test wrote itself.

#include "core/general_date.h"
#include "support/event_deadline.h"
#include "support/hash_list_files.h"
#include "support/scan_fixture.h"
#include "support/temp_program_folder.h"
#include "update/set_manifest.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

// What one run left behind. The exit code stays -1 unless the process ended by itself in time, so
// a failed start, a crash or a timeout fails the callers' comparison with 0.
struct VersionRun {
    int exitCode = -1;
    QStringList lines;
    QByteArray err;
};

// Runs an executable to its end with no display at all: `--version` must
// not need one.
VersionRun runVersion(const QString &executable, const QStringList &arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes as well, or a platform chosen in the test's own environment would be
    // inherited and could hide a need for a display.
    for (const QString &name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
        environment.remove(name);
    tool.setProcessEnvironment(environment);
    tool.start(executable, arguments);
    VersionRun run;
    if (!tool.waitForFinished(deadlineMs(60000)) || tool.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = tool.exitCode();
    // Skipping empty parts drops the piece after the last newline, so the list holds just the
    // printed lines. Blank lines between them would go unnoticed.
    run.lines = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    run.err = tool.readAllStandardError();
    return run;
}

// Three definitions and four content signatures in two lists.
void fillProgramFolder(const TempProgramFolder &program)
{
    writeScanDatabases(program.path(),
                       {{u"worm.exe"_s, u"Worm"_s, u"Virus"_s, u"High"_s, u"Eats files"_s},
                        {u"spy.dll"_s, u"Spy"_s, u"Spyware"_s, u"Medium"_s, u"Watches"_s},
                        {u"dialer.exe"_s, u"Dialer"_s, u"Dialer"_s, u"Low"_s, u"Calls"_s}},
                       {}, u"secret"_s);
    // Holds the same word that writeScanDatabases was given above, here in quotes and with a line
    // end. Change the two together.
    program.write(u"DatabasePassword.txt"_s, "\"secret\"\r\n");
    const QString signatures = program.filePath(u"signatures"_s);
    // Three entries here and one in the second list, which has the other format, add up to the 4
    // that expectedReport names.
    writeHashList(signatures, u"first.hsb"_s,
                  hsbLine("one", "One") + hsbLine("two", "Two") + hsbLine("three", "Three"));
    writeHashList(signatures, u"second.hdb"_s, hdbLine("four", "Four"));
}

// The five lines in the order they are printed. The counts are those of fillProgramFolder and must
// change with it. Only the date line differs between callers, so they pass it in.
QStringList expectedReport(const TempProgramFolder &program, const QString &dateLine)
{
    return {u"Brindle Antivirus and Antispyware 3.3.1"_s, dateLine, u"Definitions: 3"_s,
            u"Content signatures: 4"_s, u"Program folder: "_s + program.path()};
}

// The date line expected when no signing time can be used: the database file's own modification
// time, without the "(signed)" ending. It is read from the disk because the file was written
// moments ago, by the test itself.
QString fileDateLine(const TempProgramFolder &program)
{
    const QDateTime modified = QFileInfo(program.filePath(u"DatabaseMain12.mdb"_s)).lastModified();
    return u"Date of definitions: "_s + GeneralDate::dateAndTime(modified);
}

} // namespace

// Each test fills a temporary folder, runs a built executable on it through runVersion and
// compares the whole output with lines built here. The executables' paths come from
// BRINDLE_SCAN_TOOL and BRINDLE_PROGRAM. If one is unset its path is empty, and the test that
// needs it fails.
class VersionOptionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scanToolReportsTheFolder_data();
    void scanToolReportsTheFolder();
    void programReportsTheFolderBesideIt();
    void emptyFolderReportsNothingKnown();
    void installedSetGivesItsSerialAndTime_data();
    void installedSetGivesItsSerialAndTime();
};

void VersionOptionTest::scanToolReportsTheFolder_data()
{
    QTest::addColumn<QByteArray>("signedSetting");
    QTest::addColumn<bool>("signedDate");
    QTest::newRow("unsigned database: the file's date") << QByteArray() << false;
    QTest::newRow("signed database: the signature's time") << QByteArray("1700000000") << true;
    // Text that is no number must not give a wrong date or fail the run: the report is the same as
    // with no signing time at all.
    QTest::newRow("unreadable signing time: the file's date") << QByteArray("soon") << false;
}

void VersionOptionTest::scanToolReportsTheFolder()
{
    QFETCH(QByteArray, signedSetting);
    QFETCH(bool, signedDate);
    TempProgramFolder program;
    fillProgramFolder(program);
    // For the unsigned row the file is not written at all, which is a different case from an empty
    // file.
    if (!signedSetting.isEmpty())
        program.write(u"DefinitionsSigned.txt"_s, signedSetting);

    const VersionRun run = runVersion(qEnvironmentVariable("BRINDLE_SCAN_TOOL"),
                                      {u"--version"_s, u"--program-folder"_s, program.path()});
    QCOMPARE(run.exitCode, 0);
    const QString dateLine =
        signedDate ? u"Date of definitions: "_s +
                         GeneralDate::dateAndTime(QDateTime::fromSecsSinceEpoch(1700000000)) +
                         u" (signed)"_s
                   : fileDateLine(program);
    QCOMPARE(run.lines, expectedReport(program, dateLine));
}

// The program's --version starts no windows' library (no display is given)
// and takes no lock: it reads the folder beside the executable.
void VersionOptionTest::programReportsTheFolderBesideIt()
{
    TempProgramFolder program;
    fillProgramFolder(program);
    // The program gets no folder argument, so the copy has to lie in the prepared folder. Run from
    // where it was built, it would report on another one.
    const QString copied = program.filePath(u"brindle"_s);
    QVERIFY(QFile::copy(qEnvironmentVariable("BRINDLE_PROGRAM"), copied));

    const VersionRun run = runVersion(copied, {u"--version"_s});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines, expectedReport(program, fileDateLine(program)));
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    QVERIFY(!program.exists(u"brindle.lock"_s));
}

void VersionOptionTest::emptyFolderReportsNothingKnown()
{
    TempProgramFolder program;
    // The options stand in the opposite order to the other tests, so this run also shows that
    // --version does not cut off the reading of what follows or precedes it.
    const VersionRun run = runVersion(qEnvironmentVariable("BRINDLE_SCAN_TOOL"),
                                      {u"--program-folder"_s, program.path(), u"--version"_s});
    QCOMPARE(run.exitCode, 0);
    // Knowing nothing is no error: the exit code is 0 and the report keeps its five lines. Of the
    // definitions line only the start is compared, as the reason in brackets is left open.
    QCOMPARE(run.lines.size(), 5);
    QCOMPARE(run.lines.at(1), u"Date of definitions: none (no database)"_s);
    QVERIFY2(run.lines.at(2).startsWith(u"Definitions: none ("_s), qPrintable(run.lines.at(2)));
    QCOMPARE(run.lines.at(3), u"Content signatures: 0"_s);
}

// With a signed set installed, its serial is the definitions' version and
// its signed time their date, before an older signed database's time; an
// unreadable manifest is no set.
void VersionOptionTest::installedSetGivesItsSerialAndTime_data()
{
    QTest::addColumn<QByteArray>("manifestText");
    QTest::addColumn<bool>("setRead");
    QTest::addColumn<bool>("ofProgram");
    SetManifest set;
    // The set's time is later than the 1700000000 that the test writes as the database's own
    // signing time, so the date line shows which of the two was used.
    set.serial = 42;
    set.signedAt = 1750000000;
    // The entry describes the three bytes "abc", not the database that fillProgramFolder writes.
    // The set is still expected in the report, so these rows rest on the manifest's text alone.
    set.entries.append({u"DatabaseMain12.mdb"_s, 3, SetManifest::sha256Of("abc")});
    QTest::newRow("brindle-scan, set 42") << set.text() << true << false;
    QTest::newRow("brindle, set 42") << set.text() << true << true;
    // Serial 43 stands in the rejected text so that a reader taking it anyway would print an extra
    // line and fail the comparison.
    QTest::newRow("brindle-scan, not a manifest")
        << QByteArray("brindle-set 9\nserial 43\n") << false << false;
}

void VersionOptionTest::installedSetGivesItsSerialAndTime()
{
    QFETCH(QByteArray, manifestText);
    QFETCH(bool, setRead);
    QFETCH(bool, ofProgram);
    TempProgramFolder program;
    fillProgramFolder(program);
    program.write(u"DefinitionsSigned.txt"_s, "1700000000");
    program.write(SetManifest::fileName(), manifestText);

    VersionRun run;
    if (ofProgram) {
        const QString copied = program.filePath(u"brindle"_s);
        QVERIFY(QFile::copy(qEnvironmentVariable("BRINDLE_PROGRAM"), copied));
        run = runVersion(copied, {u"--version"_s});
    } else {
        run = runVersion(qEnvironmentVariable("BRINDLE_SCAN_TOOL"),
                         {u"--version"_s, u"--program-folder"_s, program.path()});
    }
    QCOMPARE(run.exitCode, 0);
    // Without a readable set the date falls back to the database's signing time, not to the file's
    // date, so the line ends in "(signed)" in every row.
    const qint64 signedAt = setRead ? 1750000000 : 1700000000;
    QStringList expected = expectedReport(
        program, u"Date of definitions: "_s +
                     GeneralDate::dateAndTime(QDateTime::fromSecsSinceEpoch(signedAt)) +
                     u" (signed)"_s);
    // Index 2 puts the set between the date line and the definitions count, making six lines. With
    // no set read, the report keeps its usual five.
    if (setRead)
        expected.insert(2, u"Definition set: 42"_s);
    QCOMPARE(run.lines, expected);
}

// The guiless main creates no GUI application, so the test itself needs no display either.
QTEST_GUILESS_MAIN(VersionOptionTest)
#include "tst_version_option.moc"
