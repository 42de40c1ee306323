/*
 * Looks for detected names in real folder trees and checks what is listed, in which order, and
 * what is passed over. Most tests call InstanceFinder directly with a walker, a set of protected
 * paths, the drive roots and the names; the last one goes through RemovalSession, which also
 * brings in the excluded folders. Two tests put bare path texts to ProtectedPaths, so they need no
 * files. A found instance carries both the path's bytes, which removal works on, and a text for
 * display, and the tests keep the two apart.
 */
#include "removal_fixture.h"

#include "platform/linux/mount_table_drives.h"
#include "platform/path_text.h"
#include "results/instance_finder.h"

#include <QtTest>

#include <unistd.h>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

// Keeps the finder's order, so comparing two results also compares the order of their instances.
QStringList texts(const QList<Instance> &instances)
{
    QStringList result;
    for (const Instance &instance : instances)
        result.append(instance.text);
    return result;
}

// Gives the name both as text and as bytes. The decoded text alone would not do: bytes that are
// not UTF-8 are lost in decoding, so two different bad names could look the same.
FoundName name(const QByteArray &raw)
{
    return FoundName{QFile::decodeName(raw), raw, {}};
}

} // namespace

// The tests that need files build their own RemovalFixture, so no tree is shared between them. The
// cancel flags handed to the finder stay false throughout, so each search runs to its end.
class TestInstanceSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneWalkPerDriveKeepsTheOrderOfOneSearchPerName();
    void nameGivenTwiceIsListedTwice();
    void protectedFragments_data();
    void protectedFragments();
    void systemAndProgramFoldersAreProtected_data();
    void systemAndProgramFoldersAreProtected();
    void protectionFollowsTheMountTable_data();
    void protectionFollowsTheMountTable();
    void foldersAndLinksOfTheName();
    void oddNamesAreFoundByTheirBytes_data();
    void oddNamesAreFoundByTheirBytes();
    void aDriveRootThatIsNotUtf8();
    void excludedFoldersAreNeverSearched();
};

void TestInstanceSearch::oneWalkPerDriveKeepsTheOrderOfOneSearchPerName()
{
    RemovalFixture f;
    f.drive1.file("a.exe");
    f.drive1.file("x/y/A.EXE");
    f.drive1.file("x/b.dll");
    f.drive1.file("x/zz/a.exe");
    f.drive2.file("deep/b.DLL");
    f.drive3.file("a.exe");
    f.drive3.file("q/b.dll");
    f.drive3.file("q/a.exe.bak"); // not the name
    const QList<FoundName> names{name("a.exe"), name("b.dll")};
    // Names no program folder, yet is not without effect: the built-in path fragments still count,
    // as protectedFragments shows with the same default object.
    const ProtectedPaths none;
    const InstanceFinder finder(f.walker, none);
    std::atomic<bool> cancel{false};

    // What separate searches, name by name and drive by drive, would list.
    QStringList expected;
    // Names on the outside and drives on the inside give the order that the single call below must
    // reproduce, although it gets all the names at once.
    for (const FoundName &one : names) {
        for (const QString &root : f.drives.roots)
            expected += texts(finder.find({root}, {one}, cancel));
    }
    const QStringList found = texts(finder.find(f.drives.roots, names, cancel));
    QCOMPARE(found, expected);
    QCOMPARE(found.size(), 7);
    // Name 1 on drives 1 to 3, then name 2 on drives 1 to 3.
    QVERIFY(found.at(0).startsWith(f.drive1.root()) && found.at(0).endsWith(u"/a.exe"_s));
    // Drive 1 holds three a.exe, at 0 to 2, and drive 2 holds none, so index 3 is already drive 3.
    // The three b.dll follow at 4 to 6, seven in all.
    QCOMPARE(found.at(3), f.drive3.root() + u"/a.exe"_s);
    QCOMPARE(found.at(4), f.drive1.root() + u"/x/b.dll"_s);
    QCOMPARE(found.at(5), f.drive2.root() + u"/deep/b.DLL"_s);
    QCOMPARE(found.at(6), f.drive3.root() + u"/q/b.dll"_s);
}

