/*
 * Tests the quarantine store in one process, on real files in temporary folders. A typical test
 * writes a file, records its path, device and inode as the identity a search would have found,
 * opens a store and passes that identity to keep or keepAll. It then looks at the result, at the
 * original place and at the store's folder, and often restores the item by its id to compare the
 * bytes. A store is opened before it is used, and an identity has to be taken while the found file
 * still stands.
 */
#include "quarantine/quarantine_store.h"
#include "support/event_deadline.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using brindle::FileIdentity;
using brindle::QuarantineStore;
using Keep = QuarantineStore::KeepResult::Outcome;
using Restore = QuarantineStore::RestoreResult::Outcome;

namespace {

// A file that cannot be opened gives an empty array; the contents expected in these tests are not
// empty, so a missing file fails the comparison.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Uses lstat, so a symbolic link is identified as itself and not as its target. If the path does
// not exist, device and inode stay 0, so call this before the file is removed or swapped.
FileIdentity identityOf(const QString &path)
{
    struct stat status {};
    lstat(QFile::encodeName(path).constData(), &status);
    return FileIdentity{QFile::encodeName(path), quint64(status.st_dev), quint64(status.st_ino)};
}

struct stat statusOf(const QString &path)
{
    struct stat status {};
    lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

// Follows the store's naming on disk: the id "abc" gives "abc.kept" in its folder. The tests use
// it to look at the stored bytes and mode directly, without going through the store.
QString keptPath(const QuarantineStore &store, const QString &id)
{
    return store.folder() + u'/' + id + QStringLiteral(".kept");
}

// Something a scanner would look for: the EICAR test file.
QByteArray eicar()
{
    // A raw literal, because the text holds a backslash that must stay as it is.
    return QByteArrayLiteral(
        R"(X5O!P%@AP[4\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*)");
}

} // namespace

class TestQuarantineStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void restoresBytesModeTimesAndOwner();
    void keepsTwoFilesOfOneNameApart();
    void keepsABatchAndTurnsAwayOnlyWhatChanged();
    void aBatchCountsItsOwnFilesAgainstTheBound();
    void restoreNeverReplaces();
    void keptFileIsNeutralised();
    void refusesAFileThatIsNoLongerTheOneFound_data();
    void refusesAFileThatIsNoLongerTheOneFound();
    void keepsFromAnotherFileSystem();
    void leavesAnotherHardLinkAsItWas();
    void boundsTurnAwayAndExpire();
    void deleteAndEmpty();
};

