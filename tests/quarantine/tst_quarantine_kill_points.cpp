#include "quarantine/quarantine_store.h"
#include "support/event_deadline.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using brindle::QuarantineStore;

namespace {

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
    if (helper.exitStatus() == QProcess::CrashExit)
        return true;
    if (helper.exitCode() != 0)
        qFatal("the kill helper failed: %d", helper.exitCode());
    return false;
}

} // namespace

class TestQuarantineKillPoints : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedWorkLosesNothing_data();
    void killedWorkLosesNothing();
};

void TestQuarantineKillPoints::killedWorkLosesNothing_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("keep") << QStringLiteral("keep");
    QTest::newRow("restore") << QStringLiteral("restore");
}

// After a kill at any step, and the next open of the quarantine, the file is
// at its place or kept with its record (both, after a restore's last step),
// and what is kept gives its bytes back; nothing half-made remains.
void TestQuarantineKillPoints::killedWorkLosesNothing()
{
    QFETCH(QString, mode);
    int kills = 0;
    for (int step = 1;; ++step) {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/docs");
        const QString file = folder + QStringLiteral("/tool.exe");
        const QString quarantine = dir.path() + QStringLiteral("/quarantine");
        QVERIFY(QDir().mkpath(folder));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content());
        }
        if (mode == QStringLiteral("restore")) {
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
        const bool killed = runKilledAt(mode, quarantine, file, step);

        QuarantineStore store(quarantine);
        QVERIFY(store.open());
        const bool atPlace = QFileInfo::exists(file);
        if (atPlace)
            QCOMPARE(bytesOf(file), content());
        const auto items = store.items();
        QVERIFY2(atPlace || items.size() == 1,
                 qPrintable(QStringLiteral("step %1: the file is lost").arg(step)));
        for (const auto &item : items) {
            const QString elsewhere = dir.path() + QStringLiteral("/given-back");
            QVERIFY(store.restore(item.id, QFile::encodeName(elsewhere)).restored());
            QCOMPARE(bytesOf(elsewhere), content());
        }
        QCOMPARE(QDir(quarantine).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 atPlace ? QStringList{QStringLiteral("tool.exe")} : QStringList());
        if (!killed)
            break;
        ++kills;
    }
    qInfo("%s: killed after each of %d steps", qPrintable(mode), kills);
    QVERIFY(kills >= 2);
}

QTEST_GUILESS_MAIN(TestQuarantineKillPoints)
#include "tst_quarantine_kill_points.moc"
