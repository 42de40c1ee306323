#include "support/hostile_tree.h"

#include "platform/linux/nofollow_file_remover.h"
#include "support/hash_list_files.h"
#include "support/watched_walker.h"

#include <QFile>
#include <QTest>

#include <algorithm>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brindle;
using namespace brindle::test;

namespace {

const QStringList kDefinitions{QStringLiteral("virus.exe")};

QString byContent(const QByteArray &name)
{
    return QFile::decodeName(name) + QStringLiteral(" (by content)");
}

// Sorted: the walks list a folder in the order the file system gives.
QList<QByteArray> pathsOf(const QList<Instance> &instances)
{
    QList<QByteArray> paths;
    for (const Instance &instance : instances)
        paths.append(instance.file.path);
    std::sort(paths.begin(), paths.end());
    return paths;
}

const Instance &instanceAt(const QList<Instance> &instances, const QByteArray &path)
{
    static const Instance none;
    for (const Instance &instance : instances) {
        if (instance.file.path == path)
            return instance;
    }
    return none;
}

bool exists(const QByteArray &path)
{
    return ::access(path.constData(), F_OK) == 0 || errno != ENOENT;
}

// Watches files for being opened: a walk that opened a pipe for reading
// would hang, one that opened a device would have touched it.
class OpenWatch {
public:
    OpenWatch() : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~OpenWatch() { ::close(m_fd); }
    bool watch(const QByteArray &path)
    {
        return inotify_add_watch(m_fd, path.constData(), IN_OPEN | IN_ACCESS) >= 0;
    }
    bool anythingOpened() const
    {
        alignas(inotify_event) char events[4096];
        return ::read(m_fd, events, sizeof events) > 0;
    }

private:
    int m_fd;
};

} // namespace

class TestHostileTrees : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void symlinkLoopsEnd();
    void namesWithEveryByte();
    void pipeSocketAndDeviceAreNeverOpenedNorDeleted();
    void folderRemovedDuringTheWalk_data();
    void folderRemovedDuringTheWalk();
    void swappedForALinkAfterTheSearch_data();
    void swappedForALinkAfterTheSearch();
    void aSampleChangedAsItIsReadIsNotReported_data();
    void aSampleChangedAsItIsReadIsNotReported();
};

void TestHostileTrees::symlinkLoopsEnd()
{
    HostileTree tree;
    QVERIFY(tree.isValid());
    tree.folder("a/b");
    tree.file("a/virus.exe");
    tree.link("a/b/up", "../..");
    tree.link("self", ".");
    tree.link("absolute", tree.root());
    tree.file("a/b/letter", eicarTestFile());
    tree.link("a/b/letter link", "letter");

    WatchedWalker walker;
    const EicarListFolder eicar;
    const QStringList found = kDefinitions + QStringList{byContent("letter")};
    QCOMPARE(scanFinds(walker, tree.root(), kDefinitions, eicar.path()), found);
    // a, self, absolute, a/b, a/virus.exe, a/b/up, a/b/letter, a/b/letter link
    QCOMPARE(walker.visited, 8);
    QCOMPARE(agentPassFinds(walker, tree.root(), kDefinitions, eicar.path()), found);
    PosixDirectoryWalker remembering;
    QCOMPARE(repeatedAgentPassFinds(remembering, tree.root(), kDefinitions, eicar.path()), found);
    QCOMPARE(pathsOf(removalFinds(walker, tree.root(), {"virus.exe"})),
             QList<QByteArray>{tree.path("a/virus.exe")});
}

