/*
 * Checks that quarantine work cut off by SIGKILL loses no file. A helper process does the work and
 * is killed at step 1, then step 2 and so on, with fresh folders for each run, until a run ends by
 * itself. After each run this process opens the same quarantine folder, counts the files at their
 * place and the items kept, and restores each item to compare its bytes. Rows that cross file
 * systems depend on the mount made in initTestCase.
 */
#include "quarantine/quarantine_store.h"
#include "support/event_deadline.h"
#include "support/private_mounts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <optional>

using brindle::QuarantineStore;

namespace {

// Bytes 256 places apart differ (index 0 gives 0, index 256 gives 1792 + 1, which is 1 as a byte),
// so a block shifted by 256 bytes shows in a comparison.
QByteArray content()
{
    QByteArray bytes(256 * 1024, Qt::Uninitialized);
    for (qsizetype index = 0; index < bytes.size(); ++index)
        bytes[index] = char(index * 7 + (index >> 8));
    return bytes;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the helper; true when SIGKILL stopped it, false when it ended its work.
bool runKilledAt(const QString &mode, const QString &quarantine, const QString &file, int step)
{
    QProcess helper;
    helper.start(QStringLiteral(BRINDLE_QUARANTINE_KILL_HELPER),
                 {mode, quarantine, file, QString::number(step)});
    if (!helper.waitForFinished(brindle::test::deadlineMs()))
        qFatal("the kill helper did not end");
    // A process ended by a signal has no useful exit code, so the exit status is asked first.
    if (helper.exitStatus() == QProcess::CrashExit)
        return true;
    // Returning false here would end the caller's loop as if the work had been completed, so a
    // failed helper aborts the test.
    if (helper.exitCode() != 0)
        qFatal("the kill helper failed: %d", helper.exitCode());
    return false;
}

} // namespace

class TestQuarantineKillPoints : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void killedWorkLosesNothing_data();
    void killedWorkLosesNothing();

private:
    QTemporaryDir m_disk;  // holds the image of a second file system
    QString m_otherSystem; // where it is mounted; empty when none could be
    QString m_whyNoMounts;
};

// A second file system: a small ext4 disk of the test's own, loop-mounted in
// a mount namespace of the test's own, which the helper inherits.
void TestQuarantineKillPoints::initTestCase()
{
    m_whyNoMounts = brindle::test::PrivateMounts::enter();
    if (!m_whyNoMounts.isEmpty())
        return;
    const QString folder = m_disk.path() + QStringLiteral("/stick");
    QVERIFY(QDir().mkpath(folder));
    m_whyNoMounts = brindle::test::PrivateMounts::mountDiskImage(
        QFile::encodeName(m_disk.path() + QStringLiteral("/stick.img")), QFile::encodeName(folder));
    // Set only once the mount has succeeded, because cleanupTestCase unmounts whatever this names.
    if (m_whyNoMounts.isEmpty())
        m_otherSystem = folder;
}

void TestQuarantineKillPoints::cleanupTestCase()
{
    if (!m_otherSystem.isEmpty())
        brindle::test::PrivateMounts::unmount(QFile::encodeName(m_otherSystem));
}

void TestQuarantineKillPoints::killedWorkLosesNothing_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("otherFileSystem");
    QTest::addColumn<int>("fileCount");
    QTest::newRow("keep") << QStringLiteral("keep") << false << 1;
    QTest::newRow("keep from another file system") << QStringLiteral("keep") << true << 1;
    QTest::newRow("keep a batch") << QStringLiteral("keep-all") << false << 3;
    QTest::newRow("keep a batch from another file system")
        << QStringLiteral("keep-all") << true << 3;
    QTest::newRow("restore") << QStringLiteral("restore") << false << 1;
    QTest::newRow("restore to another file system") << QStringLiteral("restore") << true << 1;
}

