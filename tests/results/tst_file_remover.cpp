/*
 * Checks on real files that NoFollowFileRemover deletes what the search found and nothing that has
 * since taken its place. A test builds a temporary tree, records a FileIdentity (path, device and
 * inode), may change the tree, then calls remove and looks at the disk. One table goes through the
 * outcomes, another through names with awkward bytes, and the last test runs deletions while a
 * second thread keeps swapping the folder for a link.
 */
#include "support/tree_builder.h"

#include "platform/linux/nofollow_file_remover.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace brindle;
using namespace brindle::test;
using Outcome = FileRemover::Outcome;

namespace {

// Uses lstat, so a link is identified by its own inode and not by its target's. A path that can't
// be read gets device and inode 0.
FileIdentity identityOf(const QByteArray &path)
{
    struct stat status {};
    if (lstat(path.constData(), &status) != 0)
        return {path, 0, 0};
    return {path, quint64(status.st_dev), quint64(status.st_ino)};
}

// Because of lstat a link counts as existing even when its target is gone.
bool exists(const QByteArray &path)
{
    struct stat status {};
    return lstat(path.constData(), &status) == 0;
}

} // namespace

class TestFileRemover : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void outcomes_data();
    void outcomes();
    void oddNamesAreDeletedByTheirBytes_data();
    void oddNamesAreDeletedByTheirBytes();
    void folderSwappedForALinkWhileDeleting();
};

void TestFileRemover::outcomes_data()
{
    QTest::addColumn<QByteArray>("found");  // the path as the search found it
    QTest::addColumn<QByteArray>("change"); // what happens between search and delete
    QTest::addColumn<int>("outcome");
    QTest::newRow("still there") << QByteArray("a/virus.exe") << QByteArray()
                                 << int(Outcome::Deleted);
    QTest::newRow("gone") << QByteArray("a/virus.exe") << QByteArray("remove")
                          << int(Outcome::Gone);
    QTest::newRow("replaced by another file")
        << QByteArray("a/virus.exe") << QByteArray("replace") << int(Outcome::Changed);
    // After the swap the same path leads through the link to other/virus.exe, a different inode,
    // so the remover has to refuse.
    QTest::newRow("folder swapped for a link")
        << QByteArray("a/virus.exe") << QByteArray("swap") << int(Outcome::Changed);
    // The trailing slash is a marker for the test body: it makes a folder of that name and cuts
    // the slash off before building the path.
    QTest::newRow("a folder of the name")
        << QByteArray("a/virus.exe/") << QByteArray() << int(Outcome::IsFolder);
    // The link itself goes; the check at the end of the test shows that its target stays.
    QTest::newRow("a link of the name")
        << QByteArray("a/link.exe") << QByteArray() << int(Outcome::Deleted);
}

void TestFileRemover::outcomes()
{
    QFETCH(QByteArray, found);
    QFETCH(QByteArray, change);
    QFETCH(int, outcome);
    QTemporaryDir dir;
    TreeBuilder tree(dir.path());
    tree.file("other/virus.exe", "keep");
    tree.file("other/target.exe", "keep");
    if (found.endsWith('/'))
        tree.folder(found);
    else
        tree.file("a/virus.exe", "found");
    tree.symlink("a/link.exe", tree.rawRoot() + "/other/target.exe");
    if (found.endsWith('/'))
        found.chop(1);
    const QByteArray path = tree.rawRoot() + '/' + found;
    // Stands for the moment of the search, so it must be taken before the change below.
    const FileIdentity identity = identityOf(path);

    if (change == "remove") {
        QCOMPARE(unlink(path.constData()), 0);
    } else if (change == "replace") {
        // The new file is made while the old one still exists, so the two can't share an inode
        // number. Unlinking first could let the file system hand the same number out again, and
        // the replacement would look like the original.
        tree.file("a/new.exe", "new");
        const QByteArray fresh = tree.rawRoot() + "/a/new.exe";
        QCOMPARE(rename(fresh.constData(), path.constData()), 0);
    } else if (change == "swap") {
        // The found file lives on in a.old, while "a" becomes a link to the folder that holds a
        // file of the same name.
        const QByteArray folder = tree.rawRoot() + "/a", aside = tree.rawRoot() + "/a.old";
        QCOMPARE(rename(folder.constData(), aside.constData()), 0);
        tree.symlink("a", tree.rawRoot() + "/other");
    }

    NoFollowFileRemover remover;
    const FileRemover::Result result = remover.remove(identity);
    QCOMPARE(int(result.outcome), outcome);
    // A reason is given exactly when nothing was deleted.
    QCOMPARE(result.reason.isEmpty(), result.deleted());
    // The path is checked after a refusal just when the tree was left alone; after "remove", for
    // example, it is gone without the remover's help.
    if (outcome == int(Outcome::Deleted))
        QVERIFY(!exists(path));
    else if (change.isEmpty())
        QVERIFY(exists(path));
    // Nothing in the other folder is ever touched.
    QVERIFY(exists(tree.rawRoot() + "/other/virus.exe"));
    QVERIFY(exists(tree.rawRoot() + "/other/target.exe"));
}

