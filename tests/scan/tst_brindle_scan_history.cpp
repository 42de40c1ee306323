/*
 * Writes two scan records into a temporary program folder through ScanHistory, then runs the scan
 * tool on that folder and compares its raw output with them. Qt Test calls initTestCase before the
 * other slots, so the folder and m_written are filled once and only read afterwards. The empty
 * case uses a folder of its own, so the shared records cannot reach it.
 */
#include "results/scan_history.h"
#include "scan_tool_run.h"

#include <QJsonDocument>
#include <QTest>

using namespace brindle;
using namespace brindle::test;

// brindle-scan --history prints the program folder's history of scans, in
// rows for a reader and in JSON Lines that keep every byte.
class BrindleScanHistoryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void rowsAndJson();
    void emptyHistory();

private:
    TempProgramFolder m_program;
    QList<ScanRecord> m_written;
};

void BrindleScanHistoryTest::initTestCase()
{
    QVERIFY2(!scanTool().isEmpty(), "BRINDLE_SCAN_TOOL names no tool");
    ScanHistory history(ScanHistory::pathIn(m_program.path()));
    ScanRecord manual;
    manual.started = QDateTime(QDate(2027, 1, 2), QTime(18, 4, 9));
    // The lone 0xff byte is not valid UTF-8, so a path that passed through a QString on its way
    // would not come back equal.
    manual.locations = {"/home/u", "/srv/d\xff"};
    manual.filesLookedAt = 1200;
    manual.addDetection({"/srv/d\xff/MSBLAST.EXE", u"W32.Blaster"_s, u"name"_s});
    manual.addDetection({"/home/u/a\tb\x1b[2J.txt", u"EICAR-Test-File"_s, u"content"_s});
    manual.ignoredCount = 2;
    manual.addRemoved("/srv/d\xff/MSBLAST.EXE", true);
    manual.durationMs = 2340;
    ScanRecord countdown;
    countdown.started = QDateTime(QDate(2027, 1, 3), QTime(7, 0));
    countdown.kind = ScanRecord::Kind::Countdown;
    countdown.locations = {"/home/u/Downloads"};
    countdown.filesLookedAt = 7;
    countdown.interrupted = true;
    m_written = {manual, countdown};
    for (const ScanRecord &record : std::as_const(m_written))
        QVERIFY(history.append(record));
}

void BrindleScanHistoryTest::rowsAndJson()
{
    const RawRun rows = runToolRaw({u"--program-folder"_s, m_program.path(), u"--history"_s});
    QCOMPARE(rows.exitCode, 0);
    // Rows keep the 0xff byte but must stay one line with fixed columns: the tab inside the file
    // name becomes a space and the escape byte a "?". The duration is shown in seconds to one
    // decimal, so 2340 ms gives 2.3, and an unset one gives 0.0.
    QCOMPARE(rows.out,
             QByteArray("2027-01-02 18:04:09\tmanual\t1200\t2\t2\t1\t2.3\t/home/u; /srv/d\xff\n"
                        "\t/srv/d\xff/MSBLAST.EXE\tW32.Blaster\tname\n"
                        "\t/home/u/a b?[2J.txt\tEICAR-Test-File\tcontent\n"
                        "2027-01-03 07:00:00\tcountdown (stopped)\t7\t0\t0\t0\t0.0\t"
                        "/home/u/Downloads\n"));

    const RawRun json =
        runToolRaw({u"--program-folder"_s, m_program.path(), u"--history"_s, u"--json"_s});
    QCOMPARE(json.exitCode, 0);
    QList<ScanRecord> read;
    for (const QByteArray &line : json.out.split('\n')) {
        // The newline that ends the last record leaves an empty piece after the split.
        if (line.isEmpty())
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(line);
        QVERIFY2(document.isObject(), line.constData());
        const auto record = ScanRecord::fromJson(document.object());
        QVERIFY(record);
        read.append(*record);
    }
    QCOMPARE(read, m_written);
    // Reading back through fromJson would still succeed if a key were renamed in both writer and
    // reader, so two keys are checked by name.
    const QJsonObject first = QJsonDocument::fromJson(json.out.split('\n').first()).object();
    QCOMPARE(first.value(u"kind"_s).toString(), u"manual"_s);
    QCOMPARE(first.value(u"files_looked_at"_s).toInteger(), 1200);
}

void BrindleScanHistoryTest::emptyHistory()
{
    TempProgramFolder empty;
    const RawRun run = runToolRaw({u"--program-folder"_s, empty.path(), u"--history"_s});
    // Having no history is a success with no output, not an error.
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray());
}

QTEST_GUILESS_MAIN(BrindleScanHistoryTest)
#include "tst_brindle_scan_history.moc"
