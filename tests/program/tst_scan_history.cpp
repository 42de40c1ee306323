/*
 * Checks the scan history from both ends: through a whole Program that scans small folders on
 * disk, and through ScanHistory and ScanRecord alone, which are filled by hand and read back.
 * init() lays out a fresh program folder for every test, start() builds a Program over it where a
 * test needs one, and runScan() starts one kind of scan and waits for its end. The tests then
 * compare the records in memory with those that ScanHistory::read() takes from the file.
 */
#include "platform/linux/posix_directory_walker.h"
#include "platform/path_text.h"
#include "program/program.h"
#include "program_parts.h"
#include "results/scan_history.h"
#include "scan/scan_engine.h"
#include "support/event_deadline.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

// Lets a Kind travel through the test table as a column of its own.
Q_DECLARE_METATYPE(ScanRecord::Kind)

// The history of scans: a record after each kind of scan, kept in the
// program folder within its bound, and read back as written.
class TestScanHistory : public QObject, ProgramParts<PosixDirectoryWalker> {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void eachScanKindLeavesOneRecord_data();
    void eachScanKindLeavesOneRecord();
    void agentPassWithNothingNewLeavesNoRecord();
    void chosenPathsAloneAreScannedAndTheScanListStays();
    void historyKeepsTheLastThousand();
    void recordsReadBackAsWritten();
    void removalsAreToldInTheLatestRecord();
    void linesThatAreNoRecordAreLeftOut();

private:
    void start();
    // Runs `kind` of scan to its end.
    void runScan(ScanRecord::Kind kind);
    QString m_tree;
    QString m_watched;
    // Built by start() and dropped by cleanup(); it stays null in the tests that use ScanHistory
    // alone.
    std::unique_ptr<Program> m_program;
};

// Qt Test calls this before each test function and each table row, so no history is carried over
// from one to the next.
void TestScanHistory::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    writeDefinitions(*m_folder, 3);
    writeRegistryCodes(*m_folder, {});
    m_tree = m_folder->makeFolder(u"tree"_s);
    m_watched = m_folder->makeFolder(u"watched"_s);
    // One bad file in each of two separate folders, so that the path in a record shows which
    // location was scanned. The content is a mere "x": the detection comes from the file name,
    // which is why the records say "name".
    m_folder->write(u"tree/bad1.exe"_s, "x");
    m_folder->write(u"watched/bad2.exe"_s, "x");
    m_folder->write(u"realtime.txt"_s, "\"OFF\"\r\n");
    m_folder->write(u"audio.txt"_s, "\"OFFPerm\"\r\n");
    m_folder->write(u"AutoScanStatus.txt"_s, "\"ON\"\r\n");
    m_folder->write(u"AutoScanType.txt"_s, "\"hour\"\r\n");
    m_folder->write(u"AutoScanTime.txt"_s, "\"1\"\r\n");
    m_folder->write(u"ScanTime.txt"_s, "\"1\"\r\n");
    m_folder->write(u"ScanStatus.txt"_s, "\"Day\"\r\n");
    m_folder->write(u"Scanlocation.txt"_s, "\"" + m_watched.toUtf8() + "\"\r\n");
    m_folder->write(u"scanlist.txt"_s, m_tree.toUtf8() + "\r\n");
    m_settings = std::make_unique<SettingsStore>(m_folder->path());
    m_database = std::make_unique<DefinitionDatabase>(m_folder->path(), u"pelltower9"_s);
}

void TestScanHistory::cleanup()
{
    // The Program has to go before the next init() replaces the folder, settings and database that
    // it was built beside.
    m_program.reset();
}

// Kept apart from init() so that a test can still add to the folder before the Program loads, or
// do without a Program.
void TestScanHistory::start()
{
    m_program = std::make_unique<Program>(programServices());
    m_program->load();
}

