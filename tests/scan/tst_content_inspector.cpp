/*
 * Checks what a single content look returns and what it counts, with no scan engine around it.
 * Each test builds an Inspection, puts files into its temporary folder, calls inspect() and then
 * reads the tally. The answer takes three forms: a signature number for a match, 0 for a file
 * settled without one, and no value for a file to be tried again. The tally adds why a file went
 * unread, so the tests check both together.
 */
#include "support/hash_list_files.h"

#include "scan/content_tally.h"
#include "scan/detector_inspector.h"
#include "scan/hash_list_detector.h"
#include "signatures/signature_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

// A folder with a signatures list, the files to inspect, and an inspector over
// the list that counts into its own tally.
struct Inspection {
    explicit Inspection(const QByteArray &listLines,
                        quint64 scanBudget = ContentTally::kScanBytesBudget)
        : tally(scanBudget)
    {
        // The list has to be on disk before load() reads the folder; the detector is then built
        // from the loaded index, and the inspector from the detector.
        writeHashList(dir.filePath(u"signatures"_s), u"list.hsb"_s, listLines);
        load = SignatureFolder::load(dir.filePath(u"signatures"_s));
        detector.emplace(load.index);
        // The inspector is given the addresses of the detector and the tally, so both are declared
        // before it and outlive it.
        inspector.emplace(std::vector<const Detector *>{&*detector}, exclusions, stop, 1, &tally);
        folderFd =
            ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    ~Inspection() { ::close(folderFd); }

    // Returns the path in the file system's encoding, the form in which the tally gives its
    // example.
    QByteArray write(const char *name, const QByteArray &content) const
    {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write the test file");
        return QFile::encodeName(file.fileName());
    }
    // A file of `size` bytes that is all holes.
    void writeHoles(const char *name, qint64 size) const
    {
        // Growing the file by resize() writes no data, so a file system that supports holes
        // allocates next to nothing.
        QFile file(dir.filePath(QString::fromUtf8(name)));
        if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
            qFatal("cannot write the sparse test file");
    }
    // A `size` given here replaces the one on disk, as if the file had changed since its status
    // was read.
    std::optional<quint32> inspect(const char *name, std::optional<quint64> size = {}) const
    {
        struct stat status {};
        if (::fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            qFatal("the test file is missing");
        const QByteArray folderPath = QFile::encodeName(dir.path()) + '/';
        return inspector->inspect(
            folderFd, folderPath, name, quint64(status.st_dev),
            FileStatus{quint64(status.st_ino), size.value_or(quint64(status.st_size)), 0, 0});
    }

    QTemporaryDir dir;
    SignatureLoad load;
    ExclusionFilter exclusions;
    std::atomic<bool> stop{false};
    ContentTally tally;
    std::optional<HashListDetector> detector;
    std::optional<DetectorInspector> inspector;
    int folderFd = -1;
};

// The hash has the 64 digits of a SHA-256 but belongs to no test file: the line only makes the
// size a listed one, so that a file of that size is worth reading.
QByteArray sizeLine(quint64 size, const QByteArray &name)
{
    return QByteArray(64, 'a') + ':' + QByteArray::number(size) + ':' + name + '\n';
}

} // namespace

// What the scan's content look does with a file it cannot or will not read:
// which it counts as not checked, which as left by the limits, and which it
// tries again at the next scan.
class ContentInspectorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aSampleIsFound();
    void aFileThatKeepsChangingIsCountedAsNotChecked();
    void aFileLargerThanTheLimitIsNotRead();
    void aFileOfHolesIsNotReadAndCostsNoBudget();
    void theScanBudgetEndsTheReading();
};

void ContentInspectorTest::aSampleIsFound()
{
    const Inspection f(hsbLine(eicarTestFile(), "EICAR"));
    f.write("holiday.jpg", eicarTestFile());
    const std::optional<quint32> found = f.inspect("holiday.jpg");
    QVERIFY(found && *found != 0);
    QCOMPARE(f.load.index->signature(*found, 68).name, u"EICAR"_s);
    const ContentTally::Counts counts = f.tally.counts();
    QCOMPARE(counts.notChecked, 0);
    QCOMPARE(counts.passedOver, 0);
    QVERIFY(!counts.budgetReached);
}

