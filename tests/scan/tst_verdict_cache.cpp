// The verdicts the content checks keep in the program folder between scans:
// a second scan of an unchanged tree reads no file again and reports what
// the first did; a changed file, a change of the lists or rules, a damaged
// file of verdicts and a file too fresh to trust are read again.
#include "../rules/rule_files.h"
#include "rules/rule_detector.h"
#include "support/event_deadline.h"
#include "support/hash_list_files.h"
#include "support/scan_fixture.h"
#include "support/tree_builder.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include <sys/inotify.h>
#include <unistd.h>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

const QByteArray kRules = "rule AsksForMoney { strings: $a = \"send the money\" condition: $a }\n";

// Counts the opens of the files of a tree since it was last asked, through
// a watch on each of its folders (which hears the opens of its files).
class TreeOpens {
public:
    explicit TreeOpens(const QString &root) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        constexpr uint32_t kHeard = IN_OPEN | IN_CLOSE_NOWRITE | IN_ONLYDIR;
        inotify_add_watch(m_fd, QFile::encodeName(root).constData(), kHeard);
        QDirIterator folders(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (folders.hasNext())
            inotify_add_watch(m_fd, QFile::encodeName(folders.next()).constData(), kHeard);
    }
    ~TreeOpens() { ::close(m_fd); }
    // Opens of files (a folder's own listing is not a read of a file).
    int fileOpensSinceAsked() const
    {
        alignas(inotify_event) char events[8192];
        int opens = 0;
        ssize_t got = 0;
        while ((got = ::read(m_fd, events, sizeof events)) > 0) {
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(events + at);
                if ((event->mask & IN_OPEN) && !(event->mask & IN_ISDIR) && event->len > 0)
                    ++opens;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return opens;
    }

private:
    int m_fd;
};

struct CacheFixture {
    CacheFixture()
    {
        writeScanDatabases(scan.folder.path(), {}, {}, u"pelltower9"_s);
        writeHashList(scan.signatureFolder(), u"eicar.hsb"_s,
                      hsbLine(eicarTestFile(), "EICAR-Test-File"));
        writeRules(scan.signatureFolder(), u"letters.yar"_s, kRules);
        scan.engine->addDetector(std::make_shared<RuleDetector>(scan.signatureFolder()));
        startAfresh();
        location = scan.makeLocation(u"home"_s, {});
        TreeBuilder tree(location);
        tree.file("eicar.com", eicarTestFile());
        tree.file("Documents/letter.txt", "please send the money");
        tree.file("Documents/kind.txt", "thank you for the flowers");
        tree.file("Downloads/data.bin", QByteArray(100000, 'd'));
    }
    // As a new run of the program does: the verdicts read from their file.
    void startAfresh(std::chrono::nanoseconds settle = std::chrono::nanoseconds(0))
    {
        scan.engine->setVerdictFile(verdictFile(), settle);
    }
    QString verdictFile() const { return scan.folder.filePath(ScanEngine::verdictFileName()); }
    bool manualScan()
    {
        QSignalSpy finished(scan.engine.get(), &ScanEngine::finished);
        return scan.engine->startManualScan({location}) && finished.wait(deadlineMs());
    }
    QStringList rows() const
    {
        QStringList rows;
        for (int i = 0; i < scan.report.rowCount(); ++i)
            rows.append(scan.report.row(i).fileName() + u' ' +
                        scan.report.row(i).problem.problemName);
        rows.sort();
        return rows;
    }

    ScanFixture scan;
    QString location;
};

const QStringList kFound{u"eicar.com EICAR-Test-File"_s, u"letter.txt AsksForMoney"_s};

} // namespace

class VerdictCacheTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aSecondScanOfAnUnchangedTreeReadsNoFile();
    void aChangedFileIsReadAgain();
    void aChangeOfTheListsOrRulesDropsTheVerdicts_data();
    void aChangeOfTheListsOrRulesDropsTheVerdicts();
    void aDamagedFileOfVerdictsIsDropped_data();
    void aDamagedFileOfVerdictsIsDropped();
    void aFileTooFreshToTrustIsReadAgain();
    void aFileTheLimitsPassOverIsToldAtEveryScan();
};

void VerdictCacheTest::aSecondScanOfAnUnchangedTreeReadsNoFile()
{
    CacheFixture f;
    TreeOpens opens(f.location);
    QVERIFY(f.manualScan());
    QCOMPARE(f.rows(), kFound);
    QCOMPARE(opens.fileOpensSinceAsked(), 4);
    QVERIFY(QFile::exists(f.verdictFile()));

    f.startAfresh();
    QVERIFY(f.manualScan());
    QCOMPARE(f.rows(), kFound);
    QCOMPARE(opens.fileOpensSinceAsked(), 0);
}

