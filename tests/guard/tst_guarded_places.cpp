// Which mounts the service guards: each folder's mount once, in order.
#include "guard/guarded_places.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace brindle;

class TestGuardedPlaces : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultsNameHomeTemporaryFoldersAndDisks()
    {
        QCOMPARE(
            guarded_places::defaultFolders("/home/ann", {"/run/media/ann/USB"}),
            QByteArrayList({"/home/ann", "/tmp", "/var/tmp", "/dev/shm", "/run/media/ann/USB"}));
        // Without a home folder and disks only the three fixed folders remain, with no empty entry
        // in the list.
        QCOMPARE(guarded_places::defaultFolders({}, {}),
                 QByteArrayList({"/tmp", "/var/tmp", "/dev/shm"}));
    }

    void userNamesThatLeaveTheMediaFolderHaveNoDisks_data()
    {
        QTest::addColumn<QByteArray>("userName");
        QTest::newRow("a path") << QByteArray("../../etc");
        QTest::newRow("a dot name") << QByteArray("..");
        QTest::newRow("empty") << QByteArray();
    }
    void userNamesThatLeaveTheMediaFolderHaveNoDisks()
    {
        // Each of these names, put into a path as a folder name, would lead to somewhere other
        // than that user's own folder.
        QFETCH(QByteArray, userName);
        QVERIFY(guarded_places::removableDisksOf(userName).isEmpty());
    }

    void eachFolderMountOnce()
    {
        QTemporaryDir dir;
        // Resolved first, because the temporary folder may be reached through a link while the
        // table and the expected result hold real paths.
        const QByteArray root = QFile::encodeName(QDir(dir.path()).canonicalPath());
        for (const char *folder : {"/home", "/tmp", "/disk", "/disk/inner", "/linked-to"})
            QVERIFY(QDir().mkpath(QFile::decodeName(root + folder)));
        QVERIFY(QFile::link(QFile::decodeName(root + "/disk"), QFile::decodeName(root + "/link")));
        // Nothing is mounted here: the text only claims a second disk at root + "/disk", with the
        // root mount 22 as its parent.
        const MountTable table = MountTable::fromMountInfo("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                                           "40 22 8:17 / " +
                                                           root + "/disk rw - ext4 /dev/sdb1 rw\n");

        // home and tmp both lie on "/", which is listed once. disk/inner brings in root + "/disk";
        // link leads to that same disk and adds nothing, and neither does the missing folder.
        const QByteArrayList mounts =
            guarded_places::mountsOf({root + "/home", root + "/tmp", root + "/disk/inner",
                                      root + "/missing", root + "/link"},
                                     table);
        QCOMPARE(mounts, QByteArrayList({"/", root + "/disk"}));
    }
};

QTEST_GUILESS_MAIN(TestGuardedPlaces)
#include "tst_guarded_places.moc"
