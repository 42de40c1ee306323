#include "platform/linux/posix_directory_walker.h"
#include "scan/location_scan.h"
#include "support/tree_builder.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brindle;
using namespace Qt::StringLiterals;

namespace {

const QList<QByteArray> kStems{"virus", "Trojan", "spy", "keylog", "a", "\xc3\xa4rger"};
const QList<QByteArray> kExtensions{".exe", ".dll", ".txt", ".dat", ".exe.bak", ".doc", ""};

// A tree that changes between scans the ways a disk does: files made,
// removed and renamed, folders made, removed and moved, a file replaced by a
// link, a folder closed to reading.
class ChangingTree {
public:
    ChangingTree(quint32 treeNumber, const QString &root) : m_random(treeNumber), m_root(root) {}

    void build(int folders, int files)
    {
        for (int i = 0; i < folders; ++i)
            makeFolder();
        for (int i = 0; i < files; ++i)
            makeFile();
    }

    void change()
    {
        switch (m_random.bounded(8)) {
        case 0:
        case 1:
            makeFile();
            break;
        case 2:
            removeSome(QDir::Files);
            break;
        case 3:
            renameFile();
            break;
        case 4:
            makeFolder();
            break;
        case 5:
            moveFolder();
            break;
        case 6:
            removeSome(QDir::Dirs | QDir::NoDotAndDotDot);
            break;
        case 7:
            replaceFileByLink();
            break;
        }
    }