void TestFileRemover::oddNamesAreDeletedByTheirBytes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("newline") << QByteArray("two\nlines.exe");
    // The bytes 0xff and 0xfe never occur in UTF-8, so this name would not survive a round trip
    // through QString.
    QTest::newRow("not UTF-8") << QByteArray("bad\xff\xfe.exe");
    // 251 bytes plus the 4 of ".exe" make 255, the longest file name common Linux file systems
    // take.
    QTest::newRow("255 bytes") << QByteArray(251, 'n') + ".exe";
    QTest::newRow("backslash") << QByteArray("a\\b.exe");
}

void TestFileRemover::oddNamesAreDeletedByTheirBytes()
{
    QFETCH(QByteArray, name);
    QTemporaryDir dir;
    TreeBuilder tree(dir.path());
    tree.file("x/" + name);
    tree.file("x/sibling.exe");
    const QByteArray path = tree.rawRoot() + "/x/" + name;
    NoFollowFileRemover remover;
    QVERIFY(remover.remove(identityOf(path)).deleted());
    QVERIFY(!exists(path));
    QVERIFY(exists(tree.rawRoot() + "/x/sibling.exe"));
}

// The found file's folder and a link to another folder holding a file of the
// same name trade places as fast as they can while deletions run. Whatever
// the timing, the other folder's file must survive.
void TestFileRemover::folderSwappedForALinkWhileDeleting()
{
    QTemporaryDir dir;
    TreeBuilder tree(dir.path());
    tree.file("other/virus.exe", "victim");
    tree.folder("found");
    tree.symlink("swap", tree.rawRoot() + "/other");
    const QByteArray victim = tree.rawRoot() + "/other/virus.exe";
    const FileIdentity victimBefore = identityOf(victim);
    const QByteArray path = tree.rawRoot() + "/found/virus.exe";

    const int rootFd = open(tree.rawRoot().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(rootFd >= 0);
    // The real folder, reached by descriptor so that recreating its file can
    // never go through the link.
    const int foundFd = openat(rootFd, "found", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(foundFd >= 0);

    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        while (!stop) {
            // RENAME_EXCHANGE trades the two names in one step, so "found" is at any moment either
            // the real folder or the link and never missing.
            if (renameat2(rootFd, "found", rootFd, "swap", RENAME_EXCHANGE) == 0)
                ++swaps;
        }
    });

    NoFollowFileRemover remover;
    int deleted = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        // Without O_EXCL this reuses the file left by a refused round and creates a new one after
        // a deletion. fstat on the descriptor then gives the identity of the real file, wherever
        // the path leads at that moment.
        const int fd = openat(foundFd, "virus.exe", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        struct stat status {};
        fstat(fd, &status);
        close(fd);
        const FileRemover::Result result =
            remover.remove({path, quint64(status.st_dev), quint64(status.st_ino)});
        // Either result is fine in a round, since it depends on where the path led just then; the
        // counts are for the message at the end.
        result.deleted() ? ++deleted : ++refused;
    }
    // The thread uses rootFd, so it has to be joined before the descriptors are closed.
    stop = true;
    swapper.join();
    close(foundFd);
    close(rootFd);

    const FileIdentity victimAfter = identityOf(victim);
    // Also catches a deleted victim: identityOf would then return inode 0.
    QCOMPARE(victimAfter.inode, victimBefore.inode);
    // Without a single successful exchange there was no race, and the test would have shown
    // nothing.
    QVERIFY(swaps > 0);
    qInfo("%d swaps: %d deleted, %d refused", swaps.load(), deleted, refused);
}

QTEST_GUILESS_MAIN(TestFileRemover)
#include "tst_file_remover.moc"