void TestInstanceSearch::nameGivenTwiceIsListedTwice()
{
    RemovalFixture f;
    f.drive1.file("v.exe");
    f.drive2.file("V.EXE");
    const ProtectedPaths none;
    std::atomic<bool> cancel{false};
    // The two names differ only in case, so each matches both files. Each keeps its own full run
    // over the drives, and the results are not merged.
    const QStringList found =
        texts(InstanceFinder(f.walker, none)
                  .find(f.drives.roots, {name("v.exe"), name("V.exe")}, cancel));
    const QString first = f.drive1.root() + u"/v.exe"_s, second = f.drive2.root() + u"/V.EXE"_s;
    QCOMPARE(found, (QStringList{first, second, first, second}));
}

void TestInstanceSearch::protectedFragments_data()
{
    // The path is relative to drive 1, and "listed" tells whether the search may show the file
    // there.
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("listed");
    QTest::newRow("plain") << QByteArray("ok/update.exe") << true;
    QTest::newRow("Windows folder") << QByteArray("Windows/update.exe") << false;
    // The fragment counts inside a longer folder name as well, not only as a whole folder.
    QTest::newRow("windows in any case") << QByteArray("MyWINDOWSstuff/update.exe") << false;
    QTest::newRow("Windows Media Player") << QByteArray("Windows Media Player/update.exe") << false;
    QTest::newRow("fragment 4") << QByteArray("x0ab10246f7cddc39151abay/update.exe") << false;
    QTest::newRow("installation folder")
        << QByteArray("Brindle Antivirus and Antispyware Free Edition/update.exe") << false;
    QTest::newRow("Neosteam") << QByteArray("games/NEOSTEAM/Update.exe") << false;
    // The counterpart of the row above: a games folder alone is not protected, only together with
    // the folder below it.
    QTest::newRow("Games without Neosteam") << QByteArray("games/update.exe") << true;
    QTest::newRow("MSN core files") << QByteArray("MSN/MSNCoreFiles/update.exe") << false;
    // A backslash is no separator on Linux, so this is one file directly on the drive with a long
    // name.
    QTest::newRow("backslash in a name") << QByteArray("Games\\Neosteam\\Update.exe") << false;
    QTest::newRow("DLL cache") << QByteArray("system32/dllcache/update.exe") << false;
    QTest::newRow("AOL") << QByteArray("Program Files/AOL 8.0/Jitix/update.exe") << false;
}

void TestInstanceSearch::protectedFragments()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, listed);
    RemovalFixture f;
    f.drive1.file(path);
    // A control that has to turn up for every row. Without it, a walk that found nothing at all
    // would pass the rows that expect no listing.
    f.drive1.file("zz/update.exe");
    const ProtectedPaths protectedPaths;
    std::atomic<bool> cancel{false};
    const QStringList found = texts(InstanceFinder(f.walker, protectedPaths)
                                        .find({f.drive1.root()}, {name("Update.exe")}, cancel));
    QCOMPARE(found.contains(f.drive1.root() + u'/' + QFile::decodeName(path)), listed);
    QVERIFY(found.contains(f.drive1.root() + u"/zz/update.exe"_s));
}

