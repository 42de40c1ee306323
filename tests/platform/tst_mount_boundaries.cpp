/*
 * Makes real mounts and checks three rules on them: a walk lists a mount point but does not go
 * below it, the drive list names a disk once however often it is bound, and an excluded folder
 * stays excluded under its other names. The mount namespace is entered once; then each test row
 * gets a fresh temporary folder with a tmpfs on it and makes its files and mounts inside. Mounts
 * that succeed are recorded in m_mounted, which is what the clean-up works from.
 */
#include "platform/excluded_folders.h"
#include "platform/linux/mount_table_drives.h"
#include "platform/linux/posix_directory_walker.h"
#include "support/private_mounts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace brindle;
using namespace brindle::test;

namespace {

class PathRecorder : public WalkVisitor {
public:
    void visit(const WalkEntry &entry) override { paths.append(entry.fullPath()); }
    QList<QByteArray> paths;
};

} // namespace

// Walks and drive lists over mounts the test makes in a mount namespace of
// its own: a tmpfs, bind mounts of it, and loop disks.
class TestMountBoundaries : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void walkDoesNotEnterABindMountOfItsOwnFileSystem_data();
    void walkDoesNotEnterABindMountOfItsOwnFileSystem();
    void driveListHoldsEachDiskOnce();
    void excludedFolderStaysExcludedThroughABindMount_data();
    void excludedFolderStaysExcludedThroughABindMount();

private:
    QByteArray made(const char *relative) const;
    void mountHere(const QString &failure, const QByteArray &folder);

    QString m_whyNoNamespace;
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_root;
    QList<QByteArray> m_mounted; // in the order made
};

void TestMountBoundaries::initTestCase()
{
    // This has to come before the first mount, which would otherwise be made in the machine's own
    // namespace.
    m_whyNoNamespace = PrivateMounts::enter();
}

void TestMountBoundaries::init()
{
    BRINDLE_REQUIRE_PRIVATE_MOUNTS(m_whyNoNamespace);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = QFile::encodeName(m_dir->path());
    // A file system of the test's own, so that bind mounts of it stay inside it.
    mountHere(PrivateMounts::mountTmpfs(m_root), m_root);
}

void TestMountBoundaries::cleanup()
{
    // Last made, first unmounted: the other mounts lie inside the tmpfs at m_root, which stays
    // busy while they are there. The walk test, for example, takes down tree/a/b, tree/c and then
    // m_root.
    for (auto mount = m_mounted.crbegin(); mount != m_mounted.crend(); ++mount)
        PrivateMounts::unmount(*mount);
    m_mounted.clear();
    m_dir.reset();
}

// A trailing slash asks for a folder, anything else for an empty file with its parent folders. The
// path comes back without the slash, so made("first/") gives m_root + "/first".
QByteArray TestMountBoundaries::made(const char *relative) const
{
    QByteArray path = m_root + '/' + relative;
    if (path.endsWith('/')) {
        path.chop(1);
        QDir().mkpath(QFile::decodeName(path));
    } else {
        QDir().mkpath(QFile::decodeName(path.left(path.lastIndexOf('/'))));
        QFile file(QFile::decodeName(path));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot make %s", path.constData());
    }
    return path;
}

// The mount has already been tried when this runs: failure is its result, empty on success. Only a
// mount that succeeded is recorded for cleanup().
void TestMountBoundaries::mountHere(const QString &failure, const QByteArray &folder)
{
    if (!failure.isEmpty())
        QFAIL(qPrintable(failure));
    m_mounted.append(folder);
}

void TestMountBoundaries::walkDoesNotEnterABindMountOfItsOwnFileSystem_data()
{
    QTest::addColumn<int>("listingThreads");
    QTest::newRow("one thread") << 0;
    QTest::newRow("listing threads") << 4;
}