// After a kill at any step, and the next open of the quarantine, every file
// is at its place or kept with its record (both, after a restore's last
// step), and what is kept gives its bytes back; nothing half-made remains.
void TestQuarantineKillPoints::killedWorkLosesNothing()
{
    QFETCH(QString, mode);
    QFETCH(bool, otherFileSystem);
    QFETCH(int, fileCount);
    if (otherFileSystem)
        BRINDLE_REQUIRE_PRIVATE_MOUNTS(m_whyNoMounts);
    int kills = 0;
    // The number of steps is not known here: if the helper first ends by itself at step 6, the
    // loop stops with five kills counted.
    for (int step = 1;; ++step) {
        QTemporaryDir dir;
        std::optional<QTemporaryDir> onOther;
        // Only the files go to the other file system; the quarantine stays under dir, so keep and
        // restore must cross between the two.
        if (otherFileSystem)
            onOther.emplace(m_otherSystem + QStringLiteral("/kill-XXXXXX"));
        const QString folder = (onOther ? onOther->path() : dir.path()) + QStringLiteral("/docs");
        QStringList names;
        for (int index = 0; index < fileCount; ++index)
            names.append(QStringLiteral("tool%1.exe").arg(index));
        const QString file = folder + u'/' + names.first();
        const QString quarantine = dir.path() + QStringLiteral("/quarantine");
        QVERIFY(QDir().mkpath(folder));
        for (const QString &name : std::as_const(names)) {
            QFile out(folder + u'/' + name);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content());
        }
        if (mode == QStringLiteral("restore")) {
            // This process keeps the file beforehand, so the kill falls on the restore alone. The
            // store goes out of scope before the helper starts.
            QuarantineStore store(quarantine);
            QVERIFY(store.open());
            struct stat status {};
            QCOMPARE(lstat(QFile::encodeName(file).constData(), &status), 0);
            QVERIFY(
                store
                    .keep({QFile::encodeName(file), quint64(status.st_dev), quint64(status.st_ino)},
                          {})
                    .kept());
        }
        const bool killed =
            runKilledAt(mode, quarantine, mode == QStringLiteral("keep-all") ? folder : file, step);

        QuarantineStore store(quarantine);
        QVERIFY(store.open());
        QStringList atPlace;
        for (const QString &name : std::as_const(names)) {
            if (!QFileInfo::exists(folder + u'/' + name))
                continue;
            QCOMPARE(bytesOf(folder + u'/' + name), content());
            atPlace.append(name);
        }
        const auto items = store.items();
        // With three files and one already moved, two at their place and one item make 3. The sum
        // may be larger, since a file can be both at its place and kept.
        QVERIFY2(atPlace.size() + items.size() >= names.size(),
                 qPrintable(QStringLiteral("step %1: a file is lost").arg(step)));
        for (const auto &item : items) {
            QVERIFY(!atPlace.contains(QFileInfo(QFile::decodeName(item.originalPath)).fileName()) ||
                    mode == QStringLiteral("restore") || otherFileSystem);
            // A name of its own, because the original place may be occupied. Each restore also
            // takes its item out, which lets the check below expect an empty quarantine folder.
            const QString elsewhere = dir.path() + QStringLiteral("/given-back");
            QVERIFY(store.restore(item.id, QFile::encodeName(elsewhere)).restored());
            QCOMPARE(bytesOf(elsewhere), content());
            QVERIFY(QFile::remove(elsewhere));
        }
        QCOMPARE(QDir(quarantine).entryList(QDir::Files | QDir::Hidden), QStringList());
        // Equal lists also rule out a leftover partial file beside the originals; the single-digit
        // names sort in the order atPlace was filled.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), atPlace);
        if (!killed)
            break;
        ++kills;
    }
    qInfo("%s: killed after each of %d steps", qPrintable(mode), kills);
    // A helper that was never killed would leave the loop at step 1 with nothing proved.
    QVERIFY(kills >= 2);
}

QTEST_GUILESS_MAIN(TestQuarantineKillPoints)
#include "tst_quarantine_kill_points.moc"
