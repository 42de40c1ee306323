#include "platform/linux/inotify_watch.h"
#include "platform/linux/posix_directory_walker.h"
#include "support/private_mounts.h"
#include "support/tree_builder.h"

#include <QTemporaryDir>
#include <QtTest>

#include <linux/magic.h>

using namespace brindle;
using namespace Qt::StringLiterals;

namespace {

class CountingVisitor final : public WalkVisitor {
public:
    void visit(const WalkEntry &) override { ++entries; }
    int entries = 0;
};

// A walk of the tree through the memory, as an Active Agent pass walks it,
// on a file system of the given type (negative: fstatfs cannot tell).
int walkThrough(WalkMemory &memory, const QByteArray &root, qint64 type, int *typeAsked)
{
    PosixDirectoryWalker walker(64, 0, [type, typeAsked](int) {
        ++*typeAsked;
        return type < 0 ? std::nullopt : std::optional<qint64>(type);
    });
    CountingVisitor visitor;
    WalkOptions options;
    options.memory = &memory;
    walker.walk(root, visitor, options);
    return visitor.entries;
}

} // namespace

// inotify hears only what passes through this machine's kernel: another
// machine's changes on a network file system raise no event, so folders there
// must be looked at by their times on every pass instead of trusted.
class TestInotifyWatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A mount or unmount anywhere in the namespace (another test's FUSE
    // server or loop disk) rightly makes a walk's memory distrust its
    // watches and read everything again; in a mount namespace of its own
    // only this test moves it. Without the right to make one, it runs in the
    // machine's.
    void initTestCase() { brindle::test::PrivateMounts::enter(); }
    void localFileSystems_data();
    void localFileSystems();
    void foldersAreTrustedOnlyOnLocalFileSystems_data();
    void foldersAreTrustedOnlyOnLocalFileSystems();
};

void TestInotifyWatch::localFileSystems_data()
{
    QTest::addColumn<qint64>("type");
    QTest::addColumn<bool>("local");
    QTest::newRow("ext4") << qint64(EXT4_SUPER_MAGIC) << true;
    QTest::newRow("xfs") << qint64(XFS_SUPER_MAGIC) << true;
    QTest::newRow("btrfs") << qint64(BTRFS_SUPER_MAGIC) << true;
    QTest::newRow("btrfs, as a signed word") << qint64(qint32(BTRFS_SUPER_MAGIC)) << true;
    QTest::newRow("tmpfs") << qint64(TMPFS_MAGIC) << true;
    QTest::newRow("vfat stick") << qint64(MSDOS_SUPER_MAGIC) << true;
    QTest::newRow("exfat card") << qint64(EXFAT_SUPER_MAGIC) << true;
    QTest::newRow("overlay") << qint64(OVERLAYFS_SUPER_MAGIC) << true;
    QTest::newRow("NFS") << qint64(NFS_SUPER_MAGIC) << false;
    QTest::newRow("CIFS") << qint64(CIFS_SUPER_MAGIC) << false;
    QTest::newRow("SMB2") << qint64(SMB2_SUPER_MAGIC) << false;
    QTest::newRow("old SMB") << qint64(SMB_SUPER_MAGIC) << false;
    QTest::newRow("FUSE (sshfs and the like)") << qint64(FUSE_SUPER_MAGIC) << false;
    QTest::newRow("9p") << qint64(V9FS_MAGIC) << false;
    QTest::newRow("AFS") << qint64(AFS_SUPER_MAGIC) << false;
    QTest::newRow("Ceph") << qint64(CEPH_SUPER_MAGIC) << false;
    QTest::newRow("OCFS2 cluster") << qint64(OCFS2_SUPER_MAGIC) << false;
    QTest::newRow("unknown") << qint64(0x12345678) << false;
}

void TestInotifyWatch::localFileSystems()
{
    QFETCH(qint64, type);
    QTEST(InotifyWatch::isLocalFileSystem(type), "local");
}

void TestInotifyWatch::foldersAreTrustedOnlyOnLocalFileSystems_data()
{
    QTest::addColumn<qint64>("type"); // -1: fstatfs could not tell
    QTest::addColumn<bool>("trusted");
    QTest::newRow("ext4") << qint64(EXT4_SUPER_MAGIC) << true;
    QTest::newRow("NFS") << qint64(NFS_SUPER_MAGIC) << false;
    QTest::newRow("CIFS") << qint64(CIFS_SUPER_MAGIC) << false;
    QTest::newRow("sshfs") << qint64(FUSE_SUPER_MAGIC) << false;
    QTest::newRow("9p") << qint64(V9FS_MAGIC) << false;
    QTest::newRow("type unknown") << qint64(-1) << false;
}

// The real walk and the real inotify on a real tree, with the type of its
// file system given by the test.
void TestInotifyWatch::foldersAreTrustedOnlyOnLocalFileSystems()
{
    QFETCH(qint64, type);
    QFETCH(bool, trusted);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    test::TreeBuilder tree(dir.path());
    tree.file("a/one.exe");
    tree.file("a/b/two.exe");
    tree.file("c/three.exe");
    const QByteArray root = QFile::encodeName(dir.path());

    WalkMemory memory([](QByteArrayView) { return true; });
    // Listings read at once after the tree was made may be kept as well.
    memory.setSettleTime(std::chrono::nanoseconds(0));
    int typeAsked = 0;
    const int entries = walkThrough(memory, root, type, &typeAsked);
    QVERIFY(typeAsked > 0);
    for (const char *folder : {"/", "/a/", "/a/b/", "/c/"})
        QCOMPARE(memory.isWatched(root + folder), trusted);

    // Unchanged, every folder is given back from the memory either way: by
    // its watch, or by its times where it has none.
    QCOMPARE(walkThrough(memory, root, type, &typeAsked), entries);
    QCOMPARE(memory.foldersRead(), 0);
}

QTEST_GUILESS_MAIN(TestInotifyWatch)
#include "tst_inotify_watch.moc"