void ContentInspectorTest::aFileThatKeepsChangingIsCountedAsNotChecked()
{
    const Inspection f(hsbLine(eicarTestFile(), "EICAR"));
    const QByteArray path = f.write("log.txt", eicarTestFile());
    QFile log(QFile::decodeName(path));
    QVERIFY(log.open(QIODevice::Append | QIODevice::Unbuffered));
    // Seen at 68 bytes, then written all the time.
    std::atomic<bool> done{false};
    // One byte goes in before the thread starts, so the file has at least 69 bytes against the 68
    // claimed, however late the thread runs.
    log.write("x", 1);
    const std::unique_ptr<QThread> writer(QThread::create([&] {
        while (!done.load())
            log.write("x", 1);
    }));
    writer->start();
    const std::optional<quint32> found = f.inspect("log.txt", 68);
    // The writer is stopped before any result is compared, because a failed check returns from the
    // test at once.
    done = true;
    QVERIFY(writer->wait(QDeadlineTimer(deadlineMs())));

    QCOMPARE(found, std::nullopt); // read again next time
    const ContentTally::Counts counts = f.tally.counts();
    QCOMPARE(counts.notChecked, 1);
    QCOMPARE(counts.notCheckedExample, path);
    QCOMPARE(counts.passedOver, 0);
}

void ContentInspectorTest::aFileLargerThanTheLimitIsNotRead()
{
    // One byte over is the smallest size the limit refuses. The size is listed, so it is the limit
    // that keeps the file from being read.
    const quint64 size = ContentTally::kFileBytesLimit + 1;
    const Inspection f(sizeLine(size, "Huge"));
    f.writeHoles("disk.img", qint64(size));
    QCOMPARE(f.inspect("disk.img"), std::optional<quint32>(0));
    const ContentTally::Counts counts = f.tally.counts();
    QCOMPARE(counts.passedOver, 1);
    QCOMPARE(counts.notChecked, 0);
    QVERIFY(!counts.budgetReached);
}

void ContentInspectorTest::aFileOfHolesIsNotReadAndCostsNoBudget()
{
    constexpr quint64 kSize = 64 << 20;
    // Budget for the one file of data, none to spare.
    const Inspection f(sizeLine(kSize, "Planted") + hsbLine(QByteArray(kSize, 'd'), "Data"), kSize);
    f.writeHoles("planted.bin", qint64(kSize));
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(f.dir.filePath(u"planted.bin"_s)).constData(), &status), 0);
    // st_blocks counts units of 512 bytes: the test is skipped once an eighth of the 64 MiB, 8 MiB
    // or 16384 blocks, is really allocated.
    if (status.st_blocks * 512 * 8 >= qint64(kSize))
        QSKIP("this file system does not keep holes");
    QCOMPARE(f.inspect("planted.bin"), std::optional<quint32>(0));
    f.write("data.bin", QByteArray(kSize, 'd'));
    const std::optional<quint32> found = f.inspect("data.bin");
    // The budget equals the size of data.bin, so this match also proves that planted.bin was
    // charged nothing.
    QVERIFY(found && *found != 0);
    const ContentTally::Counts counts = f.tally.counts();
    QCOMPARE(counts.passedOver, 1);
    QVERIFY(!counts.budgetReached);
}

void ContentInspectorTest::theScanBudgetEndsTheReading()
{
    // The first file takes 68 of the 100 bytes; the 32 left are too few for the second.
    const Inspection f(hsbLine(eicarTestFile(), "EICAR"), 100);
    f.write("first.com", eicarTestFile());
    f.write("second.com", eicarTestFile());
    const std::optional<quint32> first = f.inspect("first.com");
    QVERIFY(first && *first != 0);
    QCOMPARE(f.inspect("second.com"), std::nullopt); // left for the next scan
    const ContentTally::Counts counts = f.tally.counts();
    QVERIFY(counts.budgetReached);
    QCOMPARE(counts.passedOver, 1);
    QCOMPARE(counts.notChecked, 0);
}

QTEST_GUILESS_MAIN(ContentInspectorTest)
#include "tst_content_inspector.moc"