// Pairs each kind of protected folder with near misses, since a plain comparison of the first
// letters would protect too much.
void TestInstanceSearch::systemAndProgramFoldersAreProtected_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("isProtected");
    QTest::newRow("usr") << QByteArray("/usr/bin/x.exe") << true;
    QTest::newRow("usr itself") << QByteArray("/usr") << true;
    QTest::newRow("usrlocal is not usr") << QByteArray("/usrlocal/x.exe") << false;
    QTest::newRow("etc") << QByteArray("/etc/x.exe") << true;
    QTest::newRow("lib") << QByteArray("/lib/x.so") << true;
    QTest::newRow("lib itself") << QByteArray("/lib") << true;
    QTest::newRow("lib32") << QByteArray("/lib32/x.so") << true;
    QTest::newRow("lib64") << QByteArray("/lib64/x.so") << true;
    QTest::newRow("libx32") << QByteArray("/libx32/x.so") << true;
    // Only lib, lib32, lib64 and libx32 are protected at the top level. Other names that begin
    // with lib belong to the user, and so does a lib folder further down.
    QTest::newRow("library is the user's") << QByteArray("/library/x.exe") << false;
    QTest::newRow("libx is the user's") << QByteArray("/libx/x.exe") << false;
    QTest::newRow("lib64data is the user's") << QByteArray("/lib64data/x.exe") << false;
    QTest::newRow("lib below home") << QByteArray("/home/u/lib/x.exe") << false;
    QTest::newRow("boot") << QByteArray("/boot/efi/x.exe") << true;
    QTest::newRow("run") << QByteArray("/run/user/1000/x.exe") << true;
    QTest::newRow("run itself") << QByteArray("/run") << true;
    QTest::newRow("removable disk below run/media")
        << QByteArray("/run/media/u/STICK/x.exe") << false;
    // /run is protected but /run/media is an exception to it, the folder itself included. The
    // exception ends at a folder boundary, so /run/mediax falls back under /run. /var and /var/tmp
    // work the same way.
    QTest::newRow("run/media itself") << QByteArray("/run/media") << false;
    QTest::newRow("run/mediax is not run/media") << QByteArray("/run/mediax/x.exe") << true;
    QTest::newRow("media") << QByteArray("/media/u/STICK/x.exe") << false;
    QTest::newRow("mnt") << QByteArray("/mnt/disk/x.exe") << false;
    QTest::newRow("home") << QByteArray("/home/u/x.exe") << false;
    QTest::newRow("home/usr") << QByteArray("/home/usr/x.exe") << false;
    QTest::newRow("opt") << QByteArray("/opt/vendor/bin/x.exe") << true;
    QTest::newRow("srv") << QByteArray("/srv/www/x.exe") << true;
    QTest::newRow("root's home") << QByteArray("/root/x.exe") << true;
    QTest::newRow("rootfs is not root") << QByteArray("/rootfs/x.exe") << false;
    QTest::newRow("var") << QByteArray("/var/lib/dpkg/x.exe") << true;
    QTest::newRow("var itself") << QByteArray("/var") << true;
    QTest::newRow("var/tmp is anyone's") << QByteArray("/var/tmp/x.exe") << false;
    QTest::newRow("var/tmpx is not var/tmp") << QByteArray("/var/tmpx/x.exe") << true;
    QTest::newRow("program folder") << QByteArray("/home/u/brindle/x.exe") << true;
    QTest::newRow("beside program folder") << QByteArray("/home/u/brindle2/x.exe") << false;
}

void TestInstanceSearch::systemAndProgramFoldersAreProtected()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, isProtected);
    // The folder is given with a slash at its end here and without one in the mount test; both
    // forms must work, and brindle2 must stay outside.
    QCOMPARE(ProtectedPaths("/home/u/brindle/").isProtected(path), isProtected);
}

// In each mount line the third field is the device, the fourth the folder of that device that is
// mounted, and the fifth where it appears. Two places show the same files when device and folder
// agree, so protection has to follow them and not just the path as written.
void TestInstanceSearch::protectionFollowsTheMountTable_data()
{
    QTest::addColumn<QByteArray>("mounts");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("isProtected");
    const QByteArray system = "22 1 254:1 / / rw - ext4 /dev/vda1 rw\n";
    // Device 8:17 is mounted twice, so /mnt/x/evil.exe is also /usr/local/games/victim/evil.exe
    // and is protected under that second path.
    const QByteArray disk = "30 22 8:17 / /usr/local/games/victim rw - ext4 /dev/sdb1 rw\n"
                            "31 22 8:17 / /mnt/x rw - ext4 /dev/sdb1 rw\n";
    QTest::newRow("a disk mounted below /usr, seen through its second mount")
        << system + disk << QByteArray("/mnt/x/evil.exe") << true;
    // On device 254:1, which is also mounted at /, /mnt/s stands for /usr/share. So
    // /mnt/s/doc/evil.exe is /usr/share/doc/evil.exe.
    QTest::newRow("a folder of /usr bound elsewhere")
        << system + "30 22 254:1 /usr/share /mnt/s rw - ext4 /dev/vda1 rw\n"
        << QByteArray("/mnt/s/doc/evil.exe") << true;
    QTest::newRow("the program folder bound elsewhere")
        << system + "30 22 254:1 /home/u/brindle /mnt/p rw - ext4 /dev/vda1 rw\n"
        << QByteArray("/mnt/p/evil.exe") << true;
    QTest::newRow("a folder of the user's bound elsewhere")
        << system + "30 22 254:1 /home/u/files /mnt/f rw - ext4 /dev/vda1 rw\n"
        << QByteArray("/mnt/f/evil.exe") << false;
    QTest::newRow("/var/tmp bound elsewhere stays anyone's")
        << system + "30 22 254:1 /var/tmp /mnt/t rw - ext4 /dev/vda1 rw\n"
        << QByteArray("/mnt/t/evil.exe") << false;
    // The usr folder lies on device 8:17, not on the one mounted at /, so it is not the system's
    // /usr in spite of its name.
    QTest::newRow("a disk of its own, with a folder named usr")
        << system + "30 22 8:17 / /mnt/x rw - ext4 /dev/sdb1 rw\n"
        << QByteArray("/mnt/x/usr/evil.exe") << false;
}