// Every byte but "/" and NUL can stand in a name; the walks take names as
// bytes and the removal deletes the one file it was asked for.
void TestHostileTrees::namesWithEveryByte()
{
    HostileTree tree;
    QVERIFY(tree.isValid());
    tree.folder("bytes");
    QByteArray everyByte;
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == '/')
            continue;
        everyByte += char(byte);
        tree.file("bytes/n" + QByteArray(1, char(byte)) + ".exe");
    }
    tree.file("bytes/" + everyByte, eicarTestFile()); // 254 bytes, within the limit for a name
    tree.file("bytes/virus.exe");
    const QByteArray oddName = "vir\nus\xff.exe";
    tree.file("bytes/" + oddName);

    WatchedWalker walker;
    const EicarListFolder eicar;
    const QStringList definitions{QStringLiteral("virus.exe"), QStringLiteral("n\x01.exe")};
    const QStringList detected = scanFinds(walker, tree.root(), definitions, eicar.path());
    QCOMPARE(detected.size(), 3);
    QCOMPARE(detected.last(), byContent(everyByte));
    QCOMPARE(walker.visited, 1 + 254 + 3);
    QCOMPARE(agentPassFinds(walker, tree.root(), definitions, eicar.path()), detected);
    PosixDirectoryWalker remembering;
    QCOMPARE(repeatedAgentPassFinds(remembering, tree.root(), definitions, eicar.path()), detected);

    const QList<Instance> found = removalFinds(walker, tree.root(), {oddName, everyByte});
    QCOMPARE(found.size(), 2);
    const Instance &odd = instanceAt(found, tree.path("bytes/" + oddName));
    QVERIFY(!instanceAt(found, tree.path("bytes/" + everyByte)).file.path.isEmpty());
    QVERIFY(odd.text.endsWith(QStringLiteral("vir\\x0aus\\xff.exe")));
    NoFollowFileRemover remover;
    QVERIFY(remover.remove(odd.file).deleted());
    QVERIFY(!exists(tree.path("bytes/" + oddName)));
    QVERIFY(exists(tree.path("bytes/" + everyByte)));
    QVERIFY(exists(tree.path("bytes/virus.exe")));
}

void TestHostileTrees::pipeSocketAndDeviceAreNeverOpenedNorDeleted()
{
    HostileTree tree;
    QVERIFY(tree.isValid());
    tree.folder("pipe");
    tree.folder("socket");
    tree.folder("device");
    tree.folder("real");
    tree.fifo("pipe/virus.exe");
    tree.socket("socket/virus.exe");
    const bool haveDevice = tree.device("device/virus.exe");
    tree.file("real/virus.exe");
    // The walks read no content of these: a pipe, a socket or a device has
    // no size a list can ask for, and the real file is empty.
    OpenWatch opened;
    QVERIFY(opened.watch(tree.path("pipe/virus.exe")));
    QVERIFY(opened.watch(tree.path("real/virus.exe")));
    if (haveDevice)
        QVERIFY(opened.watch(tree.path("device/virus.exe")));

    WatchedWalker walker;
    const EicarListFolder eicar;
    QCOMPARE(scanFinds(walker, tree.root(), kDefinitions, eicar.path()), kDefinitions);
    QCOMPARE(agentPassFinds(walker, tree.root(), kDefinitions, eicar.path()), kDefinitions);
    const QList<Instance> found = removalFinds(walker, tree.root(), {"virus.exe"});
    QVERIFY(!opened.anythingOpened());

    // Only the real file is an instance; the others are no program.
    QCOMPARE(pathsOf(found), QList<QByteArray>{tree.path("real/virus.exe")});
    NoFollowFileRemover remover;
    QList<QByteArray> specials{"pipe/virus.exe", "socket/virus.exe"};
    if (haveDevice)
        specials.append("device/virus.exe");
    for (const QByteArray &special : specials) {
        struct stat status {};
        QCOMPARE(::lstat(tree.path(special).constData(), &status), 0);
        const FileIdentity identity{tree.path(special), quint64(status.st_dev),
                                    quint64(status.st_ino)};
        QVERIFY2(!remover.remove(identity).deleted(), special.constData());
        QVERIFY(exists(tree.path(special)));
    }
    QVERIFY(!opened.anythingOpened());
    if (!haveDevice)
        QSKIP("A device node needs root; the pipe and the socket were checked.");
}

