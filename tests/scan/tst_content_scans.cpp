// Detection by content through the scan engine, on real files and hash
// lists in a program folder: the manual scan's rows and counts, the ignore
// list, and the Active Agent's passes as files and lists change between them.
#include "scan/content_detection.h"
#include "support/event_deadline.h"
#include "support/hash_list_files.h"
#include "support/scan_fixture.h"
#include "support/tree_builder.h"

#include <QSignalSpy>
#include <QtTest>

#include <sys/inotify.h>
#include <unistd.h>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

const QString kPassword = u"pelltower9"_s;
const QByteArray kSample = "a sample some feed knows by its MD5\n";

QList<DefinitionRow> definitions()
{
    return {{u"VIRUS.EXE"_s, u"Virus One"_s, u"Trojan"_s, u"High"_s, u"Bad program"_s},
            {u"NeroCheck.exe"_s, u"Nero"_s, u"Tool"_s, u"Low"_s, u"Harmless"_s}};
}

// A program folder with the definitions above and, unless told otherwise,
// the EICAR test file's list as the default installation ships it.
struct ContentFixture {
    explicit ContentFixture(bool withEicarList = true)
    {
        writeScanDatabases(scan.folder.path(), definitions(), {}, kPassword);
        scan.engine->setDefinitionList({u"VIRUS.EXE"_s, u"NeroCheck.exe"_s});
        if (withEicarList)
            writeHashList(scan.signatureFolder(), u"eicar.hsb"_s,
                          hsbLine(eicarTestFile(), "EICAR-Test-File"));
    }

    bool manualScan(const QString &location)
    {
        QSignalSpy finished(scan.engine.get(), &ScanEngine::finished);
        return scan.engine->startManualScan({location}) && finished.wait(deadlineMs());
    }
    bool agentPass(const QString &location)
    {
        QSignalSpy finished(scan.engine.get(), &ScanEngine::finished);
        return scan.engine->startAgentPass(location) && finished.wait(deadlineMs());
    }
    // The file names of the detections of the last scan, in order.
    QStringList detected() const { return scan.engine->detectionList().names(); }

    ScanFixture scan;
};

// Tells whether a file was opened since it was last asked: each reading of
// its content opens it.
class OpenWatch {
public:
    explicit OpenWatch(const QString &path) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN);
    }
    ~OpenWatch() { ::close(m_fd); }
    bool openedSinceAsked() const
    {
        alignas(inotify_event) char events[4096];
        bool opened = false;
        while (::read(m_fd, events, sizeof events) > 0)
            opened = true;
        return opened;
    }

private:
    int m_fd;
};

} // namespace

class ContentScansTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aContentMatchIsAReportRowLikeAnyOther();
    void theIgnoreListIgnoresContentMatchesByName();
    void theAgentFindsANewSampleAndDoesNotReadAnUnchangedOneAgain();
    void aListThatChangesBetweenPassesCountsFromTheNextPass();
};