void TestInstanceSearch::protectionFollowsTheMountTable()
{
    QFETCH(QByteArray, mounts);
    QFETCH(QByteArray, path);
    QFETCH(bool, isProtected);
    ProtectedPaths protectedPaths("/home/u/brindle");
    // The table comes from the row's text and not from the running machine, so the result does not
    // depend on how that machine is set up.
    protectedPaths.setMounts(MountTable::fromMountInfo(mounts));
    QCOMPARE(protectedPaths.isProtected(path), isProtected);
}

void TestInstanceSearch::foldersAndLinksOfTheName()
{
    RemovalFixture f;
    f.drive1.folder("dir/virus.exe");
    f.drive1.file("dir/virus.exe/inside.txt");
    f.drive2.file("elsewhere/virus.exe");
    f.drive1.symlink("linked", f.drive2.rawRoot() + "/elsewhere"); // never entered
    f.drive1.symlink("virus.exe", f.drive2.rawRoot() + "/elsewhere/virus.exe");
    const ProtectedPaths none;
    std::atomic<bool> cancel{false};
    // Only drive 1 is searched, so the file on drive 2 could turn up only by following a link.
    // That leaves two hits: the link named virus.exe and the folder of that name. The link called
    // linked neither matches nor is entered.
    const QList<Instance> found =
        InstanceFinder(f.walker, none).find({f.drive1.root()}, {name("virus.exe")}, cancel);
    QCOMPARE(found.size(), 2);
    // The entry directly in the root comes before the one a folder further down.
    QCOMPARE(found.at(0).text, f.drive1.root() + u"/virus.exe"_s);
    QVERIFY(!found.at(0).isFolder); // the link itself
    QCOMPARE(found.at(1).text, f.drive1.root() + u"/dir/virus.exe"_s);
    QVERIFY(found.at(1).isFolder);
}

void TestInstanceSearch::oddNamesAreFoundByTheirBytes_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("onDisk");
    QTest::addColumn<QString>("shown");
    QTest::newRow("newline") << QByteArray("two\nlines.exe") << QByteArray("TWO\nLINES.exe")
                             << u"TWO\\x0aLINES.exe"_s;
    // The letters around the bad byte still match without regard to case, while the byte itself
    // must be equal. The display text writes it as \xff.
    QTest::newRow("not UTF-8") << QByteArray("bad\xff.exe") << QByteArray("BAD\xff.EXE")
                               << u"BAD\\xff.EXE"_s;
    QTest::newRow("UTF-8 case") << QByteArray("übel.exe") << QByteArray("ÜBEL.EXE")
                                << u"ÜBEL.EXE"_s;
    // 251 letters and the four of ".exe" make 255 bytes, the longest file name that common Linux
    // file systems take.
    QTest::newRow("255 bytes") << QByteArray(251, 'n') + ".exe" << QByteArray(251, 'N') + ".exe"
                               << QString(251, u'N') + u".exe"_s;
}

