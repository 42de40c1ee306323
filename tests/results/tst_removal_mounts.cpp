#include "platform/linux/mount_table_drives.h"
#include "platform/linux/posix_directory_walker.h"
#include "results/instance_search_runner.h"
#include "support/event_deadline.h"
#include "support/private_mounts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

// Where the test stands in for a package's folder below /usr: a tmpfs of its
// own over a folder that every Debian system has, seen by this test alone.
QByteArray systemStandIn()
{
    for (const char *folder : {"/usr/local/games", "/usr/local/share", "/usr/local"}) {
        if (QFileInfo(QString::fromLatin1(folder)).isDir())
            return folder;
    }
    return {};
}

enum class Layout {
    DiskBelowUsrBoundElsewhere,
    DiskElsewhereBoundBelowUsr,
    FolderOfUsrBoundElsewhere,
    ProgramFolderBoundElsewhere,
    OrdinaryDiskBoundElsewhere,
};

} // namespace

// The removal's search over mounts the test makes in a mount namespace of its
// own: a detected file whose place lies in a protected folder is never
// listed, whichever path leads to it.
class TestRemovalMounts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void protectionFollowsThePlaceNotThePath_data();
    void protectionFollowsThePlaceNotThePath();

private:
    QByteArray folder(const QByteArray &relative) const;
    void file(const QByteArray &path);
    void mount(const QString &failure, const QByteArray &at);
    QByteArray makeLayout(Layout layout);

    QString m_whyNoNamespace;
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_root;
    QByteArray m_system; // the tmpfs over a folder below /usr
    QList<QByteArray> m_mounted;
};

void TestRemovalMounts::initTestCase()
{
    m_whyNoNamespace = PrivateMounts::enter();
}

void TestRemovalMounts::init()
{
    BRINDLE_REQUIRE_PRIVATE_MOUNTS(m_whyNoNamespace);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = QFile::encodeName(m_dir->path());
    m_system = systemStandIn();
    QVERIFY(!m_system.isEmpty());
    mount(PrivateMounts::mountTmpfs(m_system), m_system);
}

void TestRemovalMounts::cleanup()
{
    for (auto at = m_mounted.crbegin(); at != m_mounted.crend(); ++at)
        PrivateMounts::unmount(*at);
    m_mounted.clear();
    m_dir.reset();
}

QByteArray TestRemovalMounts::folder(const QByteArray &path) const
{
    QDir().mkpath(QFile::decodeName(path));
    return path;
}

void TestRemovalMounts::file(const QByteArray &path)
{
    QFile made(QFile::decodeName(path));
    QVERIFY(made.open(QIODevice::WriteOnly));
}

void TestRemovalMounts::mount(const QString &failure, const QByteArray &at)
{
    if (!failure.isEmpty())
        QFAIL(qPrintable(failure));
    m_mounted.append(at);
}

// Makes the layout; gives the drive root the search walks, whose evil.exe is
// the detected file.
QByteArray TestRemovalMounts::makeLayout(Layout layout)
{
    const QByteArray x = folder(m_root + "/x");
    switch (layout) {
    case Layout::DiskBelowUsrBoundElsewhere: {
        // The case: a disk mounted below /usr/local/games, bound at x.
        const QByteArray victim = folder(m_system + "/victim");
        mount(PrivateMounts::mountTmpfs(victim), victim);
        mount(PrivateMounts::bindMount(victim, x), x);
        break;
    }
    case Layout::DiskElsewhereBoundBelowUsr: {
        // The same mounts made the other way round: x is the disk's first
        // mount, so the walk of every drive starts there.
        const QByteArray other = folder(m_system + "/other");
        mount(PrivateMounts::mountTmpfs(x), x);
        mount(PrivateMounts::bindMount(x, other), other);
        break;
    }
    case Layout::FolderOfUsrBoundElsewhere:
        mount(PrivateMounts::bindMount(folder(m_system + "/package/share"), x), x);
        break;
    case Layout::ProgramFolderBoundElsewhere:
        mount(PrivateMounts::bindMount(folder(m_root + "/program"), x), x);
        break;
    case Layout::OrdinaryDiskBoundElsewhere: {
        const QByteArray disk = folder(m_root + "/disk");
        mount(PrivateMounts::mountTmpfs(disk), disk);
        mount(PrivateMounts::bindMount(disk, x), x);
        break;
    }
    }
    file(x + "/evil.exe");
    return x;
}

void TestRemovalMounts::protectionFollowsThePlaceNotThePath_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<bool>("listed");
    QTest::newRow("a disk below /usr, bound elsewhere")
        << Layout::DiskBelowUsrBoundElsewhere << false;
    QTest::newRow("a disk first mounted elsewhere, bound below /usr")
        << Layout::DiskElsewhereBoundBelowUsr << false;
    QTest::newRow("a folder of /usr bound elsewhere") << Layout::FolderOfUsrBoundElsewhere << false;
    QTest::newRow("the program folder bound elsewhere")
        << Layout::ProgramFolderBoundElsewhere << false;
    QTest::newRow("an ordinary disk bound elsewhere: the user's")
        << Layout::OrdinaryDiskBoundElsewhere << true;
}

void TestRemovalMounts::protectionFollowsThePlaceNotThePath()
{
    QFETCH(Layout, layout);
    QFETCH(bool, listed);
    const QByteArray drive = makeLayout(layout);
    if (QTest::currentTestFailed())
        return;
    PosixDirectoryWalker walker;
    InstanceSearchRunner runner(walker, ProtectedPaths(m_root + "/program"));
    QSignalSpy finished(&runner, &InstanceSearchRunner::finished);
    const FoundName evil{u"evil.exe"_s, "evil.exe", {}};
    QVERIFY(runner.start({QFile::decodeName(drive)}, {Detection{evil, {}, NameMatch{}}},
                         MountTableDrives().mountTable()));
    QVERIFY(finished.wait(deadlineMs()));
    const auto instances = finished.first().first().value<QList<Instance>>();
    QStringList paths;
    for (const Instance &instance : instances)
        paths.append(instance.text);
    QCOMPARE(paths, listed ? QStringList{QFile::decodeName(drive + "/evil.exe")} : QStringList{});
}

QTEST_GUILESS_MAIN(TestRemovalMounts)
#include "tst_removal_mounts.moc"