void VerdictCacheTest::aChangedFileIsReadAgain()
{
    CacheFixture f;
    QVERIFY(f.manualScan());
    TreeBuilder(f.location).file("Documents/letter.txt", "please keep the money");
    TreeBuilder(f.location).file("Documents/kind.txt", "and now send the money");
    f.startAfresh();
    TreeOpens opens(f.location);
    QVERIFY(f.manualScan());
    QCOMPARE(f.rows(), (QStringList{u"eicar.com EICAR-Test-File"_s, u"kind.txt AsksForMoney"_s}));
    QCOMPARE(opens.fileOpensSinceAsked(), 2);
}

void VerdictCacheTest::aChangeOfTheListsOrRulesDropsTheVerdicts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("a rule edited")
        << u"letters.yar"_s
        << QByteArray("rule Flowers { strings: $a = \"flowers\" condition: $a }\n")
        << QStringList{u"eicar.com EICAR-Test-File"_s, u"kind.txt Flowers"_s};
    QTest::newRow("a rules file added")
        << u"more.yara"_s << QByteArray("rule Data { strings: $a = \"dddd\" condition: $a }\n")
        << QStringList{u"data.bin Data"_s, u"eicar.com EICAR-Test-File"_s,
                       u"letter.txt AsksForMoney"_s};
    QTest::newRow("a hash list added")
        << u"data.hsb"_s << hsbLine(QByteArray(100000, 'd'), "All.The.Ds")
        << QStringList{u"data.bin All.The.Ds"_s, u"eicar.com EICAR-Test-File"_s,
                       u"letter.txt AsksForMoney"_s};
}

void VerdictCacheTest::aChangeOfTheListsOrRulesDropsTheVerdicts()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, found);
    CacheFixture f;
    QVERIFY(f.manualScan());
    writeRules(f.scan.signatureFolder(), file, content);
    f.startAfresh();
    TreeOpens opens(f.location);
    QVERIFY(f.manualScan());
    QCOMPARE(f.rows(), found);
    QCOMPARE(opens.fileOpensSinceAsked(), 4);
}

void VerdictCacheTest::aDamagedFileOfVerdictsIsDropped_data()
{
    QTest::addColumn<int>("keptBytes"); // -1: garbage of the same size
    QTest::newRow("cut in a record") << 100;
    QTest::newRow("cut in the header") << 10;
    QTest::newRow("empty") << 0;
    QTest::newRow("garbage") << -1;
}

void VerdictCacheTest::aDamagedFileOfVerdictsIsDropped()
{
    QFETCH(int, keptBytes);
    CacheFixture f;
    QVERIFY(f.manualScan());
    QFile verdicts(f.verdictFile());
    QVERIFY(verdicts.open(QIODevice::ReadWrite));
    if (keptBytes >= 0) {
        QVERIFY(verdicts.resize(keptBytes));
    } else {
        const qint64 size = verdicts.size();
        verdicts.seek(0);
        verdicts.write(QByteArray(size, '\x7f'));
    }
    verdicts.close();
    f.startAfresh();
    TreeOpens opens(f.location);
    QVERIFY(f.manualScan());
    QCOMPARE(f.rows(), kFound);
    QCOMPARE(opens.fileOpensSinceAsked(), 4);
}

// A file written just before it was read may be written again within the
// same step of the file system's clock: its verdict is not kept.
void VerdictCacheTest::aFileTooFreshToTrustIsReadAgain()
{
    CacheFixture f;
    f.startAfresh(std::chrono::hours(1));
    QVERIFY(f.manualScan());
    f.startAfresh(std::chrono::hours(1));
    TreeOpens opens(f.location);
    QVERIFY(f.manualScan());
    QCOMPARE(f.rows(), kFound);
    QCOMPARE(opens.fileOpensSinceAsked(), 4);
}

// A sparse file, all holes, is left to the name check by the limits: each
// scan says so, the second as the first, since no verdict stands for it.
void VerdictCacheTest::aFileTheLimitsPassOverIsToldAtEveryScan()
{
    CacheFixture f;
    QFile sparse(f.location + u"/Downloads/disk.img"_s);
    QVERIFY(sparse.open(QIODevice::WriteOnly));
    QVERIFY(sparse.resize(qint64(4) << 20));
    sparse.close();
    const QString told = u"1 file(s) were checked by name only: larger than 1 GiB, mostly holes, "
                         "or past the scan's reading limit"_s;
    QVERIFY(f.manualScan());
    QCOMPARE(f.scan.statusLines().count(told), 1);
    f.startAfresh();
    QVERIFY(f.manualScan());
    QCOMPARE(f.scan.statusLines().count(told), 2);
    QCOMPARE(f.rows(), kFound);
}

QTEST_GUILESS_MAIN(VerdictCacheTest)
#include "tst_verdict_cache.moc"