void TestInstanceSearch::oddNamesAreFoundByTheirBytes()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, onDisk);
    QFETCH(QString, shown);
    RemovalFixture f;
    f.drive1.file("sub/" + onDisk);
    f.drive1.file("sub/bad\xfe.exe"); // another invalid name is another name
    const ProtectedPaths none;
    std::atomic<bool> cancel{false};
    const QList<Instance> found =
        InstanceFinder(f.walker, none).find({f.drive1.root()}, {name(raw)}, cancel);
    QCOMPARE(found.size(), 1);
    // The path keeps the bytes from the disk, since an escaped text would name no file; the
    // escapes belong in the display text only.
    QCOMPARE(found.first().file.path, f.drive1.rawRoot() + "/sub/" + onDisk);
    QCOMPARE(found.first().text, f.drive1.root() + u"/sub/"_s + shown);
}

// A disk mounted on a folder whose name is not UTF-8: the mount table's root
// reaches the search with its bytes, and the file found there is the file
// the removal deletes.
void TestInstanceSearch::aDriveRootThatIsNotUtf8()
{
    RemovalFixture f;
    const QByteArray rawRoot = f.drive1.rawRoot() + "/m\xff\xfe";
    f.drive1.file("m\xff\xfe/sub/bad.exe");
    // Octal 377 and 376 are the bytes 0xff and 0xfe, written as the mount table escapes bytes. The
    // replacement works on a copy because rawRoot is needed unchanged below.
    const QByteArray escapedRoot = QByteArray(rawRoot).replace("\xff\xfe", "\\377\\376");
    const QByteArray mountInfo = "30 1 8:17 / " + escapedRoot + " rw - ext4 /dev/sdb1 rw\n";
    const QStringList roots = MountTableDrives::drivesFromMountInfo(mountInfo);
    QCOMPARE(roots.size(), 2);
    // The root travels as a QString, so it must turn back into exactly the same bytes; otherwise
    // the walk would start at a folder that does not exist.
    QCOMPARE(path_text::toBytes(roots.last()), rawRoot);

    const ProtectedPaths none;
    std::atomic<bool> cancel{false};
    const QList<Instance> found =
        InstanceFinder(f.walker, none).find({roots.last()}, {name("bad.exe")}, cancel);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().file.path, rawRoot + "/sub/bad.exe");
    QVERIFY(f.remover.remove(found.first().file).deleted());
    // access returns 0 while the file exists, so any other result after the removal shows that the
    // file at those very bytes is gone.
    QVERIFY(::access(found.first().file.path.constData(), F_OK) != 0);
}

// The folders never scanned are never searched either, however they are
// named in the list: by a link, or as a whole drive.
void TestInstanceSearch::excludedFoldersAreNeverSearched()
{
    RemovalFixture f;
    f.drive1.file("virus.exe");
    f.drive1.file("vm/virus.exe");
    f.drive1.file("vm/deep/virus.exe");
    f.drive1.file("mail/virus.exe");
    // The link's target is relative, so it leads to the mail folder beside it. Excluding the link
    // has to exclude that folder.
    f.drive1.symlink("to-mail", "mail");
    f.drive2.file("virus.exe");
    // The session takes the names to search from the ticked rows, so the row must be ticked before
    // the search.
    f.results.tick(u"virus.exe"_s);
    f.excludedFolders = {f.drive1.rawRoot() + "/vm", f.drive1.rawRoot() + "/to-mail",
                         f.drive2.rawRoot()};
    QVERIFY(f.search());
    // Two files below vm, one in mail and the one on drive 2 are passed over, which leaves the
    // file in the root of drive 1.
    QCOMPARE(f.listed(), QStringList{f.drive1.root() + u"/virus.exe"_s});

    // Asked again at the next search: a folder taken off the list is searched.
    f.excludedFolders.clear();
    QVERIFY(f.search());
    // With nothing excluded, the four files on drive 1 and the one on drive 2 are all listed. The
    // one in mail counts once, as the link to its folder is not entered.
    QCOMPARE(f.listed().size(), 5);
}

// Runs without a display but still with an event loop, which the fixture's search needs while it
// waits for searchFinished.
QTEST_GUILESS_MAIN(TestInstanceSearch)
#include "tst_instance_search.moc"
