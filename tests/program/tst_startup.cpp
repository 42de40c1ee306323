/*
 * Runs the program's start-up against temporary folders and checks the state it leaves behind. A
 * test writes setting files or databases into a TempProgramFolder, changes the fakes in a Run
 * where it needs to, and calls start(), which builds the services over that folder and passes them
 * to runStartup. Results come back in run.state, in the two status boxes, in the sound mode and in
 * the recorded sounds. The folder has to be filled before start(), because its files are read
 * during that call. The test of the date line skips this path and calls definitionsDateLine
 * directly.
 */
#include "core/sound_cue.h"
#include "core/status_box.h"
#include "program/startup.h"
#include "program_fixture.h"

#include <QDir>
#include <QTimeZone>

using namespace brindle;
using namespace brindle::test;

// Start-up over a prepared program folder: the figures, texts and timer
// decisions a user sees when the program opens.
class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lastScanTime_data();
    void lastScanTime();
    void activeAgentDecision_data();
    void activeAgentDecision();
    void countdownTimers_data();
    void countdownTimers();
    void definitionFiguresAndStatusBoxes();
    void missingDatabasesAreReportedAndStartupGoesOn();
    void wrongPasswordIsReported();
    void scanListSources_data();
    void scanListSources();
    void defaultScanLocationAndSoundMode();
    void welcomeCueFollowsSoundMode_data();
    void welcomeCueFollowsSoundMode();
    void databaseDateIsShortDateAndLongTime_data();
    void databaseDateIsShortDateAndLongTime();
    void leftoversOfKilledSavesAreRemoved();
    void cutOffSetInstallIsEndedBeforeTheDefinitionsAreRead_data();
    void cutOffSetInstallIsEndedBeforeTheDefinitionsAreRead();

private:
    // Holds what a test sets before start() and reads after it. The settings store, the database
    // and the cue are locals of start() and end with it, so whatever a test looks at later must
    // live here.
    struct Run {
        StatusBox scanBox;
        StatusBox firewallBox;
        SoundMode mode;
        RecordingSoundOutput sound;
        // One root by default; scanListSources replaces the list before it calls start().
        FixedDrives drives{QStringList{QStringLiteral("/")}};
        StartupState state;
    };
    void start(const TempProgramFolder &folder, Run &run);
};

// Puts the start-up together for one folder. The password given to the database matches the one
// writeDefinitions uses when a test names none; if the two drift apart, the tests that count
// definitions read 0.
void TestStartup::start(const TempProgramFolder &folder, Run &run)
{
    SettingsStore settings(folder.path());
    DefinitionDatabase database(folder.path(), QStringLiteral("pelltower9"));
    // The cue gets the same mode object that runStartup gets. The welcome tests rely on this
    // sharing: audio.txt decides the mode, and the mode decides whether the cue sounds.
    SoundCue cue(run.sound, folder.path(), run.mode);
    run.state = runStartup(StartupServices{settings, database, run.drives, run.scanBox,
                                           run.firewallBox, run.mode, cue, QStringLiteral("/")});
}

void TestStartup::lastScanTime_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");
    // A file that exists but holds nothing gives this text, not an empty string.
    QTest::newRow("empty file") << QByteArray() << "Never.";
    // The CR and LF come back with the time, so trimming the stored value would fail this row.
    QTest::newRow("a time, kept exactly as stored") << QByteArray("09:41:07\r\n") << "09:41:07\r\n";
}

void TestStartup::lastScanTime()
{
    QFETCH(QByteArray, stored);
    TempProgramFolder folder;
    folder.write(QStringLiteral("timestamp.txt"), stored);
    Run run;
    start(folder, run);
    // QTEST takes the expected value from the row's column of that name, so "shown" needs no
    // QFETCH.
    QTEST(run.state.lastScanTime, "shown");
}

void TestStartup::activeAgentDecision_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("console");
    // No stored value counts as ON: the agent runs after a start with an empty realtime.txt.
    QTest::newRow("empty starts the agent") << QByteArray() << true << "ON";
    // The stored word carries quotes and a line end, while the console status is the bare word.
    QTest::newRow("OFF keeps it stopped") << QByteArray("\"OFF\"\r\n") << false << "OFF";
    QTest::newRow("ON") << QByteArray("\"ON\"\r\n") << true << "ON";
}

void TestStartup::activeAgentDecision()
{
    QFETCH(QByteArray, stored);
    TempProgramFolder folder;
    folder.write(QStringLiteral("realtime.txt"), stored);
    Run run;
    start(folder, run);
    QTEST(run.state.activeAgent.running(), "running");
    QTEST(run.state.activeAgent.consoleStatus(), "console");
}