void TestHostileTrees::folderRemovedDuringTheWalk_data()
{
    QTest::addColumn<QByteArray>("removedWhen"); // the folder whose first entry triggers it
    QTest::addColumn<QByteArray>("removed");
    QTest::addColumn<bool>("foundBefore"); // gone/virus.exe was listed before it went
    QTest::newRow("a folder not yet entered") << QByteArray("/") << QByteArray("gone") << false;
    QTest::newRow("the folder being listed") << QByteArray("/gone/") << QByteArray("gone") << false;
    QTest::newRow("the parent of the folder being listed")
        << QByteArray("/gone/inner/") << QByteArray("gone") << true;
}

// The walk goes on past a folder that vanished under it, and the removal
// lists nothing from it. Each walk gets a fresh tree.
void TestHostileTrees::folderRemovedDuringTheWalk()
{
    QFETCH(QByteArray, removedWhen);
    QFETCH(QByteArray, removed);
    QFETCH(bool, foundBefore);
    enum Walk { Scan, AgentPass, RemovalSearch };
    for (Walk walk : {Scan, AgentPass, RemovalSearch}) {
        HostileTree tree;
        QVERIFY(tree.isValid());
        tree.folder("gone/inner");
        tree.folder("kept");
        tree.file("gone/virus.exe");
        tree.file("gone/inner/virus.exe");
        for (char c = 'a'; c <= 'z'; ++c)
            tree.file("gone/" + QByteArray(1, c) + ".exe");
        tree.file("kept/virus.exe");
        WatchedWalker walker;
        const QByteArray trigger = tree.root() + removedWhen;
        bool done = false;
        walker.beforeVisit = [&](const WalkEntry &entry) {
            if (!done && entry.folderPath == trigger) {
                done = true;
                removeTree(tree.path(removed));
            }
        };
        switch (walk) {
        case Scan:
            QCOMPARE(scanFinds(walker, tree.root(), kDefinitions), kDefinitions);
            break;
        case AgentPass:
            QCOMPARE(agentPassFinds(walker, tree.root(), kDefinitions), kDefinitions);
            break;
        case RemovalSearch: {
            const QList<Instance> found = removalFinds(walker, tree.root(), {"virus.exe"});
            QList<QByteArray> expected{tree.path("kept/virus.exe")};
            if (foundBefore)
                expected.prepend(tree.path("gone/virus.exe"));
            QCOMPARE(pathsOf(found), expected);
            NoFollowFileRemover remover;
            for (const Instance &instance : found) {
                if (instance.file.path.contains("/gone/"))
                    QCOMPARE(remover.remove(instance.file).outcome, FileRemover::Outcome::Gone);
            }
            break;
        }
        }
        QVERIFY(done);
        QVERIFY(!exists(tree.path(removed)));
    }
}

void TestHostileTrees::swappedForALinkAfterTheSearch_data()
{
    QTest::addColumn<bool>("swapFolder");
    QTest::newRow("the file replaced by a link") << false;
    QTest::newRow("a folder of its path replaced by a link") << true;
}

// The search records a/virus.exe; while it is still walking (in a/later) the
// file, or its folder, is swapped for a link to a file of the same name. The
// removal must delete nothing: not the link's target, not the moved file.
void TestHostileTrees::swappedForALinkAfterTheSearch()
{
    QFETCH(bool, swapFolder);
    HostileTree tree;
    QVERIFY(tree.isValid());
    tree.folder("a/later");
    tree.folder("victim");
    tree.file("a/virus.exe", "found");
    tree.file("a/later/x.exe");
    tree.file("victim/virus.exe", "someone else's");
    WatchedWalker walker;
    bool swapped = false;
    walker.beforeVisit = [&](const WalkEntry &entry) {
        if (swapped || entry.folderPath != tree.path("a/later/"))
            return;
        swapped = true;
        if (swapFolder) {
            // The folder moves aside and a link takes its place: through the
            // link, a/virus.exe is the very file the search found.
            QCOMPARE(::rename(tree.path("a").constData(), tree.path("moved").constData()), 0);
            tree.link("a", "moved");
        } else {
            QCOMPARE(::rename(tree.path("a/virus.exe").constData(),
                              tree.path("a/aside.exe").constData()),
                     0);
            tree.link("a/virus.exe", tree.path("victim/virus.exe"));
        }
    };
    const QList<Instance> found = removalFinds(walker, tree.root(), {"virus.exe"});
    QVERIFY(swapped);
    QCOMPARE(pathsOf(found),
             (QList<QByteArray>{tree.path("a/virus.exe"), tree.path("victim/virus.exe")}));

    NoFollowFileRemover remover;
    const FileRemover::Result result =
        remover.remove(instanceAt(found, tree.path("a/virus.exe")).file);
    QCOMPARE(result.outcome, FileRemover::Outcome::Changed);
    QVERIFY(exists(tree.path("victim/virus.exe")));
    QVERIFY(exists(tree.path(swapFolder ? "moved/virus.exe" : "a/aside.exe")));
    QVERIFY(exists(tree.path("a/virus.exe")));
}

