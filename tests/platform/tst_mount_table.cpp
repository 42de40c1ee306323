/*
 * Checks how mount table text is turned into drives, names and mounts, with no real mount made.
 * Each row's lines are put after kSystem, so mount 22, device 254:1 at "/", is in every table. The
 * rows turn on a few fields of a line: the ids of the mount and its parent, the device, the folder
 * of the device that is shown, and the place where it is shown. The tests ask for the drive roots,
 * for the names of one path, and for the mount a path belongs to.
 */
#include "platform/linux/mount_table_drives.h"
#include "platform/mount_table.h"

#include <QtTest>

using namespace brindle;
using namespace Qt::StringLiterals;

namespace {

// The lines every table below starts with: the system disk at "/", and the
// pseudo file systems beside it.
const QByteArray kSystem = "22 1 254:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw\n"
                           "23 22 0:21 / /proc rw - proc proc rw\n"
                           "24 22 0:22 / /run rw shared:5 - tmpfs tmpfs rw\n";

} // namespace

class TestMountTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachFileSystemIsOneDrive_data();
    void eachFileSystemIsOneDrive();
    void namesOfOnePlace_data();
    void namesOfOnePlace();
    void mountOfAPath_data();
    void mountOfAPath();
};

void TestMountTable::eachFileSystemIsOneDrive_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QStringList>("drives");
    QTest::newRow("the system disk alone") << QByteArray() << QStringList{u"/"_s};
    // The squashfs image has a loop device behind it and still gives no drive.
    QTest::newRow("pseudo file systems and package images are no drives")
        << QByteArray("30 22 0:40 / /tmp rw - tmpfs tmpfs rw\n"
                      "31 22 7:3 / /snap/core/1 ro - squashfs /dev/loop3 ro\n")
        << QStringList{u"/"_s};
    // The share has a device number with major 0, as the pseudo file systems do, yet it counts.
    QTest::newRow("a disk and a network share")
        << QByteArray("30 22 8:17 / /media/u/STICK rw - vfat /dev/sdb1 rw\n"
                      "31 22 0:50 / /mnt/share rw - nfs4 server:/x rw\n")
        << QStringList{u"/"_s, u"/media/u/STICK"_s, u"/mnt/share"_s};
    QTest::newRow("a device mounted twice is one drive")
        << QByteArray("30 22 8:17 / /media/u/STICK rw - vfat /dev/sdb1 rw\n"
                      "31 22 8:17 / /mnt/again rw - vfat /dev/sdb1 rw\n")
        << QStringList{u"/"_s, u"/media/u/STICK"_s};
    // Device 254:1 is the system disk, so the folder can already be reached below "/".
    QTest::newRow("a bind mount of a folder of the system disk is no drive")
        << QByteArray("30 22 254:1 /usr/local/games /mnt/x rw - ext4 /dev/vda1 rw\n")
        << QStringList{u"/"_s};
    QTest::newRow("a bind mount of a folder of another disk is no drive")
        << QByteArray("30 22 8:17 / /usr/local/games/victim rw - ext4 /dev/sdb1 rw\n"
                      "31 22 8:17 /sub /mnt/x rw - ext4 /dev/sdb1 rw\n")
        << QStringList{u"/"_s, u"/usr/local/games/victim"_s};
    // The order of the lines does not decide here: mount 31 shows all of 8:17, /sub included, and
    // so replaces mount 30.
    QTest::newRow("a folder mounted before its whole disk goes to the whole disk")
        << QByteArray("30 22 8:17 /sub /mnt/x rw - ext4 /dev/sdb1 rw\n"
                      "31 22 8:17 / /mnt/disk rw - ext4 /dev/sdb1 rw\n")
        << QStringList{u"/"_s, u"/mnt/disk"_s};
    QTest::newRow("two folders of one disk that never shows whole: both")
        << QByteArray("30 22 8:17 /a /mnt/a rw - ext4 /dev/sdb1 rw\n"
                      "31 22 8:17 /b /mnt/b rw - ext4 /dev/sdb1 rw\n")
        << QStringList{u"/"_s, u"/mnt/a"_s, u"/mnt/b"_s};
    // As plain text "/@homework" begins with "/@home", so the comparison has to respect whole
    // folder names.
    QTest::newRow("two folders whose names share a beginning: neither holds the other")
        << QByteArray("30 22 8:2 /@home /home rw - ext4 /dev/sda2 rw\n"
                      "31 22 8:2 /@homework /mnt/w rw - ext4 /dev/sda2 rw\n")
        << QStringList{u"/"_s, u"/home"_s, u"/mnt/w"_s};
    // The whole disk at /mnt/disk would show /sub as /mnt/disk/sub, but the tmpfs lies over that
    // place, so /mnt/x is the only way to those files.
    QTest::newRow("a folder hidden under another mount in the whole disk's view stays a drive")
        << QByteArray("30 22 8:17 / /mnt/disk rw - ext4 /dev/sdb1 rw\n"
                      "31 30 0:41 / /mnt/disk/sub rw - tmpfs tmpfs rw\n"
                      "32 22 8:17 /sub /mnt/x rw - ext4 /dev/sdb1 rw\n")
        << QStringList{u"/"_s, u"/mnt/disk"_s, u"/mnt/x"_s};
    // The table writes a blank as a backslash and its octal code 040, which is 32.
    QTest::newRow("escaped blanks in mount points")
        << QByteArray("30 22 8:17 / /media/u/MY\\040STICK rw - vfat /dev/sdb1 rw\n")
        << QStringList{u"/"_s, u"/media/u/MY STICK"_s};
}

