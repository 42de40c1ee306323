// What a stop and the end of a scan wait for when the disk does not answer:
// a FUSE file system of the test's own hangs in a read, a listing or a status
// call, as a dead network server does. Neither waits for the call: the walk
// is left behind, and its thread ends when the call finally fails.
#include "platform/leavable_worker.h"
#include "platform/linux/posix_directory_walker.h"
#include "results/instance_search_runner.h"
#include "support/event_deadline.h"
#include "support/hash_list_files.h"
#include "support/hung_file_system.h"
#include "support/scan_fixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

using Hang = HungFileSystem::Hang;

// A scan over the hung file system, its hash list naming the size of the
// stuck file so that its content is read.
struct HungScan {
    explicit HungScan(DirectoryWalker &walker, int stuckSize = HungFileSystem::kStuckSize)
        : scan(std::make_unique<ScanFixture>(&walker))
    {
        writeHashList(scan->signatureFolder(), u"stuck.hsb"_s,
                      hsbLine(QByteArray(stuckSize, '\0'), "Stuck.Content"));
        scan->engine->setDefinitionList({u"free.exe"_s});
    }
    std::unique_ptr<ScanFixture> scan;
};

} // namespace

class TestHungFileSystem : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void stopDoesNotWaitForTheDisk_data();
    void stopDoesNotWaitForTheDisk();
    void endOfTheEngineDoesNotWaitForTheDisk();
    void endOfTheRemovalSearchDoesNotWaitForTheDisk_data();
    void endOfTheRemovalSearchDoesNotWaitForTheDisk();

private:
    // Outlives every engine and search of a test: a walk left behind still uses it.
    PosixDirectoryWalker m_walker;
};

void TestHungFileSystem::cleanup()
{
    // Every file system of a test ended with it: the threads it left behind end too.
    BRINDLE_TRY_COMPARE(LeavableWorker::leftBehindCount(), 0);
}

void TestHungFileSystem::stopDoesNotWaitForTheDisk_data()
{
    QTest::addColumn<Hang>("hang");
    QTest::newRow("a read of a file's content") << Hang::Read;
    QTest::newRow("a read of a large file's content, beside another") << Hang::LargeRead;
    QTest::newRow("a folder's listing") << Hang::Listing;
    QTest::newRow("a file's status") << Hang::Status;
}

void TestHungFileSystem::stopDoesNotWaitForTheDisk()
{
    QFETCH(Hang, hang);
    HungFileSystem disk(hang);
    BRINDLE_REQUIRE_HUNG_FILE_SYSTEM(disk);
    HungScan hung(m_walker, hang == Hang::LargeRead ? HungFileSystem::kLargeStuckSize
                                                    : HungFileSystem::kStuckSize);
    ScanEngine &engine = *hung.scan->engine;
    QSignalSpy finished(&engine, &ScanEngine::finished);
    QVERIFY(engine.startManualScan({QFile::decodeName(disk.mountPoint())}));
    QVERIFY(disk.waitUntilHung());

    engine.stop();
    QVERIFY(finished.wait(deadlineMs()));
    // The scan ended while the call it made still waits for its answer.
    QVERIFY(disk.stillHung());
    QVERIFY(finished.first().first().value<ScanResult>().interrupted);
    QVERIFY(!engine.isRunning());
    QCOMPARE(LeavableWorker::leftBehindCount(), 1);

    // The program goes on: the next scan runs at once beside the walk left behind.
    const QString elsewhere = hung.scan->makeLocation(u"elsewhere"_s, {"free.exe"});
    QVERIFY(engine.startManualScan({elsewhere}));
    QVERIFY(finished.wait(deadlineMs()));
    QCOMPARE(engine.detectionList().names(), QStringList{u"free.exe"_s});
    QVERIFY(disk.stillHung());

    disk.end();
    BRINDLE_TRY_COMPARE(LeavableWorker::leftBehindCount(), 0);
}

void TestHungFileSystem::endOfTheEngineDoesNotWaitForTheDisk()
{
    HungFileSystem disk(Hang::Read);
    BRINDLE_REQUIRE_HUNG_FILE_SYSTEM(disk);
    HungScan hung(m_walker);
    QVERIFY(hung.scan->engine->startManualScan({QFile::decodeName(disk.mountPoint())}));
    QVERIFY(disk.waitUntilHung());

    // As at the program's exit: the engine goes, its walk still in the read.
    hung.scan.reset();
    QVERIFY(disk.stillHung());
    QCOMPARE(LeavableWorker::leftBehindCount(), 1);
}

void TestHungFileSystem::endOfTheRemovalSearchDoesNotWaitForTheDisk_data()
{
    QTest::addColumn<Hang>("hang");
    QTest::newRow("a folder's listing") << Hang::Listing;
    QTest::newRow("a file's status") << Hang::Status;
}

void TestHungFileSystem::endOfTheRemovalSearchDoesNotWaitForTheDisk()
{
    QFETCH(Hang, hang);
    HungFileSystem disk(hang);
    BRINDLE_REQUIRE_HUNG_FILE_SYSTEM(disk);
    auto runner = std::make_unique<InstanceSearchRunner>(m_walker, ProtectedPaths());
    const FoundName stuck{u"stuck.exe"_s, "stuck.exe", {}};
    QVERIFY(
        runner->start({QFile::decodeName(disk.mountPoint())}, {Detection{stuck, {}, NameMatch{}}}));
    QVERIFY(disk.waitUntilHung());

    runner.reset();
    QVERIFY(disk.stillHung());
    QCOMPARE(LeavableWorker::leftBehindCount(), 1);
}

QTEST_GUILESS_MAIN(TestHungFileSystem)
#include "tst_hung_file_system.moc"
