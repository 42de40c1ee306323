/*
 * Walks a small real tree and checks that an excluded folder is reported as an entry of its parent
 * while nothing below it is. ExcludedFolders::identify() turns paths into a set, WalkOptions
 * points the walker at that set, and a PathRecorder gathers what the walk reports. The options
 * hold plain pointers, so the set and the memory must outlive the walk. One test carries a memory
 * through three walks while the exclusion comes and goes, and the last asks the set itself without
 * walking.
 */
#include "platform/excluded_folders.h"
#include "platform/linux/posix_directory_walker.h"
#include "platform/walk_memory.h"
#include "support/tree_builder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace brindle;
using namespace brindle::test;

namespace {

class PathRecorder : public WalkVisitor {
public:
    void visit(const WalkEntry &entry) override { paths.append(entry.fullPath()); }
    void folderUnreadable(QByteArrayView folderPath, int) override
    {
        unreadable.append(folderPath.toByteArray());
    }
    // Sorts a copy, so that a comparison does not depend on the order in which the system or the
    // listing threads deliver the entries.
    QList<QByteArray> sorted() const
    {
        QList<QByteArray> list = paths;
        std::sort(list.begin(), list.end());
        return list;
    }
    QList<QByteArray> paths;
    QList<QByteArray> unreadable;
};

} // namespace

// Folders no walk enters, by who they are: every way a walk can go (one
// thread, listing threads, through a memory), and every way a folder can be
// named (a link, the start itself, a start below it).
class TestExcludedFolders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void walkPassesExcludedFoldersBy_data();
    void walkPassesExcludedFoldersBy();
    void startInsideAnExcludedFolderIsNotWalked_data();
    void startInsideAnExcludedFolderIsNotWalked();
    void memoryForgetsWhatIsExcludedLater();
    void coversFoldersAndWhatLiesBelowThem_data();
    void coversFoldersAndWhatLiesBelowThem();

private:
    // Joins the text as it is: path("") is the root with a final slash, and a ".." or a closing
    // slash reaches the code under test unchanged.
    QByteArray path(const char *relative) const { return m_tree->rawRoot() + '/' + relative; }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TreeBuilder> m_tree;
};

void TestExcludedFolders::init()
{
    // Runs before every data row. Assigning the new folder deletes the previous one with its
    // files, so no row sees what another left behind.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_tree = std::make_unique<TreeBuilder>(m_dir->path());
    m_tree->file("keep/a.exe");
    m_tree->file("vm/disk/image.exe");
    m_tree->file("vm/top.exe");
    m_tree->file("mail/box/letter.exe");
    // A link to the folder that the tests exclude, which gives that folder a second name.
    m_tree->symlink("to-vm", "vm");
}

void TestExcludedFolders::walkPassesExcludedFoldersBy_data()
{
    QTest::addColumn<int>("listingThreads");
    QTest::addColumn<bool>("throughMemory");
    QTest::addColumn<QByteArray>("excludedAs");
    QTest::newRow("one thread, its path") << 0 << false << QByteArray("vm");
    QTest::newRow("listing threads, its path") << 4 << false << QByteArray("vm");
    QTest::newRow("one thread, a link to it") << 0 << false << QByteArray("to-vm");
    QTest::newRow("listing threads, a link to it") << 4 << false << QByteArray("to-vm");
    // Names the same folder by a detour and with a final slash; a comparison of path texts would
    // miss it.
    QTest::newRow("another spelling") << 0 << false << QByteArray("keep/../vm/");
    QTest::newRow("memory, listing threads") << 4 << true << QByteArray("vm");
    QTest::newRow("memory, one thread") << 0 << true << QByteArray("vm");
}

void TestExcludedFolders::walkPassesExcludedFoldersBy()
{
    QFETCH(int, listingThreads);
    QFETCH(bool, throughMemory);
    QFETCH(QByteArray, excludedAs);
    // Two paths go in and one folder comes out: the path that does not exist is left out and does
    // not spoil the other.
    const ExcludedFolders excluded =
        ExcludedFolders::identify({path(excludedAs.constData()), path("no-such-folder")});
    QCOMPARE(excluded.size(), 1);
    PosixDirectoryWalker walker(64, listingThreads);
    WalkMemory memory;
    WalkOptions options;
    options.excluded = &excluded;
    options.memory = throughMemory ? &memory : nullptr;
    // Through a memory, the second walk is the one that replays.
    for (int walk = 0; walk < (throughMemory ? 2 : 1); ++walk) {
        // A new recorder for each walk, so that the replayed walk has to report the full list by
        // itself.
        PathRecorder recorder;
        walker.walk(m_tree->rawRoot(), recorder, options);
        // The excluded folder is an entry of its parent, never entered; it
        // is not told as unreadable either.
        QCOMPARE(
            recorder.sorted(),
            (QList<QByteArray>{path("keep"), path("keep/a.exe"), path("mail"), path("mail/box"),
                               path("mail/box/letter.exe"), path("to-vm"), path("vm")}));
        QVERIFY(recorder.unreadable.isEmpty());
    }
}

