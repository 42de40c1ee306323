// Walks through a memory with a visitor that summarizes, on a real tree with
// the real change watch: what an unchanged subtree costs, and that what the
// summaries stand for is exactly what a walk without the memory visits.
#include "platform/linux/posix_directory_walker.h"
#include "support/private_mounts.h"
#include "support/tree_builder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

using namespace brindle;
using namespace Qt::StringLiterals;

namespace {

// The full paths a subtree holds, and those of its folder's own entries.
class PathSummary final : public WalkSummary {
public:
    QSet<QByteArray> own;
    QSet<QByteArray> subtree;
};

// Gathers the full path of every entry, folder by folder, and counts how it
// came to know each: visited, or given by a summary.
class SummarizingVisitor final : public WalkVisitor {
public:
    explicit SummarizingVisitor(quint64 key) : m_key(key), m_open(1) {}

    void visit(const WalkEntry &entry) override
    {
        ++visited;
        m_open.back().own.insert(entry.fullPath());
        m_open.back().subtree.insert(entry.fullPath());
    }
    quint64 summaryKey() const override { return m_key; }
    void folderEntered(QByteArrayView, const WalkSummary *) override
    {
        ++entered;
        m_open.emplace_back();
    }
    void ownEntriesUnchanged(const WalkSummary &kept) override
    {
        ++ownGiven;
        const auto &summary = static_cast<const PathSummary &>(kept);
        m_open.back().own.unite(summary.own);
        m_open.back().subtree.unite(summary.own);
    }
    void subtreeUnchanged(QByteArrayView, const WalkSummary &kept) override
    {
        ++subtreesGiven;
        m_open.back().subtree.unite(static_cast<const PathSummary &>(kept).subtree);
    }
    std::shared_ptr<const WalkSummary> folderLeft(QByteArrayView) override
    {
        auto left = std::make_shared<PathSummary>(std::move(m_open.back()));
        m_open.pop_back();
        m_open.back().subtree.unite(left->subtree);
        return left;
    }
    QSet<QByteArray> everything() const { return m_open.front().subtree; }

    int visited = 0;
    int entered = 0;
    int ownGiven = 0;
    int subtreesGiven = 0;

private:
    quint64 m_key;
    std::vector<PathSummary> m_open; // the walk's own at the bottom
};

class PlainVisitor final : public WalkVisitor {
public:
    void visit(const WalkEntry &entry) override { paths.insert(entry.fullPath()); }
    QSet<QByteArray> paths;
};

} // namespace

class TestWalkMemory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A mount or unmount anywhere in the namespace (another test's FUSE
    // server or loop disk) rightly makes a walk's memory distrust its
    // watches and read everything again; in a mount namespace of its own
    // only this test moves it. Without the right to make one, it runs in the
    // machine's.
    void initTestCase() { brindle::test::PrivateMounts::enter(); }
    void init();
    void unchangedTreeCostsNothing();
    void aChangeIsFollowedAlongItsPathOnly();
    void anotherKeyIsServedFromTheListingsKept();
    void foldersThatGoAreForgotten();

private:
    // A walk through the memory, compared with a walk without it.
    std::unique_ptr<SummarizingVisitor> walk(quint64 key = 1);
    QSet<QByteArray> plainWalk() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_root;
    std::unique_ptr<WalkMemory> m_memory;
};

void TestWalkMemory::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = QFile::encodeName(m_dir->path()) + '/';
    test::TreeBuilder tree(m_dir->path());
    for (const char *file : {"top.exe", "a/one.exe", "a/b/two.dll", "a/b/c/three.txt",
                             "a/b/c/d/four.exe", "e/five.exe", "e/f/six.dat", "g/seven.exe"})
        tree.file(file);
    // Every entry is kept, and listings made moments ago may be trusted by
    // their times, as they would be a few seconds later.
    m_memory = std::make_unique<WalkMemory>([](QByteArrayView) { return true; });
    m_memory->setSettleTime(std::chrono::nanoseconds(0));
}

std::unique_ptr<SummarizingVisitor> TestWalkMemory::walk(quint64 key)
{
    auto visitor = std::make_unique<SummarizingVisitor>(key);
    // Several listing threads: the first walk reads on all of them.
    PosixDirectoryWalker walker(64, 4);
    walker.walk(m_root, *visitor, WalkOptions{true, m_memory.get()});
    const QSet<QByteArray> plain = plainWalk();
    if (visitor->everything() != plain)
        qWarning() << "through the memory:" << visitor->everything() << "without:" << plain;
    return visitor;
}

QSet<QByteArray> TestWalkMemory::plainWalk() const
{
    PlainVisitor visitor;
    PosixDirectoryWalker(64, 0).walk(m_root, visitor);
    return visitor.paths;
}

void TestWalkMemory::unchangedTreeCostsNothing()
{
    const auto first = walk();
    QCOMPARE(first->everything(), plainWalk());
    QCOMPARE(m_memory->foldersRead(), 8);
    // The second walk sets the change watches, checking each folder's stamp;
    // the listings come from the memory.
    const auto second = walk();
    QCOMPARE(second->everything(), plainWalk());
    QCOMPARE(m_memory->foldersRead(), 0);
    // From then on the whole tree is given back by the start's summary.
    const auto third = walk();
    QCOMPARE(third->everything(), plainWalk());
    QCOMPARE(m_memory->foldersRead(), 0);
    QCOMPARE(third->visited, 0);
    QCOMPARE(third->entered, 0);
    QCOMPARE(third->subtreesGiven, 1);
}

void TestWalkMemory::aChangeIsFollowedAlongItsPathOnly()
{
    walk();
    walk();
    test::TreeBuilder(m_dir->path()).file("a/b/c/new.exe");
    const auto changed = walk();
    QCOMPARE(changed->everything(), plainWalk());
    // Only the folder that changed is read, and only its entries visited; the
    // folders above it give their own entries by summary, those beside them
    // their whole subtrees.
    QCOMPARE(m_memory->foldersRead(), 1);
    QCOMPARE(changed->visited, 3); // three.txt, d and new.exe
    QCOMPARE(changed->entered, 4); // the start, a, b and c
    QCOMPARE(changed->ownGiven, 3);
    QCOMPARE(changed->subtreesGiven, 3); // e, g and d
    const auto after = walk();
    QCOMPARE(after->everything(), plainWalk());
    QCOMPARE(after->subtreesGiven, 1);
}

void TestWalkMemory::anotherKeyIsServedFromTheListingsKept()
{
    walk();
    walk();
    // The visitor looks for something else now: no summary holds, but no
    // folder has to be read either.
    const auto other = walk(2);
    QCOMPARE(other->everything(), plainWalk());
    QCOMPARE(m_memory->foldersRead(), 0);
    QCOMPARE(other->visited, int(plainWalk().size()));
    QCOMPARE(other->subtreesGiven, 0);
    QCOMPARE(walk(2)->subtreesGiven, 1);
}

void TestWalkMemory::foldersThatGoAreForgotten()
{
    walk();
    walk();
    QCOMPARE(m_memory->folderCount(), 8);
    QVERIFY(QDir(m_dir->filePath(u"a/b"_s)).removeRecursively());
    QVERIFY(QDir(m_dir->path()).rename(u"e"_s, u"g/e"_s));
    const auto changed = walk();
    QCOMPARE(changed->everything(), plainWalk());
    // b, c and d went; e and f moved under g.
    QCOMPARE(m_memory->folderCount(), 5);
    QCOMPARE(walk()->everything(), plainWalk());
}

QTEST_GUILESS_MAIN(TestWalkMemory)
#include "tst_walk_memory.moc"