void TestMountTable::eachFileSystemIsOneDrive()
{
    QFETCH(QByteArray, lines);
    QFETCH(QStringList, drives);
    QCOMPARE(MountTableDrives::drivesFromMountInfo(kSystem + lines), drives);
}

// The expected list begins with the path as it was given, followed by one name for each mount that
// shows the place, in table order. The path's own mount is among them, so the path comes twice
// even where it has no other name.
void TestMountTable::namesOfOnePlace_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QList<QByteArray>>("names");
    const QByteArray victim = "30 22 8:17 / /usr/local/games/victim rw - ext4 /dev/sdb1 rw\n"
                              "31 22 8:17 / /mnt/x rw - ext4 /dev/sdb1 rw\n";
    QTest::newRow("a file of the system disk")
        << QByteArray() << QByteArray("/home/u/a.exe")
        << QList<QByteArray>{"/home/u/a.exe", "/home/u/a.exe"};
    QTest::newRow("a disk bound at a second place: both names")
        << victim << QByteArray("/mnt/x/evil.exe")
        << QList<QByteArray>{"/mnt/x/evil.exe", "/usr/local/games/victim/evil.exe",
                             "/mnt/x/evil.exe"};
    // Mount 30 shows /usr/local/games at /mnt/x, so the file is /usr/local/games/evil.exe on
    // 254:1, and mount 22 shows it under that name.
    QTest::newRow("a folder of the system disk bound elsewhere")
        << QByteArray("30 22 254:1 /usr/local/games /mnt/x rw - ext4 /dev/vda1 rw\n")
        << QByteArray("/mnt/x/evil.exe")
        << QList<QByteArray>{"/mnt/x/evil.exe", "/usr/local/games/evil.exe", "/mnt/x/evil.exe"};
    QTest::newRow("a place outside the bound folder has no second name")
        << QByteArray("30 22 254:1 /usr/local/games /mnt/x rw - ext4 /dev/vda1 rw\n")
        << QByteArray("/usr/local/bin/tool")
        << QList<QByteArray>{"/usr/local/bin/tool", "/usr/local/bin/tool"};
    // Only the first entry keeps the slash at the end; the names built from the mounts have none.
    QTest::newRow("the mount point itself")
        << victim << QByteArray("/mnt/x/")
        << QList<QByteArray>{"/mnt/x/", "/usr/local/games/victim", "/mnt/x"};
    QTest::newRow("folders compare whole: /mnt/xy is not in /mnt/x")
        << victim << QByteArray("/mnt/xy/a") << QList<QByteArray>{"/mnt/xy/a", "/mnt/xy/a"};
}

void TestMountTable::namesOfOnePlace()
{
    QFETCH(QByteArray, lines);
    QFETCH(QByteArray, path);
    QFETCH(QList<QByteArray>, names);
    QCOMPARE(MountTable::fromMountInfo(kSystem + lines).namesOf(path), names);
}

void TestMountTable::mountOfAPath_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("mountId");
    QTest::newRow("the deepest mount point") << QByteArray() << QByteArray("/run/user/x") << 24;
    QTest::newRow("the root") << QByteArray() << QByteArray("/") << 22;
    // Mount 35 has mount 40 as its parent and so lies over it, although its id is the lower one.
    QTest::newRow("the one on top of two on one point")
        << QByteArray("40 22 8:17 / /mnt/d rw - ext4 /dev/sdb1 rw\n"
                      "35 40 8:18 / /mnt/d rw - ext4 /dev/sdb2 rw\n")
        << QByteArray("/mnt/d/f") << 35;
}

void TestMountTable::mountOfAPath()
{
    QFETCH(QByteArray, lines);
    QFETCH(QByteArray, path);
    QFETCH(int, mountId);
    const MountTable table = MountTable::fromMountInfo(kSystem + lines);
    const Mount *mount = table.mountOf(path);
    QVERIFY(mount);
    QCOMPARE(mount->id, mountId);
}

QTEST_GUILESS_MAIN(TestMountTable)
#include "tst_mount_table.moc"