void TestScanHistory::runScan(ScanRecord::Kind kind)
{
    // The spy must be in place before the scan starts, or a jobDone sent during the start would be
    // missed.
    QSignalSpy done(&m_program->scanEngine(), &ScanEngine::jobDone);
    switch (kind) {
    case ScanRecord::Kind::Manual:
        QVERIFY(m_program->startManualScan());
        break;
    case ScanRecord::Kind::ChosenPaths:
        QVERIFY(m_program->scanPaths({m_watched}));
        break;
    // The last three kinds are started by calling their tick by hand, so the test waits for no
    // timer. No result is checked here; that a job ran shows in jobDone alone.
    case ScanRecord::Kind::Scheduled:
        m_program->tickScheduleScan();
        break;
    case ScanRecord::Kind::Countdown:
        m_program->tickFileSchedule();
        break;
    case ScanRecord::Kind::AgentPass:
        m_program->tickActiveAgent();
        break;
    }
    // A job may end within the call that started it. wait() looks only for a further signal, so
    // the count is asked first.
    QVERIFY(done.count() == 1 || done.wait(deadlineMs()));
}

void TestScanHistory::eachScanKindLeavesOneRecord_data()
{
    QTest::addColumn<ScanRecord::Kind>("kind");
    QTest::addColumn<QString>("location"); // relative to the program folder
    QTest::addColumn<QString>("found");
    QTest::newRow("manual") << ScanRecord::Kind::Manual << u"tree"_s << u"tree/bad1.exe"_s;
    QTest::newRow("chosen paths") << ScanRecord::Kind::ChosenPaths << u"watched"_s
                                  << u"watched/bad2.exe"_s;
    QTest::newRow("scheduled") << ScanRecord::Kind::Scheduled << u"tree"_s << u"tree/bad1.exe"_s;
    QTest::newRow("countdown") << ScanRecord::Kind::Countdown << u"watched"_s
                               << u"watched/bad2.exe"_s;
    QTest::newRow("agent pass that finds something new")
        << ScanRecord::Kind::AgentPass << u"watched"_s << u"watched/bad2.exe"_s;
}

void TestScanHistory::eachScanKindLeavesOneRecord()
{
    QFETCH(ScanRecord::Kind, kind);
    QFETCH(QString, location);
    QFETCH(QString, found);
    start();
    // Taken before the scan, as the record must bear the time of its start; the exact comparison
    // below relies on m_clock standing still meanwhile.
    const QDateTime startedAt = m_clock.now();
    runScan(kind);

    const QList<ScanRecord> records = ScanHistory::read(ScanHistory::pathIn(m_folder->path()));
    QCOMPARE(records, m_program->scanHistory().records()); // saved at once
    QCOMPARE(records.size(), 1);
    const ScanRecord &record = records.first();
    QCOMPARE(record.kind, kind);
    QCOMPARE(record.started, startedAt);
    QCOMPARE(record.locations, QList<QByteArray>{m_folder->filePath(location).toUtf8()});
    QVERIFY(record.filesLookedAt >= 1);
    QCOMPARE(record.detectionCount, 1);
    QCOMPARE(record.detections.size(), 1);
    QCOMPARE(record.detections.first().path, m_folder->filePath(found).toUtf8());
    QCOMPARE(record.detections.first().how, u"name"_s);
    QVERIFY(!record.detections.first().name.isEmpty());
    QVERIFY(!record.interrupted);
}

// The agent passes every second over the same files: only a pass that finds
// something the report lacks is recorded.
void TestScanHistory::agentPassWithNothingNewLeavesNoRecord()
{
    start();
    runScan(ScanRecord::Kind::AgentPass);
    // This pass finds bad2.exe again, which the report already has. runScan() waits for its end,
    // so the count of 1 below is not just read too early.
    runScan(ScanRecord::Kind::AgentPass);
    QCOMPARE(m_program->scanHistory().records().size(), 1);
    m_folder->write(u"watched/bad0.exe"_s, "x");
    runScan(ScanRecord::Kind::AgentPass);
    QCOMPARE(m_program->scanHistory().records().size(), 2);
}