    QByteArray name()
    {
        QByteArray name =
            pick(kStems) + QByteArray::number(m_random.bounded(4)) + pick(kExtensions);
        if (m_random.bounded(3) == 0)
            name = name.toUpper();
        return m_random.bounded(8) == 0 ? '.' + name : name;
    }

private:
    QByteArray pick(const QList<QByteArray> &from)
    {
        return from.at(m_random.bounded(int(from.size())));
    }
    QStringList all(QDir::Filters filters) const
    {
        QStringList paths;
        QDirIterator it(m_root, filters | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            paths.append(it.next());
        paths.sort();
        return paths;
    }
    QString anyFolder() const
    {
        QStringList folders = all(QDir::Dirs);
        folders.prepend(m_root);
        return folders.at(QRandomGenerator::global()->bounded(int(folders.size())));
    }
    QString anyFolderOrRoot()
    {
        QStringList folders = all(QDir::Dirs);
        folders.prepend(m_root);
        return folders.at(m_random.bounded(int(folders.size())));
    }
    void makeFile()
    {
        const QByteArray path = QFile::encodeName(anyFolderOrRoot()) + '/' + name();
        close(open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    }
    void makeFolder() { QDir(anyFolderOrRoot()).mkdir(QFile::decodeName(name())); }
    void removeSome(QDir::Filters filters)
    {
        const QStringList paths = all(filters);
        if (paths.isEmpty())
            return;
        const QString path = paths.at(m_random.bounded(int(paths.size())));
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
    void renameFile()
    {
        const QStringList files = all(QDir::Files);
        if (!files.isEmpty()) {
            const QString from = files.at(m_random.bounded(int(files.size())));
            QFile::rename(from, QFileInfo(from).path() + u'/' + QFile::decodeName(name()));
        }
    }
    void moveFolder()
    {
        const QStringList folders = all(QDir::Dirs);
        if (folders.isEmpty())
            return;
        const QString from = folders.at(m_random.bounded(int(folders.size())));
        const QString into = anyFolderOrRoot();
        if (into.startsWith(from))
            return; // not into itself
        ::rename(QFile::encodeName(from).constData(),
                 QFile::encodeName(into + u'/' + QFile::decodeName(name())).constData());
    }
    void replaceFileByLink()
    {
        const QStringList files = all(QDir::Files);
        if (files.isEmpty())
            return;
        const QByteArray path = QFile::encodeName(files.at(m_random.bounded(int(files.size()))));
        unlink(path.constData());
        ::symlink("..", path.constData());
    }

    QRandomGenerator m_random;
    QString m_root;
};

QStringList definitionsFor(quint32 round)
{
    // The definitions change between scans too; what is kept must not depend on them.
    QStringList definitions{u"virus0.exe"_s,          u"SPY1.DLL"_s,
                            u"keylog2.txt"_s,         u"a3.dat"_s,
                            u"\u00e4rger0.exe.bak"_s, u"trojan1.exe"_s};
    if (round % 3 == 1)
        definitions.append({u"virus1.exe"_s, u"spy0.dat"_s, u"A0.TXT"_s});
    if (round % 3 == 2)
        definitions.removeFirst();
    return definitions;
}

LocationFindings scan(const QString &location, const QString &temp, const QStringList &definitions,
                      const QStringList &exclusions, LocationMemory *memory)
{
    PosixDirectoryWalker walker;
    const DefinitionIndex index(definitions);
    const ExclusionFilter filter(exclusions);
    const LocationScan locationScan(walker, index, filter);
    const std::atomic<bool> stop{false};
    return locationScan.run(location, temp, stop, nullptr, memory);
}

void compareFindings(const LocationFindings &actual, const LocationFindings &expected)
{
    QCOMPARE(actual.passes, expected.passes);
    QCOMPARE(actual.tempListing, expected.tempListing);
    QCOMPARE(actual.stopped, expected.stopped);
}

} // namespace

class RepeatedScanTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void changesBetweenScansAreFollowed_data();
    void changesBetweenScansAreFollowed();
    void recentChangesAreNotTrusted_data();
    void recentChangesAreNotTrusted();
    void stoppedScanLeavesNothingStale();
};

// A watch whose changes are always lost, as when the kernel's queue overflows:
// every folder must then be looked at again.
class LosingWatch final : public WalkMemory::ChangeWatch {
public:
    bool watch(int, quint64, const QByteArray &) override { return true; }
    void unwatch(const QByteArray &) override {}
    bool takeChanges(QList<QByteArray> &) override { return false; }
};

void RepeatedScanTest::changesBetweenScansAreFollowed_data()
{
    QTest::addColumn<quint32>("treeNumber");
    QTest::addColumn<bool>("changesLost");
    for (quint32 treeNumber = 1; treeNumber <= 4; ++treeNumber)
        QTest::addRow("tree %u", treeNumber) << treeNumber << false;
    QTest::addRow("tree 5, changes lost") << 5u << true;
}

void RepeatedScanTest::changesBetweenScansAreFollowed()
{
    QFETCH(quint32, treeNumber);
    QFETCH(bool, changesLost);
    QTemporaryDir dir;
    QTemporaryDir temp;
    ChangingTree tree(treeNumber, dir.path());
    test::TreeBuilder(dir.path()).folder("part");
    tree.build(30, 300);
    ChangingTree tempTree(treeNumber + 100, temp.path());
    tempTree.build(3, 20);
    // A short settle time, and a pause longer than it between the changes
    // and the scans, keeps the test quick and still lets kept listings serve.
    const auto settle = std::chrono::milliseconds(30);
    LocationMemory memory;
    memory.location.setSettleTime(settle);
    memory.temp.setSettleTime(settle);
    if (changesLost)
        memory.location.setChangeWatch(std::make_unique<LosingWatch>());
    QString lastLocation;
    for (quint32 round = 0; round < 24; ++round) {
        const bool quiet = round % 6 == 5;
        for (quint32 i = 0; !quiet && i < 1 + round % 4; ++i)
            (round % 5 == 0 ? tempTree : tree).change();
        // Now and then the location and the exclusions change as well.
        const QString location = round % 8 == 7 ? dir.path() + u"/part"_s : dir.path();
        const QStringList exclusions = round % 4 == 3 ? QStringList{u"virus"_s} : QStringList{};
        QThread::msleep(quint64(settle.count()) + 15);
        const QStringList definitions = definitionsFor(round);
        const LocationFindings fresh =
            scan(location, temp.path(), definitions, exclusions, nullptr);
        const LocationFindings kept = scan(location, temp.path(), definitions, exclusions, &memory);
        compareFindings(kept, fresh);
        if (QTest::currentTestFailed())
            return;
        // Nothing changed, nothing read again.
        if (quiet && location == lastLocation && !changesLost) {
            QCOMPARE(memory.location.foldersRead(), 0);
            QCOMPARE(memory.temp.foldersRead(), 0);
        }
        lastLocation = location;
    }
}

void RepeatedScanTest::recentChangesAreNotTrusted_data()
{
    QTest::addColumn<bool>("changesLost");
    QTest::addColumn<int>("foldersRead");
    // The folder the file went into tells the change; the other one is
    // trusted by its watch.
    QTest::newRow("watched") << false << 1;
    // Without the watch both listings were read moments after their folders
    // changed: neither is trusted by its times.
    QTest::newRow("changes lost") << true << 2;
}

void RepeatedScanTest::recentChangesAreNotTrusted()
{
    // With the standard settle time, a listing read moments after its folder
    // changed is read again, however coarse the file times: a change made
    // right after the scan, in the same clock tick, is still found.
    QFETCH(bool, changesLost);
    QTemporaryDir dir;
    QTemporaryDir temp;
    test::TreeBuilder tree(dir.path());
    tree.file("sub/old.exe");
    LocationMemory memory;
    if (changesLost)
        memory.location.setChangeWatch(std::make_unique<LosingWatch>());
    const QStringList definitions{u"new.exe"_s, u"old.exe"_s};
    // The first scan reads everything; the second sets the watches.
    for (int i = 0; i < 2; ++i)
        scan(dir.path(), temp.path(), definitions, {}, &memory);
    tree.file("sub/new.exe");
    const LocationFindings second = scan(dir.path(), temp.path(), definitions, {}, &memory);
    compareFindings(second, scan(dir.path(), temp.path(), definitions, {}, nullptr));
    QCOMPARE(second.passes.first().size(), 2);
    QTEST(int(memory.location.foldersRead()), "foldersRead");
}

void RepeatedScanTest::stoppedScanLeavesNothingStale()
{
    QTemporaryDir dir;
    QTemporaryDir temp;
    ChangingTree tree(9, dir.path());
    tree.build(20, 200);
    LocationMemory memory;
    memory.location.setSettleTime(std::chrono::milliseconds(0));
    QThread::msleep(20);
    const QStringList definitions = definitionsFor(0);
    // Stopped after a handful of entries, then changed, then scanned in full.
    class StopSoon final : public LocationScan::ProgressSink {
    public:
        explicit StopSoon(std::atomic<bool> &stop) : m_stop(stop) {}
        void currentFile(const QString &, const QString &) override { m_stop = true; }

    private:
        std::atomic<bool> &m_stop;
    };
    std::atomic<bool> stop{false};
    StopSoon stopSoon(stop);
    PosixDirectoryWalker walker;
    const DefinitionIndex index(definitions);
    const ExclusionFilter filter;
    LocationScan stopped(walker, index, filter);
    stopped.setProgressInterval(std::chrono::milliseconds(0));
    QVERIFY(stopped.run(dir.path(), temp.path(), stop, &stopSoon, &memory).stopped);
    for (int i = 0; i < 10; ++i)
        tree.change();
    QThread::msleep(20);
    compareFindings(scan(dir.path(), temp.path(), definitions, {}, &memory),
                    scan(dir.path(), temp.path(), definitions, {}, nullptr));
}

QTEST_GUILESS_MAIN(RepeatedScanTest)
#include "tst_repeated_scan.moc"