// Root gives the file an owner not its own; the restore gives it back.
void TestQuarantineStore::restoresBytesModeTimesAndOwner()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/home/user/tool.exe");
    // The 17 bytes past 3 MiB leave a short last piece for a copy that works in round-sized
    // blocks.
    QByteArray content(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype index = 0; index < content.size(); ++index)
        content[index] = char((index * 131) ^ (index >> 9));
    writeFile(path, content);
    const QByteArray raw = QFile::encodeName(path);
    // Includes the set-user-ID bit, so the restore is tested on more than the plain permission
    // bits.
    QCOMPARE(chmod(raw.constData(), 04751), 0);
    const bool root = geteuid() == 0;
    if (root)
        QCOMPARE(chown(raw.constData(), 1234, 5678), 0);
    // The first entry is the access time, the second the modification time. The nanoseconds are
    // not zero, so a restore that kept whole seconds only would fail the check on st_mtim.
    const timespec times[2] = {{1000000000, 123456789}, {1200000000, 987654321}};
    QCOMPARE(utimensat(AT_FDCWD, raw.constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    // Read after chmod, chown and utimensat, because Linux can clear the set-user-ID bit on a
    // change of owner. The later check therefore compares with the mode the file really had, not
    // with 04751.
    const struct stat before = statusOf(path);

    QuarantineStore store(dir.path() + QStringLiteral("/quarantine"));
    QVERIFY2(store.open(), qPrintable(store.errorString()));
    const auto kept = store.keep(identityOf(path), QStringLiteral("by name: tool.exe"));
    QVERIFY2(kept.kept(), qPrintable(kept.reason));
    QVERIFY(!QFile::exists(path));
    // The kept file has neither execute nor set-user-ID bits, so the original mode cannot be read
    // back from it and has to be remembered separately for the restore.
    QCOMPARE(statusOf(keptPath(store, kept.id)).st_mode & 07777, mode_t(0600));

    const auto items = store.items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().originalPath, raw);
    QCOMPARE(items.first().detection, QStringLiteral("by name: tool.exe"));
    // The recorded hash is that of the original content, not of the bytes as they are stored,
    // which keptFileIsNeutralised shows to be different.
    QCOMPARE(items.first().sha256, QCryptographicHash::hash(content, QCryptographicHash::Sha256));

    const auto restored = store.restore(kept.id);
    QVERIFY2(restored.restored(), qPrintable(restored.reason));
    const struct stat after = statusOf(path); // before the read below touches its access time
    QCOMPARE(bytesOf(path), content);
    QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
    QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    QCOMPARE(after.st_atim.tv_sec, before.st_atim.tv_sec);
    // Only root could give the file away above, so only then is there a foreign owner to look for.
    if (root) {
        QCOMPARE(after.st_uid, uid_t(1234));
        QCOMPARE(after.st_gid, gid_t(5678));
    }
    QVERIFY(store.items().isEmpty());
    QCOMPARE(QDir(store.folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Both files are called setup.exe, so the file name alone cannot tell the items apart. The second
// is restored first, which shows that the id decides what comes back and where, not the order of
// keeping.
void TestQuarantineStore::keepsTwoFilesOfOneNameApart()
{
    QTemporaryDir dir;
    const QString first = dir.path() + QStringLiteral("/a/setup.exe");
    const QString second = dir.path() + QStringLiteral("/b/setup.exe");
    writeFile(first, "first");
    writeFile(second, "second");
    QuarantineStore store(dir.path() + QStringLiteral("/q"));
    QVERIFY(store.open());
    const auto one = store.keep(identityOf(first), QStringLiteral("by name"));
    const auto two = store.keep(identityOf(second), QStringLiteral("by name"));
    QVERIFY(one.kept() && two.kept());
    QVERIFY(one.id != two.id);
    QCOMPARE(store.items().size(), 2);
    QVERIFY(store.restore(two.id).restored());
    QVERIFY(store.restore(one.id).restored());
    QCOMPARE(bytesOf(first), QByteArray("first"));
    QCOMPARE(bytesOf(second), QByteArray("second"));
}

// One batch: the files that are still the ones found are kept (two of one
// name apart), a file gone or replaced since the search is turned away
// without harm to the others, and each result answers its own request.
void TestQuarantineStore::keepsABatchAndTurnsAwayOnlyWhatChanged()
{
    QTemporaryDir dir;
    const QString first = dir.path() + QStringLiteral("/a/setup.exe");
    const QString second = dir.path() + QStringLiteral("/b/setup.exe");
    const QString gone = dir.path() + QStringLiteral("/c/gone.exe");
    const QString swapped = dir.path() + QStringLiteral("/d/swapped.exe");
    writeFile(first, "first");
    writeFile(second, QByteArray(3 << 20, 's')); // more than one buffer of the copy
    writeFile(gone, "gone");
    writeFile(swapped, "found");
    QuarantineStore store(dir.path() + QStringLiteral("/q"));
    QVERIFY(store.open());
    QList<QuarantineStore::KeepRequest> requests;
    // The two requests that will fail stand between the two that succeed, so results that skipped
    // a failure would land at the wrong index. The identities are taken here, before the files are
    // removed and swapped below.
    for (const QString &path : {first, gone, swapped, second})
        requests.append(QuarantineStore::KeepRequest{identityOf(path), QStringLiteral("by name")});
    QVERIFY(QFile::remove(gone));
    // Made while the found one still stands, so that it has an inode of its own.
    writeFile(swapped + QStringLiteral(".new"), "another file");
    QVERIFY(std::rename(QFile::encodeName(swapped + QStringLiteral(".new")).constData(),
                        QFile::encodeName(swapped).constData()) == 0);

    const auto results = store.keepAll(requests);
    QCOMPARE(results.size(), 4);
    QVERIFY2(results.at(0).kept(), qPrintable(results.at(0).reason));
    QCOMPARE(results.at(1).outcome, Keep::Gone);
    QCOMPARE(results.at(2).outcome, Keep::Changed);
    QVERIFY2(results.at(3).kept(), qPrintable(results.at(3).reason));
    QCOMPARE(bytesOf(swapped), QByteArray("another file"));
    QVERIFY(!QFileInfo::exists(first) && !QFileInfo::exists(second));
    QCOMPARE(store.items().size(), 2);
    // Two files for each of the two kept items; the requests turned away have left nothing in the
    // folder.
    QCOMPARE(QDir(store.folder()).entryList(QDir::Files | QDir::Hidden).size(), 4);
    QVERIFY(store.restore(results.at(3).id).restored());
    QVERIFY(store.restore(results.at(0).id).restored());
    QCOMPARE(bytesOf(first), QByteArray("first"));
    QCOMPARE(bytesOf(second), QByteArray(3 << 20, 's'));
}

// The bound holds within one batch: the files kept before count against it,
// so the one that would pass it is turned away (and the removal deletes it).
void TestQuarantineStore::aBatchCountsItsOwnFilesAgainstTheBound()
{
    QTemporaryDir dir;
    QuarantineStore::Bounds bounds;
    // Each file has 4 bytes: the first two bring the total to 8, and the third would make it 12,
    // which is over 10.
    bounds.maxBytes = 10;
    QuarantineStore store(dir.path() + QStringLiteral("/q"), bounds);
    QVERIFY(store.open());
    QList<QuarantineStore::KeepRequest> requests;
    for (const char *name : {"/a.exe", "/b.exe", "/c.exe"}) {
        writeFile(dir.path() + QLatin1StringView(name), "four");
        requests.append({identityOf(dir.path() + QLatin1StringView(name)), {}});
    }
    const auto results = store.keepAll(requests);
    QVERIFY(results.at(0).kept() && results.at(1).kept());
    QCOMPARE(results.at(2).outcome, Keep::CannotKeep);
    QCOMPARE(results.at(2).reason, QStringLiteral("the quarantine is full"));
    // Being turned away must leave the file at its place with its bytes unchanged.
    QCOMPARE(bytesOf(dir.path() + QStringLiteral("/c.exe")), QByteArray("four"));
    QCOMPARE(store.usedBytes(), qint64(8));
}

// Something new at the place: refused, the item stays, another place works.
void TestQuarantineStore::restoreNeverReplaces()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/x/run.sh");
    writeFile(path, "old");
    QuarantineStore store(dir.path() + QStringLiteral("/q"));
    QVERIFY(store.open());
    const auto kept = store.keep(identityOf(path), {});
    QVERIFY(kept.kept());
    writeFile(path, "new");
    QCOMPARE(store.restore(kept.id).outcome, Restore::Occupied);
    QCOMPARE(bytesOf(path), QByteArray("new"));
    // The folder "gone" was never made: a restore reports NoFolder and does not create the missing
    // folder itself.
    QCOMPARE(store.restore(kept.id, QFile::encodeName(dir.path() + QStringLiteral("/gone/run.sh")))
                 .outcome,
             Restore::NoFolder);
    // Two refused restores have not used up the item, so it can still be given back elsewhere.
    QCOMPARE(store.items().size(), 1);
    const QString elsewhere = dir.path() + QStringLiteral("/x/run.sh.restored");
    QVERIFY(store.restore(kept.id, QFile::encodeName(elsewhere)).restored());
    QCOMPARE(bytesOf(elsewhere), QByteArray("old"));
    // A successful restore ends the item, so the same id is now unknown.
    QCOMPARE(store.restore(kept.id).outcome, Restore::NoItem);
}

// The kept bytes match neither the file's hash (sha256sum) nor a YARA rule
// that finds the original.
void TestQuarantineStore::keptFileIsNeutralised()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/eicar.com");
    writeFile(path, eicar());
    const QString rule = dir.path() + QStringLiteral("/eicar.yar");
    writeFile(rule, "rule eicar { strings: $a = \"EICAR-STANDARD-ANTIVIRUS-TEST-FILE\" "
                    "condition: $a }\n");
    QuarantineStore store(dir.path() + QStringLiteral("/q"));
    QVERIFY(store.open());
    const auto kept = store.keep(identityOf(path), {});
    QVERIFY(kept.kept());
    const QByteArray keptBytes = bytesOf(keptPath(store, kept.id));
    // The stored form has the same length as the original, so the stored bytes are changed without
    // anything being added to them.
    QCOMPARE(keptBytes.size(), eicar().size());
    QVERIFY(QCryptographicHash::hash(keptBytes, QCryptographicHash::Sha256) !=
            QCryptographicHash::hash(eicar(), QCryptographicHash::Sha256));
    QCOMPARE(statusOf(keptPath(store, kept.id)).st_mode & 0111, mode_t(0));

    // Skipping only here lets the checks of hash and mode above run on machines without yara.
    if (QStandardPaths::findExecutable(QStringLiteral("yara")).isEmpty())
        QSKIP("yara is not installed");
    QProcess yara;
    yara.start(QStringLiteral("yara"), {QStringLiteral("-r"), rule, store.folder()});
    QVERIFY(yara.waitForFinished(brindle::test::deadlineMs()));
    QCOMPARE(yara.exitCode(), 0);
    // yara prints a line for each match, so exit code 0 with no output means that the rule was run
    // and found nothing.
    QCOMPARE(yara.readAllStandardOutput(), QByteArray());
    // The same rule does find the original once it is back.
    QVERIFY(store.restore(kept.id).restored());
    // Without this match, the empty output above could just as well come from a rule that never
    // finds anything.
    yara.start(QStringLiteral("yara"), {rule, path});
    QVERIFY(yara.waitForFinished(brindle::test::deadlineMs()));
    QVERIFY(yara.readAllStandardOutput().startsWith("eicar "));
}

void TestQuarantineStore::refusesAFileThatIsNoLongerTheOneFound_data()
{
    QTest::addColumn<QString>("swap");
    QTest::newRow("file replaced") << QStringLiteral("file");
    QTest::newRow("folder replaced by a link") << QStringLiteral("folder");
    QTest::newRow("file replaced by a link") << QStringLiteral("link");
}

// Between the search and the removal the file or a folder of its path is
// swapped: nothing is kept, and the files that now stand there are intact.
void TestQuarantineStore::refusesAFileThatIsNoLongerTheOneFound()
{
    QFETCH(QString, swap);
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/docs");
    const QString path = folder + QStringLiteral("/bad.exe");
    const QString precious = dir.path() + QStringLiteral("/precious/bad.exe");
    writeFile(path, "detected");
    writeFile(precious, "the user's");
    // Taken before the swap, so it still holds the old device and inode when keep is called with
    // the same path.
    const FileIdentity found = identityOf(path);
    // The found file lives on under another name, so that its inode is not
    // given to what takes its place.
    if (swap == QStringLiteral("folder")) {
        QVERIFY(QFile::rename(folder, dir.path() + QStringLiteral("/docs.old")));
        // QFile::link makes a symbolic link. The path now leads through it to precious/bad.exe, an
        // ordinary file of the same name, so looking at the last part of the path alone would not
        // show a link.
        QVERIFY(QFile::link(dir.path() + QStringLiteral("/precious"), folder));
    } else {
        QVERIFY(QFile::rename(path, dir.path() + QStringLiteral("/found.old")));
        if (swap == QStringLiteral("file"))
            writeFile(path, "a new file");
        else
            QVERIFY(QFile::link(precious, path));
    }
    QuarantineStore store(dir.path() + QStringLiteral("/q"));
    QVERIFY(store.open());
    const auto kept = store.keep(found, {});
    // Changed and not Gone, because something still stands at the path in each of the three rows.
    QCOMPARE(kept.outcome, Keep::Changed);
    QCOMPARE(bytesOf(precious), QByteArray("the user's"));
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(store.items().isEmpty());
    QCOMPARE(QDir(store.folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A tmpfs of the test's own, in a mount namespace of its own: the copy goes
// across and the original is unlinked once it is whole.
void TestQuarantineStore::keepsFromAnotherFileSystem()
{
    QTemporaryDir dir;
    const QString mountPoint = dir.path() + QStringLiteral("/stick");
    QVERIFY(QDir().mkpath(mountPoint));
    // This holds for the rest of the process, so tests that run after this one stay in the new
    // mount namespace too.
    if (unshare(CLONE_NEWNS) != 0)
        QSKIP("a mount namespace of the test's own needs CAP_SYS_ADMIN: run the test as root");
    // A new namespace can inherit shared mounts. Making the whole tree private first keeps the
    // tmpfs mounted below from spreading to the rest of the system.
    QCOMPARE(mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
    QCOMPARE(mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=8m"), 0);
    const QString path = mountPoint + QStringLiteral("/photos/bad.exe");
    writeFile(path, QByteArray(100000, 'x'));
    QCOMPARE(chmod(QFile::encodeName(path).constData(), 0755), 0);
    QuarantineStore store(dir.path() + QStringLiteral("/q"));
    QVERIFY(store.open());
    // Makes sure that two devices are involved; on a single one the test would pass without any
    // copy across.
    QVERIFY(statusOf(path).st_dev != statusOf(store.folder()).st_dev);
    const auto kept = store.keep(identityOf(path), {});
    QVERIFY2(kept.kept(), qPrintable(kept.reason));
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(store.restore(kept.id).restored());
    QCOMPARE(bytesOf(path), QByteArray(100000, 'x'));
    QCOMPARE(statusOf(path).st_mode & 07777, mode_t(0755));
    // Detached before dir goes out of scope, so that its removal meets an ordinary folder and not
    // a mount.
    umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
}

// The name found goes; another name of the same inode keeps its bytes and mode.
void TestQuarantineStore::leavesAnotherHardLinkAsItWas()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/bin/tool");
    const QString other = dir.path() + QStringLiteral("/tool-link");
    writeFile(path, "shared bytes");
    QCOMPARE(chmod(QFile::encodeName(path).constData(), 0755), 0);
    // Both names now share one inode, and with it the bytes, mode and owner.
    QCOMPARE(link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    QuarantineStore store(dir.path() + QStringLiteral("/q"));
    QVERIFY(store.open());
    QVERIFY(store.keep(identityOf(path), {}).kept());
    QVERIFY(!QFileInfo::exists(path));
    // Had the store changed the bytes or the mode in the original inode, the change would show
    // here: a mode of 0600 set for keeping would appear on tool-link as well.
    QCOMPARE(bytesOf(other), QByteArray("shared bytes"));
    QCOMPARE(statusOf(other).st_mode & 07777, mode_t(0755));
}

void TestQuarantineStore::boundsTurnAwayAndExpire()
{
    QTemporaryDir dir;
    const QString small = dir.path() + QStringLiteral("/small");
    const QString large = dir.path() + QStringLiteral("/large");
    writeFile(small, QByteArray(600, 's'));
    writeFile(large, QByteArray(600, 'l'));
    QuarantineStore::Bounds bounds;
    // One file of 600 bytes fits, but a second would bring the total to 1200. Only the size is
    // set; the age limit used further down is the default one.
    bounds.maxBytes = 1000;
    QuarantineStore store(dir.path() + QStringLiteral("/q"), bounds);
    QVERIFY(store.open());
    QCOMPARE(store.capacity(), qint64(1000));
    QVERIFY(store.keep(identityOf(small), {}).kept());
    const auto full = store.keep(identityOf(large), {});
    QCOMPARE(full.outcome, Keep::CannotKeep);
    QCOMPARE(full.reason, QStringLiteral("the quarantine is full"));
    QCOMPARE(bytesOf(large), QByteArray(600, 'l'));

    // Thirty days on the item is still there; a day later it is gone.
    const QDateTime keptAt = store.items().first().keptAt;
    // A second store on the same folder reads the item back from disk. Its open takes the time to
    // count as now, so expiry can be tested without waiting.
    QuarantineStore later(store.folder(), bounds);
    QVERIFY(later.open(keptAt.addDays(30)));
    QCOMPARE(later.items().size(), 1);
    // Opening the same object again repeats the check of ages: at 30 days the item stays, at 31 it
    // is removed.
    QVERIFY(later.open(keptAt.addDays(31)));
    QVERIFY(later.items().isEmpty());
}

void TestQuarantineStore::deleteAndEmpty()
{
    QTemporaryDir dir;
    QuarantineStore store(dir.path() + QStringLiteral("/q"));
    QVERIFY(store.open());
    QStringList ids;
    for (const char *name : {"one", "two", "three"}) {
        const QString path = dir.path() + u'/' + QLatin1StringView(name);
        writeFile(path, name);
        ids.append(store.keep(identityOf(path), {}).id);
    }
    QVERIFY(store.remove(ids.at(1)));
    // The id no longer exists after the first removal, so a second one reports false and leaves
    // the other two items alone.
    QVERIFY(!store.remove(ids.at(1)));
    QCOMPARE(store.items().size(), 2);
    // Returns how many items it deleted: three were kept and one was removed, which leaves 2.
    QCOMPARE(store.empty(), 2);
    QVERIFY(store.items().isEmpty());
    QCOMPARE(QDir(store.folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Builds a main function with a QCoreApplication, so the tests need no display. The .moc file
// comes last because its generated code needs the full class definition above.
QTEST_GUILESS_MAIN(TestQuarantineStore)
#include "tst_quarantine_store.moc"
