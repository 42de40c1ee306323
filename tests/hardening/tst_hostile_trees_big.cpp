#include "support/hostile_tree.h"

#include "platform/linux/nofollow_file_remover.h"
#include "scan/content_detection.h"
#include "support/hash_list_files.h"
#include "support/watched_walker.h"

#include <QCryptographicHash>
#include <QTest>

#include <unistd.h>

using namespace brindle;
using namespace brindle::test;

namespace {

const QStringList kDefinitions{QStringLiteral("virus.exe")};

// tmpfs makes and removes a million entries, or ten thousand nested
// folders, in seconds; a disk takes minutes (ext4 needs milliseconds for each
// folder of a deep chain it removes). /dev/shm will not do: the removal
// search lists nothing below /dev.
QByteArray fastBase(const PrivateTmpfs &tmpfs)
{
    if (!tmpfs.path().isEmpty())
        return tmpfs.path();
    qWarning("No tmpfs of our own (it needs root): the trees go on the disk, slowly.");
    return "/tmp";
}

// What a scan reports of a file of the EICAR test file's content named `name`.
Detection eicarDetection(const QByteArray &name)
{
    ContentSignature signature;
    signature.name = QStringLiteral("EICAR");
    signature.listFile = QStringLiteral("eicar.hsb");
    signature.digest = QCryptographicHash::hash(eicarTestFile(), QCryptographicHash::Sha256);
    signature.size = quint64(eicarTestFile().size());
    return contentDetection(FoundName{QFile::decodeName(name), name, {}}, signature);
}

} // namespace

// The two big trees: a million entries in one folder, and a path ten
// thousand folders deep (far past the system's path limit).
class TestHostileTreesBig : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void millionEntriesInOneFolder();
    void tenThousandLevelsDeep();

private:
    PrivateTmpfs m_tmpfs;
};

void TestHostileTreesBig::millionEntriesInOneFolder()
{
    constexpr int kEntries = 1000000;
    HostileTree tree(fastBase(m_tmpfs));
    QVERIFY(tree.isValid());
    tree.folder("many");
    tree.manyFiles("many", kEntries);
    tree.file("many/virus.exe");
    tree.file("many/letter", eicarTestFile());

    // Every one of the million files has its size looked up.
    WatchedWalker walker;
    const EicarListFolder eicar;
    const QStringList detected = kDefinitions + QStringList{QStringLiteral("letter (by content)")};
    QCOMPARE(scanFinds(walker, tree.root(), kDefinitions, eicar.path()), detected);
    QCOMPARE(walker.visited, kEntries + 3);
    walker.visited = 0;
    QCOMPARE(agentPassFinds(walker, tree.root(), kDefinitions, eicar.path()), detected);
    QCOMPARE(walker.visited, kEntries + 3);
    PosixDirectoryWalker remembering;
    QCOMPARE(repeatedAgentPassFinds(remembering, tree.root(), kDefinitions, eicar.path()),
             detected);

    walker.visited = 0;
    const QList<Instance> found = removalFinds(walker, tree.root(), {"virus.exe"});
    QCOMPARE(walker.visited, kEntries + 3);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().file.path, tree.path("many/virus.exe"));
    NoFollowFileRemover remover;
    QVERIFY(remover.remove(found.first().file).deleted());
    QVERIFY(::access(tree.path("many/f0999999").constData(), F_OK) == 0);
}

void TestHostileTreesBig::tenThousandLevelsDeep()
{
    constexpr int kDepth = 10000;
    HostileTree tree(fastBase(m_tmpfs));
    QVERIFY(tree.isValid());
    tree.folder("deep");
    tree.file("deep/virus.exe");
    const QByteArray leaf = tree.deepChain("deep", kDepth, "virus.exe");
    QVERIFY(!leaf.isEmpty());
    QVERIFY(leaf.size() > 4096);
    // Read and removed by content too, however long its path.
    const QByteArray letter = tree.deepChain("deep", kDepth, "letter", eicarTestFile());
    QVERIFY(!letter.isEmpty());

    WatchedWalker walker;
    const EicarListFolder eicar;
    const QStringList detected = kDefinitions + QStringList{QStringLiteral("letter (by content)")};
    QCOMPARE(scanFinds(walker, tree.root(), kDefinitions, eicar.path()), detected);
    // deep, deep/virus.exe, the chain, the two leaves
    QCOMPARE(walker.visited, 1 + 1 + kDepth + 2);
    walker.visited = 0;
    QCOMPARE(agentPassFinds(walker, tree.root(), kDefinitions, eicar.path()), detected);
    QCOMPARE(walker.visited, 1 + 1 + kDepth + 2);
    // Deeper than a memory keeps: the deep part is read on every pass.
    PosixDirectoryWalker remembering;
    QCOMPARE(repeatedAgentPassFinds(remembering, tree.root(), kDefinitions, eicar.path()),
             detected);
    const QList<Instance> letters = removalFinds(walker, tree.root(), {eicarDetection("letter")});
    QCOMPARE(letters.size(), 1);
    QCOMPARE(letters.first().file.path, letter);
    QVERIFY(NoFollowFileRemover().remove(letters.first().file).deleted());

    const QList<Instance> found = removalFinds(walker, tree.root(), {"virus.exe"});
    QCOMPARE(found.size(), 2);
    const Instance &deepest = found.first().file.path == leaf ? found.first() : found.last();
    QCOMPARE(deepest.file.path, leaf);
    NoFollowFileRemover remover;
    QVERIFY(remover.remove(deepest.file).deleted());
    // Only the deepest one went.
    const QList<Instance> left = removalFinds(walker, tree.root(), {"virus.exe"});
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().file.path, tree.path("deep/virus.exe"));
}

QTEST_GUILESS_MAIN(TestHostileTreesBig)
#include "tst_hostile_trees_big.moc"