void TestStartup::countdownTimers_data()
{
    QTest::addColumn<QByteArray>("scanTime");
    QTest::addColumn<QByteArray>("scanStatus");
    QTest::addColumn<QByteArray>("updateStatus");
    QTest::addColumn<bool>("fileTimer");
    QTest::addColumn<bool>("updateTimer");
    // ScanTime.txt decides here: its OFF keeps the file timer stopped although ScanStatus.txt
    // names a schedule. The update timer follows its own file and runs.
    QTest::newRow("OFF wins over Week")
        << QByteArray("\"OFF\"") << QByteArray("\"Week\"") << QByteArray("\"ON\"") << false << true;
    // The opposite case: TurnOFF in ScanStatus.txt does not stop the file timer while ScanTime.txt
    // holds a number.
    QTest::newRow("TurnOFF only marks") << QByteArray("\"600\"") << QByteArray("\"TurnOFF\"")
                                        << QByteArray("\"OFF\"") << true << false;
    // The two defaults differ: with three empty files the file timer runs and the update timer
    // does not.
    QTest::newRow("nothing stored")
        << QByteArray() << QByteArray() << QByteArray() << true << false;
}

void TestStartup::countdownTimers()
{
    QFETCH(QByteArray, scanTime);
    QFETCH(QByteArray, scanStatus);
    QFETCH(QByteArray, updateStatus);
    TempProgramFolder folder;
    folder.write(QStringLiteral("ScanTime.txt"), scanTime);
    folder.write(QStringLiteral("ScanStatus.txt"), scanStatus);
    folder.write(QStringLiteral("Autodatestatus.txt"), updateStatus);
    Run run;
    start(folder, run);
    QTEST(run.state.fileSchedule.timerRunning(), "fileTimer");
    QTEST(run.state.autoUpdate.timerRunning(), "updateTimer");
}

void TestStartup::definitionFiguresAndStatusBoxes()
{
    TempProgramFolder folder;
    writeDefinitions(folder, 250);
    // The repeated code is counted again, so these entries add 3, not 2, to the protection figure.
    writeRegistryCodes(folder,
                       {QStringLiteral("{AAA}"), QStringLiteral("bar"), QStringLiteral("bar")});
    // Two content signatures: one by size and hash, one as sha256sum writes it.
    folder.makeFolder(QStringLiteral("signatures"));
    folder.write(QStringLiteral("signatures/eicar.hsb"),
                 "275a021bbfb6489e54d471899f7db9d1663fc695ec2fe2a2c4538aabf651fd0f:68:"
                 "Eicar-Test-Signature\r\n");
    folder.write(QStringLiteral("signatures/known.sha256"),
                 "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03  "
                 "hello.txt\n");
    Run run;
    start(folder, run);

    // The real counts, nothing added.
    QCOMPARE(run.state.figureD, 250);
    QCOMPARE(run.state.definitionsCountLine,
             QStringLiteral("Number of definitions in the database: 250"));
    // 250 definitions, 3 registry codes and 2 content signatures make the 255 that the protection
    // line must show.
    QCOMPARE(run.state.figureP, 250 + 3 + 2);
    QCOMPARE(run.state.protectionLine,
             QStringLiteral("Protecting you against: 255 Viruses / Spyware Problems."));
    // The scan box tells the 250 definitions alone, not the sum of 255.
    QCOMPARE(
        run.scanBox.text(),
        QStringLiteral(
            "++----STATUS BOX----++\r\nAntivirus and Antispyware Definition Database Loaded...\r\n"
            "Number of definitions in the Antivirus and Antispyware database: 250"));
    QCOMPARE(run.firewallBox.text(),
             QStringLiteral("++----STATUS BOX----++\r\n-- Blacklisted IP Database Loaded..."));
    QVERIFY(run.state.databaseProblems.isEmpty());
    QVERIFY(run.state.databaseDateLine.startsWith(
        QStringLiteral("Date of Antivirus / Antispyware Deinfitions: ")));
    // The fixed text before the date is 45 characters long, so at least two characters must follow
    // it. The date itself belongs to a file written just now and can't be compared with a
    // constant.
    QVERIFY(run.state.databaseDateLine.size() > 46);
}