void TestExcludedFolders::startInsideAnExcludedFolderIsNotWalked_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<int>("listingThreads");
    QTest::newRow("the folder itself") << QByteArray("vm") << 0;
    QTest::newRow("the folder, listing threads") << QByteArray("vm") << 4;
    QTest::newRow("a folder below it") << QByteArray("vm/disk") << 0;
    QTest::newRow("a link to it") << QByteArray("to-vm") << 4;
    // The link stands in the middle of this path, so the start lies inside the excluded folder
    // only once the link is followed.
    QTest::newRow("a link's folder below it") << QByteArray("to-vm/disk/") << 0;
    // A start can also be a single file; inside an excluded folder not even that file is reported.
    QTest::newRow("a file in it") << QByteArray("vm/disk/image.exe") << 0;
    QTest::newRow("a file through the link") << QByteArray("to-vm/top.exe") << 4;
}

void TestExcludedFolders::startInsideAnExcludedFolderIsNotWalked()
{
    QFETCH(QByteArray, start);
    QFETCH(int, listingThreads);
    const ExcludedFolders excluded = ExcludedFolders::identify({path("vm")});
    PosixDirectoryWalker walker(64, listingThreads);
    WalkOptions options;
    options.excluded = &excluded;
    PathRecorder recorder;
    walker.walk(path(start.constData()), recorder, options);
    QCOMPARE(recorder.paths, QList<QByteArray>());
    // Without the exclusion the same start is walked.
    PathRecorder unexcluded;
    // Shows that the empty list above comes from the exclusion and not from a start that yields
    // nothing anyway.
    walker.walk(path(start.constData()), unexcluded);
    QVERIFY(!unexcluded.paths.isEmpty());
}

void TestExcludedFolders::memoryForgetsWhatIsExcludedLater()
{
    PosixDirectoryWalker walker(64, 0);
    WalkMemory memory;
    WalkOptions options;
    options.memory = &memory;
    PathRecorder first;
    walker.walk(m_tree->rawRoot(), first, options);
    QVERIFY(first.paths.contains(path("mail/box/letter.exe")));
    // The memory has to hold this folder now, or its absence after the second walk would prove
    // nothing. Folders are looked up with a final slash.
    QVERIFY(memory.find(path("mail/box/")));

    const ExcludedFolders excluded = ExcludedFolders::identify({path("mail")});
    // Only the exclusion changes; the walker, the memory and the other options carry on from the
    // first walk.
    options.excluded = &excluded;
    PathRecorder second;
    walker.walk(m_tree->rawRoot(), second, options);
    QVERIFY(second.paths.contains(path("mail")));
    QVERIFY(!second.paths.contains(path("mail/box")));
    QVERIFY(!second.paths.contains(path("mail/box/letter.exe")));
    // Nothing of the excluded folder stays kept.
    QVERIFY(!memory.find(path("mail/")));
    QVERIFY(!memory.find(path("mail/box/")));
    // Forgetting is limited to the excluded folder: its sibling stays in the memory.
    QVERIFY(memory.find(path("keep/")));

    // Taken out of the list again, it is walked again.
    options.excluded = nullptr;
    PathRecorder third;
    walker.walk(m_tree->rawRoot(), third, options);
    QVERIFY(third.paths.contains(path("mail/box/letter.exe")));
}

void TestExcludedFolders::coversFoldersAndWhatLiesBelowThem_data()
{
    QTest::addColumn<QByteArray>("asked");
    QTest::addColumn<bool>("covered");
    QTest::newRow("the folder") << QByteArray("vm") << true;
    QTest::newRow("with a final slash") << QByteArray("vm/") << true;
    QTest::newRow("a folder below") << QByteArray("vm/disk") << true;
    QTest::newRow("a file below") << QByteArray("vm/disk/image.exe") << true;
    // By its text this path lies outside "vm"; it is covered because of the folder the link leads
    // to.
    QTest::newRow("through a link") << QByteArray("to-vm/disk") << true;
    QTest::newRow("the link itself") << QByteArray("to-vm") << true;
    QTest::newRow("a sibling") << QByteArray("keep") << false;
    QTest::newRow("a file beside") << QByteArray("keep/a.exe") << false;
    // The root contains the excluded folder but is not covered: an exclusion reaches downwards
    // only.
    QTest::newRow("the parent") << QByteArray("") << false;
    // The text begins with the excluded folder's path, yet nothing exists there, so the answer is
    // no. Comparing prefixes would say yes.
    QTest::newRow("a missing path") << QByteArray("vm/none/such") << false;
}

void TestExcludedFolders::coversFoldersAndWhatLiesBelowThem()
{
    QFETCH(QByteArray, asked);
    QFETCH(bool, covered);
    const ExcludedFolders excluded = ExcludedFolders::identify({path("vm")});
    QCOMPARE(excluded.covers(path(asked.constData())), covered);
    // A set with no folders covers nothing, including the paths that the set above does cover.
    QVERIFY(!ExcludedFolders().covers(path(asked.constData())));
}

QTEST_GUILESS_MAIN(TestExcludedFolders)
#include "tst_excluded_folders.moc"