// A scan of chosen paths looks at those alone, leaves the scan list as it
// was, and the next Start Scan is the whole manual scan again.
void TestScanHistory::chosenPathsAloneAreScannedAndTheScanListStays()
{
    // The byte 0xff is never valid in UTF-8, so the folder and its file are made with plain system
    // calls that take the bytes as they are. The folder lies outside both `tree` and `watched`, so
    // only choosing it leads there.
    const QByteArray odd = QFile::encodeName(m_folder->path()) + "/d\xff";
    QVERIFY(::mkdir(odd.constData(), 0755) == 0);
    const QByteArray oddFile = odd + "/bad0.exe";
    const int fd = ::open(oddFile.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    // Runs on an early return from a failed check too. The file goes first, since rmdir() takes
    // only an empty folder.
    const auto removeOdd = qScopeGuard([&] {
        ::unlink(oddFile.constData());
        ::rmdir(odd.constData());
    });
    start();
    // scanPaths() takes text; the comparison of raw paths below shows that this form leads back to
    // the very same bytes.
    const QString oddText = path_text::fromBytes(odd);
    QSignalSpy done(&m_program->scanEngine(), &ScanEngine::jobDone);
    // One folder and one single file are chosen. bad1.exe, which lies in the folder of the scan
    // list, must not turn up among the detections.
    QVERIFY(m_program->scanPaths({oddText, m_folder->filePath(u"watched/bad2.exe"_s)}));
    QVERIFY(done.wait(deadlineMs()));
    QList<QByteArray> found;
    for (const Detection &detection : m_program->scanEngine().detectionList().entries())
        found.append(detection.found.rawPath);
    // Makes the comparison independent of the order in which files were found; "d" sorts before
    // "watched".
    std::sort(found.begin(), found.end());
    QCOMPARE(found,
             (QList<QByteArray>{oddFile, m_folder->filePath(u"watched/bad2.exe"_s).toUtf8()}));
    QCOMPARE(m_folder->read(u"scanlist.txt"_s), m_tree.toUtf8() + "\r\n");
    // A scan of chosen paths leaves no timestamp.txt, while the manual scan below does.
    QVERIFY(!QFile::exists(m_folder->filePath(u"timestamp.txt"_s)));
    QCOMPARE(m_program->scanHistory().records().last().kind, ScanRecord::Kind::ChosenPaths);

    runScan(ScanRecord::Kind::Manual);
    QCOMPARE(m_program->scanHistory().records().last().kind, ScanRecord::Kind::Manual);
    QCOMPARE(m_program->scanHistory().records().last().locations,
             QList<QByteArray>{m_tree.toUtf8()});
    QVERIFY(QFile::exists(m_folder->filePath(u"timestamp.txt"_s)));
    // An empty choice is refused rather than taken as a wish to scan everything.
    QVERIFY(!m_program->scanPaths({}));
}

void TestScanHistory::historyKeepsTheLastThousand()
{
    const QString path = ScanHistory::pathIn(m_folder->path());
    ScanHistory history(path);
    history.load();
    const QDateTime first(QDate(2027, 1, 1), QTime(0, 0));
    // filesLookedAt carries the running number, so the records at both ends tell which ones were
    // kept: 0 to 4 are dropped and 5 becomes the first. append() must still succeed beyond the
    // bound.
    for (int i = 0; i < ScanHistory::kMaxRecords + 5; ++i) {
        ScanRecord record;
        record.started = first.addSecs(i);
        record.filesLookedAt = i;
        QVERIFY(history.append(record));
    }
    QCOMPARE(history.records().size(), ScanHistory::kMaxRecords);
    QCOMPARE(history.records().first().filesLookedAt, 5); // the five oldest went
    QCOMPARE(history.records().last().filesLookedAt, ScanHistory::kMaxRecords + 4);
    QCOMPARE(ScanHistory::read(path), history.records());
    // One line break for each record: the file is held to the bound as well, not just the list in
    // memory.
    QCOMPARE(m_folder->read(ScanHistory::fileName()).count('\n'), ScanHistory::kMaxRecords);

    // One record lists its first thousand detections and counts them all.
    ScanRecord many;
    many.started = first;
    for (int i = 0; i < ScanRecord::kMaxListed + 10; ++i)
        many.addDetection({"/x/" + QByteArray::number(i), u"Bad"_s, u"name"_s});
    QCOMPARE(many.detections.size(), ScanRecord::kMaxListed);
    // The count runs on after the list is full, so the size of the list can't stand in for the
    // number found.
    QCOMPARE(many.detectionCount, ScanRecord::kMaxListed + 10);
}

// The JSON keeps every byte of a path: text when it is UTF-8, base64 beside
// a null when it is not, as brindle-scan's other JSON does.
void TestScanHistory::recordsReadBackAsWritten()
{
    ScanRecord record;
    record.started = QDateTime(QDate(2027, 1, 3), QTime(12, 30, 5, 250));
    record.kind = ScanRecord::Kind::ChosenPaths;
    // One path that is UTF-8 and one that is not, to take both ways through the JSON.
    record.locations = {"/home/u/Downloads", "/home/u/d\xff\xfe"};
    record.filesLookedAt = 42;
    record.addDetection({"/home/u/d\xff\xfe/MSBLAST.EXE", u"W32.Blaster"_s, u"name"_s});
    record.addDetection({"/home/u/Downloads/notes.txt", u"EICAR-Test-File"_s, u"content"_s});
    record.ignoredCount = 1;
    record.addRemoved("/home/u/Downloads/notes.txt", true);
    record.addRemoved("/home/u/d\xff\xfe/MSBLAST.EXE", false);
    record.durationMs = 1250;
    record.interrupted = true;

    const QJsonObject json = record.toJson();
    QCOMPARE(json.value(u"kind"_s).toString(), u"chosen paths"_s);
    // Local time without an offset, with the milliseconds kept: 5 s and 250 ms become "05.250".
    QCOMPARE(json.value(u"started"_s).toString(), u"2027-01-03T12:30:05.250"_s);
    const QJsonObject odd = json.value(u"locations"_s).toArray().at(1).toObject();
    QVERIFY(odd.value(u"path"_s).isNull());
    QCOMPARE(odd.value(u"path_base64"_s).toString(),
             QString::fromLatin1(QByteArray("/home/u/d\xff\xfe").toBase64()));
    QCOMPARE(json.value(u"detections"_s).toArray().at(1).toObject().value(u"path"_s).toString(),
             u"/home/u/Downloads/notes.txt"_s);
    QCOMPARE(json.value(u"removed_count"_s).toInteger(), 2);

    // Compares the whole record, so a field that is written but not read back would show here.
    QCOMPARE(ScanRecord::fromJson(json), std::optional<ScanRecord>(record));
}

// What the removal takes after a scan is told in that scan's record, and
// saved with it; with no record yet there is nothing to tell it in.
void TestScanHistory::removalsAreToldInTheLatestRecord()
{
    const QString path = ScanHistory::pathIn(m_folder->path());
    ScanHistory history(path);
    history.load();
    // Before the first append() there is no latest record, and the call answers false.
    QVERIFY(!history.addRemovedToLatest("/x/a.exe", true));
    ScanRecord older;
    older.started = QDateTime(QDate(2027, 1, 3), QTime(8, 0));
    ScanRecord latest = older;
    latest.started = older.started.addSecs(60);
    QVERIFY(history.append(older));
    QVERIFY(history.append(latest));
    // true files the path under `quarantined`, false under `deleted`, and both add to
    // removedCount, which ends at 2.
    QVERIFY(history.addRemovedToLatest("/x/a.exe", true));
    QVERIFY(history.addRemovedToLatest("/x/b.exe", false));
    const QList<ScanRecord> read = ScanHistory::read(path);
    QCOMPARE(read.size(), 2);
    // The earlier record comes back from the file unchanged, so the removals went to the last one
    // only.
    QCOMPARE(read.first(), older);
    QCOMPARE(read.last().quarantined, QList<QByteArray>{"/x/a.exe"});
    QCOMPARE(read.last().deleted, QList<QByteArray>{"/x/b.exe"});
    QCOMPARE(read.last().removedCount, 2);
}

void TestScanHistory::linesThatAreNoRecordAreLeftOut()
{
    ScanRecord record;
    record.started = QDateTime(QDate(2027, 1, 3), QTime(8, 0));
    // Compact keeps the record on one line, as the file holds one record a line; indented JSON
    // would be split into pieces.
    const QByteArray good = QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact);
    QJsonObject badKind = record.toJson();
    badKind.insert(u"kind"_s, u"weekly"_s);
    // Six lines: a good record, broken JSON, an object with an unknown kind, JSON that is no
    // object, the good record again, and half a record without a line break, as a write cut short
    // would leave. Only the two good ones come back, and a bad line doesn't stop the reading of
    // those after it.
    m_folder->write(ScanHistory::fileName(),
                    good + "\n{not json\n" + QJsonDocument(badKind).toJson(QJsonDocument::Compact) +
                        "\n[1,2]\n" + good + "\n" + good.left(good.size() / 2));
    QCOMPARE(ScanHistory::read(ScanHistory::pathIn(m_folder->path())),
             (QList<ScanRecord>{record, record}));
}

QTEST_MAIN(TestScanHistory)
#include "tst_scan_history.moc"