// With neither definitions nor registry codes written, start-up still returns a full state: zero
// figures, an empty list and one problem for each of the two databases. The absent signatures
// folder adds no third problem.
void TestStartup::missingDatabasesAreReportedAndStartupGoesOn()
{
    TempProgramFolder folder;
    Run run;
    start(folder, run);
    QCOMPARE(run.state.figureD, 0);
    QCOMPARE(run.state.figureP, 0);
    QCOMPARE(run.state.databaseProblems.size(), 2);
    QVERIFY(run.state.definitionList.isEmpty());
    QVERIFY(run.scanBox.text().endsWith(QStringLiteral("database: 0")));
}

void TestStartup::wrongPasswordIsReported()
{
    TempProgramFolder folder;
    writeDefinitions(folder, 3, QStringLiteral("another"));
    // The registry codes are present so that the single problem counted below can come from the
    // definitions alone.
    writeRegistryCodes(folder, {QStringLiteral("x")});
    Run run;
    start(folder, run);
    QCOMPARE(run.state.figureD, 0);
    QCOMPARE(run.state.databaseProblems.size(), 1);
    // The size check above guarantees that first() has an entry to read.
    QVERIFY2(!run.state.databaseProblems.first().contains(QStringLiteral("pelltower9")),
             "the password must never be shown");
}

void TestStartup::scanListSources_data()
{
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QStringList>("roots");
    QTest::addColumn<QStringList>("scanList");
    QTest::addColumn<bool>("noDrives");
    QTest::newRow("nothing saved: the drive roots")
        << QByteArray() << QStringList{QStringLiteral("/"), QStringLiteral("/home")}
        << QStringList{QStringLiteral("/"), QStringLiteral("/home")} << false;
    QTest::newRow("a saved list is kept as saved, duplicates removed")
        << QByteArray("C:\\\r\nD:\\\r\nC:\\\r\nc:\\\r\n") << QStringList{QStringLiteral("/")}
        << QStringList{QStringLiteral("C:\\"), QStringLiteral("D:\\"), QStringLiteral("c:\\")}
        << false;
    // The flag needs both an empty saved list and no roots, as the first row shows that roots
    // alone fill the list.
    QTest::newRow("no drives at all") << QByteArray() << QStringList{} << QStringList{} << true;
}

void TestStartup::scanListSources()
{
    QFETCH(QByteArray, saved);
    TempProgramFolder folder;
    folder.write(QStringLiteral("scanlist.txt"), saved);
    Run run;
    QFETCH(QStringList, roots);
    // The roots have to be replaced before start(), which hands the drives to runStartup.
    run.drives.roots = roots;
    start(folder, run);
    QTEST(run.state.scanList, "scanList");
    QTEST(run.state.noDrivesFound, "noDrives");
}

void TestStartup::defaultScanLocationAndSoundMode()
{
    TempProgramFolder folder;
    // The comma belongs to the path: the text between the quotes is one value and must not be
    // split.
    folder.write(QStringLiteral("Scanlocation.txt"), "\"/home/user, Old\"\r\n");
    folder.write(QStringLiteral("audio.txt"), "\"OFFTemp\"\r\n");
    // This value is stored without quotes and is still read as ON.
    folder.write(QStringLiteral("Autoscan.txt"), "ON\r\n");
    Run run;
    start(folder, run);
    QCOMPARE(run.state.defaultScanLocation, QStringLiteral("/home/user, Old"));
    QCOMPARE(run.state.currentLocation, QStringLiteral("/"));
    QCOMPARE(run.mode.value(), QStringLiteral("OFFTemp"));
    QCOMPARE(run.state.autoscanStatusLabel, QStringLiteral("Automatic Scanning Status: ON"));
}

void TestStartup::welcomeCueFollowsSoundMode_data()
{
    QTest::addColumn<QByteArray>("audio");
    QTest::addColumn<QStringList>("played");
    // An empty audio.txt counts as sound on, in line with the ON default of the agent.
    QTest::newRow("empty mode plays") << QByteArray() << QStringList{QStringLiteral("Welcome.WAV")};
    QTest::newRow("ONTemp plays") << QByteArray("\"ONTemp\"")
                                  << QStringList{QStringLiteral("Welcome.WAV")};
    QTest::newRow("OFFPerm is silent") << QByteArray("\"OFFPerm\"") << QStringList{};
    QTest::newRow("OFFTemp is silent") << QByteArray("\"OFFTemp\"") << QStringList{};
}

void TestStartup::welcomeCueFollowsSoundMode()
{
    QFETCH(QByteArray, audio);
    TempProgramFolder folder;
    folder.write(QStringLiteral("audio.txt"), audio);
    Run run;
    start(folder, run);
    // The output records the names of the sounds instead of playing them, so an empty list means
    // silence.
    QTEST(run.sound.played, "played");
}

