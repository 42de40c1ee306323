#include "platform/linux/posix_directory_walker.h"
#include "scan/location_scan.h"
#include "signatures/signature_folder.h"
#include "support/hash_list_files.h"
#include "support/private_mounts.h"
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
// File contents the hash lists know; the first two have the same size, so
// that one rewritten into the other keeps its size and its folder's listing.
const QList<QByteArray> kSamples{"the first sample's 32 bytes....\n",
                                 "the second sample's 32 bytes...\n", "a third sample, longer\n",
                                 "32 bytes that no list knows....\n"};

// A tree that changes between scans the ways a disk does: files made,
// removed and renamed, folders made, removed and moved, a file replaced by a
// link, a folder closed to reading; files given a sample's content, rewritten
// in place into another sample of the same size, and cut to another size.
class ChangingTree {
public:
    ChangingTree(quint32 treeNumber, const QString &root) : m_random(treeNumber), m_root(root) {}

    // Folders come first so that files can land in them. A name already taken makes nothing new,
    // so both numbers are upper limits.
    void build(int folders, int files)
    {
        for (int i = 0; i < folders; ++i)
            makeFolder();
        for (int i = 0; i < files; ++i)
            makeFile();
    }

    void change()
    {
        switch (m_random.bounded(11)) {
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
        case 8:
            makeSample();
            break;
        case 9:
            rewriteInPlace();
            break;
        case 10:
            cutToAnotherSize();
            break;
        }
    }