// Whatever its name: the EICAR file as a holiday letter, by SHA-256; a
// sample by MD5; a file of the EICAR file's size but other content is not
// reported. A known name with that content is reported twice, once by its
// name and once by its content; the name that is never reported is
// reported by its content. A content detection is a file: the same content
// under one name in two folders is two rows, one for each file.
void ContentScansTest::aContentMatchIsAReportRowLikeAnyOther()
{
    ContentFixture f;
    writeHashList(f.scan.signatureFolder(), u"feed.hdb"_s, hdbLine(kSample, "Feed.Sample"));
    const QString location = f.scan.makeLocation(u"home"_s, {});
    TreeBuilder tree(location);
    tree.file("Documents/holiday.txt", eicarTestFile());
    tree.file("Documents/report.pdf", kSample);
    tree.file("Documents/lookalike.txt", QByteArray(eicarTestFile().size(), 'x'));
    tree.file("bin/VIRUS.EXE", eicarTestFile());
    tree.file("bin/NeroCheck.exe", eicarTestFile());
    tree.file("Downloads/holiday.txt", eicarTestFile());
    QVERIFY(f.manualScan(location));

    // The known names first, as the passes found them; the contents after
    // them, in the order the folders are listed.
    QStringList detected = f.detected();
    QCOMPARE(detected.takeFirst(), u"VIRUS.EXE"_s);
    detected.sort();
    QCOMPARE(detected, (QStringList{u"NeroCheck.exe"_s, u"VIRUS.EXE"_s, u"holiday.txt"_s,
                                    u"holiday.txt"_s, u"report.pdf"_s}));
    const ReportModel &report = f.scan.report;
    QCOMPARE(report.rowCount(), 6);
    QHash<QString, QList<Detection>> rows;
    for (int i = 0; i < report.rowCount(); ++i)
        rows[report.row(i).fileName()].append(report.row(i));
    QCOMPARE(rows.value(u"holiday.txt"_s).size(), 2);
    QSet<QByteArray> holidayPaths;
    for (const Detection &copy : rows.value(u"holiday.txt"_s))
        holidayPaths.insert(copy.found.rawPath);
    QCOMPARE(holidayPaths,
             (QSet<QByteArray>{QFile::encodeName(location) + "/Documents/holiday.txt",
                               QFile::encodeName(location) + "/Downloads/holiday.txt"}));
    const Detection holiday = rows.value(u"holiday.txt"_s).first();
    QVERIFY(std::holds_alternative<ContentMatch>(holiday.evidence));
    QCOMPARE(holiday.problem.problemName, u"EICAR-Test-File"_s);
    QCOMPARE(holiday.problem.problemType, u"Content match"_s);
    QCOMPARE(holiday.problem.severity, u"High"_s);
    QCOMPARE(holiday.problem.description,
             u"Its content matches the hash list eicar.hsb: SHA-256 "
             "275a021bbfb6489e54d471899f7db9d1663fc695ec2fe2a2c4538aabf651fd0f, 68 bytes."_s);
    const Detection sample = rows.value(u"report.pdf"_s).first();
    QCOMPARE(sample.problem.problemName, u"Feed.Sample"_s);
    QCOMPARE(sample.contentSignature()->kind, HashKind::Md5);
    QCOMPARE(sample.contentSignature()->listFile, u"feed.hdb"_s);
    QCOMPARE(sample.found.rawPath, QFile::encodeName(location) + "/Documents/report.pdf");
    QCOMPARE(rows.value(u"VIRUS.EXE"_s).size(), 2);
    QVERIFY(std::holds_alternative<NameMatch>(rows.value(u"VIRUS.EXE"_s).first().evidence));
    QCOMPARE(rows.value(u"VIRUS.EXE"_s).first().problem.problemName, u"Virus One"_s);
    QVERIFY(std::holds_alternative<ContentMatch>(rows.value(u"VIRUS.EXE"_s).last().evidence));
    QCOMPARE(rows.value(u"NeroCheck.exe"_s).size(), 1);
    QVERIFY(std::holds_alternative<ContentMatch>(rows.value(u"NeroCheck.exe"_s).first().evidence));
    QVERIFY(!rows.contains(u"lookalike.txt"_s));

    // Counted, and told, as every detection is.
    QCOMPARE(f.scan.statusLines().mid(f.scan.statusLines().size() - 3),
             (QStringList{u"0 Detected File(s) found is on your ignore list and has been removed "
                          "from your search results."_s,
                          u"Scanning Complete, Results are below"_s,
                          u"Number of Detected Files Found: 6"_s}));
}