void TestStartup::databaseDateIsShortDateAndLongTime_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("line");
    // The locale's short date and its long time with the seconds, no zone.
    QTest::newRow("en_US") << "en_US"
                           << "Date of Antivirus / Antispyware Deinfitions: 8/12/08 9:05:07 AM";
    QTest::newRow("de_DE") << "de_DE"
                           << "Date of Antivirus / Antispyware Deinfitions: 12.08.08 09:05:07";
    QTest::newRow("en_GB") << "en_GB"
                           << "Date of Antivirus / Antispyware Deinfitions: 12/08/2008 09:05:07";
    QTest::newRow("ja_JP")
        << "ja_JP"
        << QStringLiteral("Date of Antivirus / Antispyware Deinfitions: 2008/08/12 9時05分07秒");
}

void TestStartup::databaseDateIsShortDateAndLongTime()
{
    QFETCH(QString, locale);
    // A fixed moment in UTC makes the result independent of the machine's zone. 12 August tells
    // the orders of day and month apart: en_US puts the 8 first, en_GB the 12. The expected texts
    // rest on Qt's locale data.
    const QDateTime modified(QDate(2008, 8, 12), QTime(9, 5, 7), QTimeZone::utc());
    QTEST(definitionsDateLine(modified, QLocale(locale)), "line");
}

// The macro needs just the class declaration, so tests defined below it run as well.
QTEST_GUILESS_MAIN(TestStartup)
// A save killed half-way leaves its temporary file beside the setting; the
// next start removes it and nothing else.
void TestStartup::leftoversOfKilledSavesAreRemoved()
{
    TempProgramFolder folder;
    folder.write(QStringLiteral("realtime.txt"), "\"OFF\"\r\n");
    // A leftover is known by its whole shape: a leading dot, the setting's name, the save marker
    // and a suffix.
    folder.write(QStringLiteral(".realtime.txt.brindle-save-Ab12Cd"), "\"O");
    folder.write(QStringLiteral(".scanlist.txt.brindle-save-x9Y8z7"), "/ho");
    // It has the marker and a suffix but no leading dot, so it counts as the user's file and must
    // survive.
    folder.write(QStringLiteral("notes.brindle-save-Ab12Cd"), "the user's");
    Run run;
    start(folder, run);
    // Without QDir::Hidden the dot files would be missing from the listing and the test would pass
    // even if they were still there. The parentheses around the expected list keep its comma from
    // splitting the macro's arguments.
    QCOMPARE(
        QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        (QStringList{QStringLiteral("notes.brindle-save-Ab12Cd"), QStringLiteral("realtime.txt")}));
    // The setting comes from the complete file, not from the cut-off text beside it.
    QVERIFY(!run.state.activeAgent.running());
}

void TestStartup::cutOffSetInstallIsEndedBeforeTheDefinitionsAreRead_data()
{
    QTest::addColumn<bool>("journalWritten");
    QTest::addColumn<qsizetype>("definitions");
    // The journal is what separates the rows. With it the staged set of 5 replaces the old one;
    // without it the staged files are dropped and the old 2 remain.
    QTest::newRow("journal written: the new set is finished") << true << qsizetype(5);
    QTest::newRow("only staged: the old set stays") << false << qsizetype(2);
}

void TestStartup::cutOffSetInstallIsEndedBeforeTheDefinitionsAreRead()
{
    QFETCH(bool, journalWritten);
    // A second folder serves just to produce a database file with 5 definitions, whose bytes are
    // then copied into the staging folder.
    TempProgramFolder staged;
    writeDefinitions(staged, 5);
    TempProgramFolder folder;
    writeDefinitions(folder, 2);
    folder.makeFolder(QStringLiteral(".set-staging"));
    folder.write(QStringLiteral(".set-staging/DatabaseMain12.mdb"),
                 staged.read(QStringLiteral("DatabaseMain12.mdb")));
    if (journalWritten)
        folder.write(QStringLiteral("SetInstall.journal"),
                     "brindle-set-install 1\nmove DatabaseMain12.mdb\n");
    Run run;
    start(folder, run);
    // The count shows the order of steps: had the definitions been read before the install was
    // ended, the first row would give 2 instead of 5.
    QTEST(qsizetype(run.state.figureD), "definitions");
    // Both traces must be gone in either row, or the next start would find the same install again.
    QVERIFY(!folder.exists(QStringLiteral("SetInstall.journal")));
    QVERIFY(!folder.exists(QStringLiteral(".set-staging")));
}

#include "tst_startup.moc"