    // Upper case one time in three, and hidden by a leading dot one time in eight. toUpper()
    // changes ASCII letters only, so multi-byte characters keep their bytes.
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
    void makeSample()
    {
        const QByteArray path = QFile::encodeName(anyFolderOrRoot()) + '/' + name();
        writeAt(path, pick(kSamples), O_CREAT | O_TRUNC);
    }
    void rewriteInPlace()
    {
        const QStringList files = all(QDir::Files);
        if (!files.isEmpty())
            writeAt(QFile::encodeName(files.at(m_random.bounded(int(files.size())))),
                    kSamples.at(m_random.bounded(2)), 0);
    }
    void cutToAnotherSize()
    {
        const QStringList files = all(QDir::Files);
        if (!files.isEmpty())
            ::truncate(QFile::encodeName(files.at(m_random.bounded(int(files.size())))).constData(),
                       m_random.bounded(2) == 0 ? 0 : kSamples.first().size());
    }
    static void writeAt(const QByteArray &path, const QByteArray &content, int flags)
    {
        const int fd = open(path.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | flags, 0644);
        if (fd >= 0 && ::pwrite(fd, content.constData(), std::size_t(content.size()), 0) < 0)
            qWarning("cannot write %s", path.constData());
        if (fd >= 0)
            close(fd);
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

// Rounds 0, 1 and 2 give six, nine and five definitions, and then the cycle repeats; virus0.exe is
// the one missing in round 2.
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

// The hash lists change between scans too, now and then: a list added, one
// edited, all removed. Each set is one load, so that scans in a row under the
// same set share its index, as the program's scans share the loaded lists.
class ChangingLists {
public:
    ChangingLists()
    {
        using test::hdbLine;
        using test::hsbLine;
        const QList<QList<std::pair<QString, QByteArray>>> sets{
            {{u"one.hsb"_s, hsbLine(kSamples[0], "First")}},
            {{u"one.hsb"_s, hsbLine(kSamples[0], "First")},
             {u"two.hdb"_s, hdbLine(kSamples[1], "Second") + hdbLine(kSamples[2], "Third")}},
            {{u"one.hsb"_s, hsbLine(kSamples[1], "Second, edited in")}},
            {},
        };
        for (const auto &set : sets) {
            QTemporaryDir folder;
            for (const auto &[fileName, lines] : set)
                test::writeHashList(folder.path(), fileName, lines);
            m_indexes.append(SignatureFolder::load(folder.path()).index);
        }
    }
    const SignatureIndex &forRound(quint32 round) const
    {
        return *m_indexes.at(qsizetype((round + 4) / 6 % quint32(m_indexes.size())));
    }

private:
    QList<std::shared_ptr<const SignatureIndex>> m_indexes;
};

LocationFindings scan(const QString &location, const QString &temp, const QStringList &definitions,
                      const QStringList &exclusions, LocationMemory *memory,
                      const SignatureIndex *signatures = nullptr)
{
    PosixDirectoryWalker walker;
    const DefinitionIndex index(definitions);
    const ExclusionFilter filter(exclusions);
    LocationScan locationScan(walker, index, filter);
    locationScan.setSignatures(signatures);
    const std::atomic<bool> stop{false};
    return locationScan.run(location, temp, stop, nullptr, memory);
}

void compareFindings(const LocationFindings &actual, const LocationFindings &expected)
{
    QCOMPARE(actual.passes, expected.passes);
    QCOMPARE(actual.tempListing, expected.tempListing);
    QCOMPARE(actual.files, expected.files);
    QCOMPARE(actual.stopped, expected.stopped);
}

} // namespace

class RepeatedScanTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A mount or unmount anywhere in the namespace (another test's FUSE
    // server or loop disk) rightly makes a walk's memory distrust its
    // watches and read everything again; in a mount namespace of its own
    // only this test moves it. Without the right to make one, it runs in the
    // machine's.
    void initTestCase() { brindle::test::PrivateMounts::enter(); }
    void changesBetweenScansAreFollowed_data();
    void changesBetweenScansAreFollowed();
    void recentChangesAreNotTrusted_data();
    void recentChangesAreNotTrusted();
    void contentChangedUnderAnUnchangedListingIsFound_data();
    void contentChangedUnderAnUnchangedListingIsFound();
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
    // The suffix gives the value the column's type, quint32, which the test data requires.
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
    const ChangingLists lists;
    QString lastLocation;
    int scansOfLocation = 0;
    QStringList lastExclusions;
    const SignatureIndex *lastSignatures = nullptr;
    qsizetype contentFound = 0;
    for (quint32 round = 0; round < 36; ++round) {
        const bool quiet = round % 6 == 5;
        for (quint32 i = 0; !quiet && i < 1 + round % 4; ++i)
            (round % 5 == 0 ? tempTree : tree).change();
        // Now and then the location and the exclusions change as well.
        const QString location = round % 8 == 7 ? dir.path() + u"/part"_s : dir.path();
        const QStringList exclusions = round % 8 == 3 ? QStringList{u"virus"_s} : QStringList{};
        QThread::msleep(quint64(settle.count()) + 15);
        const QStringList definitions = definitionsFor(round);
        const SignatureIndex *signatures = &lists.forRound(round);
        const LocationFindings fresh =
            scan(location, temp.path(), definitions, exclusions, nullptr, signatures);
        const LocationFindings kept =
            scan(location, temp.path(), definitions, exclusions, &memory, signatures);
        compareFindings(kept, fresh);
        if (QTest::currentTestFailed())
            return;
        contentFound += fresh.files.size();
        scansOfLocation = location == lastLocation ? scansOfLocation + 1 : 1;
        // Nothing changed, nothing read again, once the scan after the first
        // of a location has set the watches (and, since files are read, has
        // looked at their status once more). A change of the lists or of the
        // exclusions has every file of a listed size read again.
        if (quiet && scansOfLocation > 2 && exclusions == lastExclusions &&
            signatures == lastSignatures && !changesLost) {
            QCOMPARE(memory.location.foldersRead(), 0);
            QCOMPARE(memory.temp.foldersRead(), 0);
        }
        lastLocation = location;
        lastExclusions = exclusions;
        lastSignatures = signatures;
    }
    QVERIFY(contentFound > 0);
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

void RepeatedScanTest::contentChangedUnderAnUnchangedListingIsFound_data()
{
    QTest::addColumn<bool>("changesLost");
    QTest::addColumn<bool>("cutToSize"); // else rewritten in place, keeping its size
    QTest::newRow("rewritten, watched") << false << false;
    QTest::newRow("rewritten, changes lost") << true << false;
    QTest::newRow("cut to a listed size, watched") << false << true;
    QTest::newRow("cut to a listed size, changes lost") << true << true;
}

// A file whose content becomes a sample's, while its folder lists the same
// names as before, is found at the next scan through the memory; and it is
// no longer found once it is something else again.
void RepeatedScanTest::contentChangedUnderAnUnchangedListingIsFound()
{
    QFETCH(bool, changesLost);
    QFETCH(bool, cutToSize);
    QTemporaryDir dir;
    QTemporaryDir temp;
    test::TreeBuilder tree(dir.path());
    // Unknown content of the sample's size, or the sample and more.
    tree.file("sub/letter.doc", cutToSize ? kSamples[0] + "and a postscript" : kSamples[3]);
    tree.file("sub/other.doc", kSamples[3]);
    QTemporaryDir listFolder;
    test::writeHashList(listFolder.path(), u"one.hsb"_s, test::hsbLine(kSamples[0], "First"));
    const std::shared_ptr<const SignatureIndex> index =
        SignatureFolder::load(listFolder.path()).index;
    LocationMemory memory;
    memory.location.setSettleTime(std::chrono::milliseconds(20));
    if (changesLost)
        memory.location.setChangeWatch(std::make_unique<LosingWatch>());
    QThread::msleep(40);
    auto scanned = [&] {
        return scan(dir.path(), temp.path(), {}, {}, &memory, index.get()).files.size();
    };
    // The first scan reads everything; the second sets the watches.
    QCOMPARE(scanned(), 0);
    QCOMPARE(scanned(), 0);
    const QByteArray letter = QFile::encodeName(dir.filePath(u"sub/letter.doc"_s));
    if (cutToSize) {
        QCOMPARE(::truncate(letter.constData(), kSamples[0].size()), 0);
    } else {
        const int fd = ::open(letter.constData(), O_WRONLY | O_CLOEXEC);
        QCOMPARE(::pwrite(fd, kSamples[0].constData(), std::size_t(kSamples[0].size()), 0),
                 ssize_t(kSamples[0].size()));
        ::close(fd);
    }
    QCOMPARE(scanned(), 1);
    QCOMPARE(scanned(), 1);
    const int fd = ::open(letter.constData(), O_WRONLY | O_CLOEXEC);
    QCOMPARE(::pwrite(fd, "T", 1, 0), ssize_t(1));
    ::close(fd);
    QCOMPARE(scanned(), 0);
}

void RepeatedScanTest::stoppedScanLeavesNothingStale()
{
    QTemporaryDir dir;
    QTemporaryDir temp;
    ChangingTree tree(9, dir.path());
    tree.build(20, 200);
    LocationMemory memory;
    // Listings count as settled at once, so the stopped scan can leave something in the memory
    // that might go stale.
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
    // The stop comes with the first report, so this scan ends early. The later scans use a flag of
    // their own inside scan() and run to the end; the first of them gets the same memory, where a
    // folder not fully read must not pass for a complete one.
    QVERIFY(stopped.run(dir.path(), temp.path(), stop, &stopSoon, &memory).stopped);
    for (int i = 0; i < 10; ++i)
        tree.change();
    QThread::msleep(20);
    compareFindings(scan(dir.path(), temp.path(), definitions, {}, &memory),
                    scan(dir.path(), temp.path(), definitions, {}, nullptr));
}

QTEST_GUILESS_MAIN(RepeatedScanTest)
#include "tst_repeated_scan.moc"