void TestHostileTrees::aSampleChangedAsItIsReadIsNotReported_data()
{
    QTest::addColumn<QByteArray>("change");
    for (const char *change :
         {"removed", "grown", "rewritten with other bytes", "replaced by a pipe",
          "replaced by a socket", "replaced by a device node", "replaced by a link to a sample"})
        QTest::newRow(change) << QByteArray(change);
}

// Between the walk's look at a sample's size and the reading of its content,
// the file changes or goes: it is not reported, nothing that is no regular
// file is opened, and the walk goes on to the next sample. Each of the
// program's walks gets a fresh tree.
void TestHostileTrees::aSampleChangedAsItIsReadIsNotReported()
{
    QFETCH(QByteArray, change);
    enum Walk { Scan, AgentPass, AgentPasses };
    for (Walk walk : {Scan, AgentPass, AgentPasses}) {
        HostileTree tree;
        QVERIFY(tree.isValid());
        tree.folder("a");
        tree.folder("b");
        tree.folder("elsewhere");
        tree.file("a/sample", eicarTestFile());
        tree.file("b/later", eicarTestFile());
        tree.file("elsewhere/original", eicarTestFile());
        const QByteArray sample = tree.path("a/sample");
        OpenWatch opened;
        bool special = false;
        std::atomic<bool> changed{false};
        WatchedWalker walker;
        walker.beforeRead = [&](const QByteArray &path) {
            if (path != sample || changed.exchange(true))
                return;
            ::unlink(sample.constData());
            if (change == "grown")
                tree.file("a/sample", eicarTestFile() + '\n');
            else if (change == "rewritten with other bytes")
                tree.file("a/sample", QByteArray(eicarTestFile().size(), '0'));
            else if (change == "replaced by a pipe")
                tree.fifo("a/sample");
            else if (change == "replaced by a socket")
                tree.socket("a/sample");
            else if (change == "replaced by a device node")
                tree.device("a/sample");
            else if (change == "replaced by a link to a sample")
                tree.link("a/sample", tree.path("elsewhere/original"));
            special = change.startsWith("replaced by a") && !change.endsWith("sample");
            if (special)
                opened.watch(sample);
        };
        const EicarListFolder eicar;
        PosixDirectoryWalker plain;
        const QStringList expected{byContent("later"), byContent("original")};
        auto sorted = [](QStringList names) {
            names.sort();
            return names;
        };
        switch (walk) {
        case Scan:
            QCOMPARE(sorted(scanFinds(walker, tree.root(), {}, eicar.path())), expected);
            break;
        case AgentPass:
            QCOMPARE(sorted(agentPassFinds(walker, tree.root(), {}, eicar.path())), expected);
            break;
        case AgentPasses:
            // The first pass is hooked; the next ones find the tree as it is now.
            QCOMPARE(sorted(repeatedAgentPassFinds(walker, tree.root(), {}, eicar.path())),
                     expected);
            break;
        }
        QVERIFY(changed);
        if (special)
            QVERIFY(!opened.anythingOpened());
    }
}

QTEST_GUILESS_MAIN(TestHostileTrees)
#include "tst_hostile_trees.moc"