void ContentScansTest::theIgnoreListIgnoresContentMatchesByName()
{
    ContentFixture f;
    const QString location = f.scan.makeLocation(u"home"_s, {});
    TreeBuilder tree(location);
    tree.file("holiday.txt", eicarTestFile());
    tree.file("copy of holiday.txt", eicarTestFile());
    f.scan.folder.write(u"AntiIgnore.txt"_s, "HOLIDAY.TXT\r\n");
    QVERIFY(f.manualScan(location));
    QCOMPARE(f.scan.reportNames(), QStringList{u"copy of holiday.txt"_s});
    QVERIFY(f.scan.statusLines().contains(
        u"1 Detected File(s) found is on your ignore list and has been removed from your search "
        "results."_s));
}

// A sample that appears is reported by the very next pass; a file whose
// content was read is not read again while it stays as it was.
void ContentScansTest::theAgentFindsANewSampleAndDoesNotReadAnUnchangedOneAgain()
{
    ContentFixture f;
    const QString location = f.scan.makeLocation(u"home"_s, {"Downloads/readme.txt"});
    QVERIFY(f.agentPass(location));
    QVERIFY(f.agentPass(location));
    QCOMPARE(f.detected(), QStringList{});

    TreeBuilder(location).file("Downloads/invoice", eicarTestFile());
    const QString sample = location + u"/Downloads/invoice"_s;
    const OpenWatch opened(sample);
    QVERIFY(f.agentPass(location));
    QCOMPARE(f.detected(), QStringList{u"invoice"_s});
    QVERIFY(opened.openedSinceAsked());
    for (int pass = 0; pass < 3; ++pass) {
        QVERIFY(f.agentPass(location));
        QCOMPARE(f.detected(), QStringList{u"invoice"_s});
    }
    // Its status was looked at once more as the watches were set; its
    // content was not read again.
    QVERIFY(!opened.openedSinceAsked());
    // The agent adds a row only for a file the report does not hold yet.
    QCOMPARE(f.scan.reportNames(), QStringList{u"invoice"_s});

    QVERIFY(QFile::remove(sample));
    QVERIFY(f.agentPass(location));
    QCOMPARE(f.detected(), QStringList{});
}

// Lists added, edited and removed between passes count from the next pass;
// what a load has to tell is told once, at the pass that loaded it.
void ContentScansTest::aListThatChangesBetweenPassesCountsFromTheNextPass()
{
    ContentFixture f(false);
    const QString location = f.scan.makeLocation(u"home"_s, {});
    TreeBuilder tree(location);
    tree.file("a/letter.doc", kSample);
    tree.file("b/holiday.txt", eicarTestFile());
    const QString lists = f.scan.signatureFolder();
    const QString skipped = u"Hash list feed.hdb: 1 line skipped: 1 with a bad hash."_s;
    struct Step {
        std::function<void()> change;
        QStringList detected;
        int skippedLines; // told so far
    };
    const QList<Step> steps{
        {[] {}, {}, 0},
        {[&] { writeHashList(lists, u"feed.hdb"_s, hdbLine(kSample, "Feed.Sample") + "zz:1:x\n"); },
         {u"letter.doc"_s},
         1},
        {[] {}, {u"letter.doc"_s}, 1},
        {[&] { writeHashList(lists, u"eicar.hsb"_s, hsbLine(eicarTestFile(), "EICAR")); },
         {u"holiday.txt"_s, u"letter.doc"_s},
         2}, // the folder loads again, feed.hdb with it
        {[&] { writeHashList(lists, u"feed.hdb"_s, hdbLine("another", "Another")); },
         {u"holiday.txt"_s},
         2},
        {[&] { QVERIFY(QFile::remove(lists + u"/eicar.hsb"_s)); }, {}, 2},
        {[] {}, {}, 2},
    };
    for (const Step &step : steps) {
        step.change();
        QVERIFY(f.agentPass(location));
        QStringList detected = f.detected(); // in the order the folders are listed
        detected.sort();
        QCOMPARE(detected, step.detected);
        QCOMPARE(f.scan.statusLines().count(skipped), step.skippedLines);
    }
}

QTEST_GUILESS_MAIN(ContentScansTest)
#include "tst_content_scans.moc"
