#include "core/settings_store.h"
#include "support/temp_program_folder.h"
#include "update/auto_update_schedule.h"

#include <QtTest>

using namespace brindle;
using brindle::test::TempProgramFolder;

class TestAutoUpdateSchedule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startup_data();
    void startup();
    void countsToUpdateAndRearms();
    void exitAppendsThenWindowCloseReplaces();
};

void TestAutoUpdateSchedule::startup_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("statusTextStart");
    QTest::newRow("ON") << QByteArray("\"ON\"\r\n") << true
                        << "Automatic Updates Is Currently Enabled.";
    QTest::newRow("OFF")
        << QByteArray("\"OFF\"\r\n") << false
        << "Automatic Updates Is Currently Disabled. You Can Activate It By Clicking When";
    QTest::newRow("empty") << QByteArray() << false
                           << "Automatic Updates Is Currently Disabled. You Can Activate It By "
                              "Clicking The Activation";
}

void TestAutoUpdateSchedule::startup()
{
    QFETCH(QByteArray, status);
    TempProgramFolder folder;
    folder.write(QStringLiteral("Autodatestatus.txt"), status);
    // The exit appends a line at every run; the last one counts.
    folder.write(QStringLiteral("Autodatetime.txt"), "\"3600\"\r\n\"1200\"\r\n");
    SettingsStore settings(folder.path());
    AutoUpdateSchedule schedule;
    schedule.load(settings);
    QCOMPARE(schedule.countdown(), QStringLiteral("1200"));
    QTEST(schedule.timerRunning(), "running");
    QFETCH(QString, statusTextStart);
    QVERIFY2(schedule.statusText().startsWith(statusTextStart), qPrintable(schedule.statusText()));
}

void TestAutoUpdateSchedule::countsToUpdateAndRearms()
{
    TempProgramFolder folder;
    folder.write(QStringLiteral("Autodatestatus.txt"), "\"ON\"\r\n");
    folder.write(QStringLiteral("Autodatetime.txt"), "\"2\"\r\n");
    folder.write(QStringLiteral("Autodatetype.txt"), "\"hour\"\r\n");
    SettingsStore settings(folder.path());
    AutoUpdateSchedule schedule;
    schedule.load(settings);
    QCOMPARE(schedule.tick(), AutoUpdateSchedule::Tick::Counting);
    QCOMPARE(schedule.tick(), AutoUpdateSchedule::Tick::UpdateDue);
    QVERIFY(!schedule.timerRunning());
    schedule.rearm();
    QCOMPARE(schedule.countdown(), QStringLiteral("3600"));
    QVERIFY(schedule.timerRunning());
}

void TestAutoUpdateSchedule::exitAppendsThenWindowCloseReplaces()
{
    TempProgramFolder folder;
    folder.write(QStringLiteral("Autodatestatus.txt"), "\"ON\"\r\n");
    folder.write(QStringLiteral("Autodatetime.txt"), "\"1201\"\r\n");
    SettingsStore settings(folder.path());
    AutoUpdateSchedule schedule;
    schedule.load(settings);
    schedule.tick();
    schedule.appendCountdown(settings);
    QCOMPARE(folder.read(QStringLiteral("Autodatetime.txt")),
             QByteArray("\"1201\"\r\n\"1200\"\r\n"));
    schedule.save(settings);
    QCOMPARE(folder.read(QStringLiteral("Autodatetime.txt")), QByteArray("\"1200\"\r\n"));
    QCOMPARE(folder.read(QStringLiteral("Autodatestatus.txt")), QByteArray("\"ON\"\r\n"));
}

QTEST_GUILESS_MAIN(TestAutoUpdateSchedule)
#include "tst_auto_update_schedule.moc"