void TestMountBoundaries::walkDoesNotEnterABindMountOfItsOwnFileSystem()
{
    QFETCH(int, listingThreads);
    made("tree/a/b/inside.exe");
    made("tree/c/");
    made("elsewhere/far.exe");
    // A bind mount keeps the device number of its source, so comparing device numbers would not
    // reveal this one. Entering it would add tree/c/b to the list.
    mountHere(PrivateMounts::bindMount(m_root + "/tree/a", m_root + "/tree/c"), m_root + "/tree/c");
    // This hides inside.exe; entering it would list far.exe as tree/a/b/far.exe.
    mountHere(PrivateMounts::bindMount(m_root + "/elsewhere", m_root + "/tree/a/b"),
              m_root + "/tree/a/b");
    PosixDirectoryWalker walker(64, listingThreads);
    PathRecorder recorder;
    walker.walk(m_root + "/tree", recorder);
    std::sort(recorder.paths.begin(), recorder.paths.end());
    // Both mount points are entries of their folders; nothing below them is
    // walked, though they are of the walk's own file system.
    QCOMPARE(recorder.paths,
             (QList<QByteArray>{m_root + "/tree/a", m_root + "/tree/a/b", m_root + "/tree/c"}));
}

void TestMountBoundaries::driveListHoldsEachDiskOnce()
{
    for (const char *tool : {"mkfs.ext4", "mount", "truncate"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            BRINDLE_SKIP_UNLESS_CI("mkfs.ext4, mount or truncate is not installed");
    }
    const QByteArray first = made("first/");
    const QByteArray second = made("second/");
    const QByteArray folderOnly = made("folder-only/");
    const QString failed = PrivateMounts::mountDiskImage(made("disk.img"), first);
    // Without loop devices the test is skipped outside CI, while in CI the same failure goes on to
    // mountHere() and fails the test.
    if (failed.contains(QStringLiteral("loop")) && !runningInCi())
        QSKIP(qPrintable(QStringLiteral("this machine cannot mount a loop device: ") + failed));
    mountHere(failed, first);
    // Made after the disk is mounted, so that the folder is on the disk and not in the tmpfs
    // folder it covers.
    made("first/sub/");
    mountHere(PrivateMounts::bindMount(first, second), second);
    mountHere(PrivateMounts::bindMount(first + "/sub", folderOnly), folderOnly);

    const QStringList drives = MountTableDrives().logicalDriveRoots();
    QCOMPARE(drives.first(), QStringLiteral("/"));
    QVERIFY2(drives.contains(QFile::decodeName(first)), qPrintable(drives.join(u' ')));
    QVERIFY2(!drives.contains(QFile::decodeName(second)), qPrintable(drives.join(u' ')));
    QVERIFY2(!drives.contains(QFile::decodeName(folderOnly)), qPrintable(drives.join(u' ')));
}

void TestMountBoundaries::excludedFolderStaysExcludedThroughABindMount_data()
{
    QTest::addColumn<int>("listingThreads");
    QTest::newRow("one thread") << 0;
    QTest::newRow("listing threads") << 4;
}

void TestMountBoundaries::excludedFolderStaysExcludedThroughABindMount()
{
    QFETCH(int, listingThreads);
    made("tree/vm/disk.exe");
    made("tree/kept.exe");
    made("copy/");
    made("vm-copy/");
    // The folder's parent shown again elsewhere, and the folder itself.
    mountHere(PrivateMounts::bindMount(m_root + "/tree", m_root + "/copy"), m_root + "/copy");
    mountHere(PrivateMounts::bindMount(m_root + "/tree/vm", m_root + "/vm-copy"),
              m_root + "/vm-copy");
    const ExcludedFolders excluded = ExcludedFolders::identify({m_root + "/tree/vm"});
    WalkOptions options;
    options.excluded = &excluded;
    PosixDirectoryWalker walker(64, listingThreads);

    PathRecorder throughParent;
    // The walk starts on a mount point and still goes in, as kept.exe shows; the excluded vm is
    // listed as an entry, but not its disk.exe.
    walker.walk(m_root + "/copy", throughParent, options);
    std::sort(throughParent.paths.begin(), throughParent.paths.end());
    QCOMPARE(throughParent.paths,
             (QList<QByteArray>{m_root + "/copy/kept.exe", m_root + "/copy/vm"}));

    PathRecorder itself;
    walker.walk(m_root + "/vm-copy", itself, options);
    // Here the excluded folder is the start of the walk, so not even an entry is left.
    QCOMPARE(itself.paths, QList<QByteArray>());
    QVERIFY(excluded.covers(QByteArray(m_root + "/vm-copy/disk.exe")));
}

QTEST_GUILESS_MAIN(TestMountBoundaries)
#include "tst_mount_boundaries.moc"
