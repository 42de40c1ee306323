/*
 * Runs AutoUpdateSchedule over setting files in a temporary folder and checks the countdown, the
 * status, the timer flag and the text shown to the user. No clock is involved: a test calls tick()
 * itself, once for each second it wants to pass. The schedule reads its state in load(), so files
 * must be written and the SettingsStore made before that call. Later calls change the state in
 * memory, and some also write a file, so the tests read the files back to see which call wrote
 * what. Values are stored as quoted text ending in CR LF.
 */
#include "core/settings_store.h"
#include "support/temp_program_folder.h"
#include "update/auto_update_schedule.h"

#include <QtTest>

using namespace brindle;

namespace {

// The interval a button stands for, by the word the updates store.
Period periodNamed(const QString &word)
{
    // The data rows name an interval by its stored word, so the same text serves as the input here
    // and as the content expected in Autodatetype.txt. The capital W of "Week" is part of the
    // word.
    return PeriodWord::fromText(word).period(PeriodWords::Schedule).value();
}

} // namespace
using brindle::test::TempProgramFolder;

// Qt Test calls a slot ending in _data first and then runs its partner once for each row. Every
// run builds its own folder, so no stored value passes from one row to the next.
class TestAutoUpdateSchedule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startup_data();
    void startup();
    void countsToUpdateAndRearms();
    void exitAppendsThenWindowCloseReplaces();
    void chooseInterval_data();
    void chooseInterval();
    void deactivateThenExitAndRestart();
    void openFromUpdater_data();
    void openFromUpdater();
    void exitAutoUpdate_data();
    void exitAutoUpdate();
    void emptyCountdownNeverReachesZero();
};

void TestAutoUpdateSchedule::startup_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("statusTextStart");
    QTest::newRow("ON") << QByteArray("\"ON\"\r\n") << true
                        << "Automatic Updates Is Currently Enabled.";
    // The two disabled texts are alike up to "Clicking ". This row has to run on to "When" to tell
    // a stored OFF from a status that was never stored.
    QTest::newRow("OFF")
        << QByteArray("\"OFF\"\r\n") << false
        << "Automatic Updates Is Currently Disabled. You Can Activate It By Clicking When";
    QTest::newRow("empty") << QByteArray() << false
                           << "Automatic Updates Is Currently Disabled. You Can Activate It By "
                              "Clicking The Activation";
}

// The countdown is 1200 in every row because load() reads it whatever the status is. Only a stored
// ON sets the timer running.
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

// The countdown goes 2, 1, 0: the first tick leaves 1 and reports Counting, the second reaches 0
// and reports UpdateDue.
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
    // Reaching zero stops the timer, so the update is not reported again until rearm() puts back
    // the full interval, here 3600 seconds for the stored "hour".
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
    // One tick has taken 1201 to 1200. appendCountdown() adds that as a second line and keeps the
    // old one, which works because load() takes the last line. save() then replaces the whole
    // file, leaving a single line.
    schedule.appendCountdown(settings);
    QCOMPARE(folder.read(QStringLiteral("Autodatetime.txt")),
             QByteArray("\"1201\"\r\n\"1200\"\r\n"));
    schedule.save(settings);
    QCOMPARE(folder.read(QStringLiteral("Autodatetime.txt")), QByteArray("\"1200\"\r\n"));
    QCOMPARE(folder.read(QStringLiteral("Autodatestatus.txt")), QByteArray("\"ON\"\r\n"));
}

void TestAutoUpdateSchedule::chooseInterval_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("countdown");
    QTest::addColumn<QString>("name");
    QTest::newRow("hour") << "hour"
                          << "3600"
                          << "Every Hour";
    QTest::newRow("day") << "day"
                         << "86400"
                         << "Every Day";
    // Countdowns are in seconds: two days are 2 * 86400 = 172800, and a week is 7 * 86400 =
    // 604800.
    QTest::newRow("2day") << "2day"
                          << "172800"
                          << "Every Two Days";
    QTest::newRow("Week") << "Week"
                          << "604800"
                          << "Every Week";
}

void TestAutoUpdateSchedule::chooseInterval()
{
    QFETCH(QString, interval);
    QFETCH(QString, name);
    TempProgramFolder folder;
    // Starting from OFF shows two things at once: the choice turns the status ON in memory, and
    // the file that still says OFF afterwards proves that the choice did not write it.
    folder.write(QStringLiteral("Autodatestatus.txt"), "\"OFF\"\r\n");
    SettingsStore settings(folder.path());
    AutoUpdateSchedule schedule;
    schedule.load(settings);

    schedule.chooseInterval(periodNamed(interval), settings);

    QTEST(schedule.countdown(), "countdown");
    QCOMPARE(schedule.status().text(), QStringLiteral("ON"));
    QVERIFY(schedule.timerRunning());
    QCOMPARE(schedule.statusText(), u"Scheduled Updates Has Been Set To " + name +
                                        u". You Can Turn Auto Update Off Or Select Another Time "
                                        u"To Scan Below.");
    // Unlike the status, the interval is stored at the moment of the choice, without waiting for
    // save().
    QCOMPARE(folder.read(QStringLiteral("Autodatetype.txt")), '"' + interval.toUtf8() + "\"\r\n");
    // The status file is written when the window closes, not by the choice.
    QCOMPARE(folder.read(QStringLiteral("Autodatestatus.txt")), QByteArray("\"OFF\"\r\n"));
}

void TestAutoUpdateSchedule::deactivateThenExitAndRestart()
{
    TempProgramFolder folder;
    SettingsStore settings(folder.path());
    AutoUpdateSchedule schedule;
    schedule.load(settings);
    schedule.chooseInterval(Period::Day, settings);

    schedule.deactivate(settings);
    QCOMPARE(schedule.statusText(),
             QStringLiteral("Automatic Updates Is Currently Disabled. You Can Activate It By "
                            "Clicking When You Want The Program To Be Updated. Chose Between Every "
                            "Week, Every Hour, Every Two Days, and Every Day"));
    QVERIFY(!schedule.timerRunning());
    // Deactivating clears the interval in memory only. The "day" stored by the earlier choice is
    // still in Autodatetype.txt after save(), as checked below.
    QCOMPARE(schedule.interval().text(), QString());
    schedule.appendCountdown(settings); // program exit, then the window's close
    schedule.save(settings);
    QCOMPARE(folder.read(QStringLiteral("Autodatestatus.txt")), QByteArray("\"OFF\"\r\n"));
    // Once deactivated, the countdown is this sentence and not a number, and it is stored like any
    // other countdown. The line appended at exit is gone again because save() replaces the file.
    QCOMPARE(folder.read(QStringLiteral("Autodatetime.txt")),
             QByteArray("\"Timer is Currently OFF\"\r\n"));
    QCOMPARE(folder.read(QStringLiteral("Autodatetype.txt")), QByteArray("\"day\"\r\n"));

    AutoUpdateSchedule restarted;
    restarted.load(settings);
    QVERIFY(!restarted.timerRunning());
    // The folder now holds an interval together with OFF, which openFromUpdater() turns ON in its
    // own test below. There the stored countdown is 1200; here it is the "Currently OFF" sentence,
    // and the schedule stays off.
    restarted.openFromUpdater(settings);
    QCOMPARE(restarted.countdown(), QStringLiteral("Timer is Currently OFF"));
    QCOMPARE(restarted.status().text(), QStringLiteral("OFF"));
    QVERIFY(restarted.statusText().startsWith(u"Automatic Updates Is Currently Disabled. You Can "
                                              u"Activate It By Clicking When"));
    QVERIFY(!restarted.timerRunning());
}

// A stored interval switches the schedule ON even against a stored OFF. Without an interval the
// stored status decides, and with neither the status stays empty and the timer stopped.
void TestAutoUpdateSchedule::openFromUpdater_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QString>("finalStatus");
    QTest::addColumn<bool>("running");
    QTest::newRow("stored interval, no status")
        << QByteArray() << QByteArray("\"Week\"\r\n") << "ON" << true;
    QTest::newRow("stored interval, OFF")
        << QByteArray("\"OFF\"\r\n") << QByteArray("\"hour\"\r\n") << "ON" << true;
    QTest::newRow("ON, no interval") << QByteArray("\"ON\"\r\n") << QByteArray() << "ON" << true;
    QTest::newRow("OFF, no interval")
        << QByteArray("\"OFF\"\r\n") << QByteArray() << "OFF" << false;
    QTest::newRow("nothing stored") << QByteArray() << QByteArray() << "" << false;
}

void TestAutoUpdateSchedule::openFromUpdater()
{
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, type);
    TempProgramFolder folder;
    folder.write(QStringLiteral("Autodatestatus.txt"), status);
    folder.write(QStringLiteral("Autodatetype.txt"), type);
    folder.write(QStringLiteral("Autodatetime.txt"), "\"1200\"\r\n");
    SettingsStore settings(folder.path());
    AutoUpdateSchedule schedule;
    schedule.load(settings);

    schedule.openFromUpdater(settings);

    QCOMPARE(schedule.countdown(), QStringLiteral("1200")); // goes on from where it stood
    QTEST(schedule.status().text(), "finalStatus");
    QTEST(schedule.timerRunning(), "running");
}

void TestAutoUpdateSchedule::exitAutoUpdate_data()
{
    QTest::addColumn<QString>("choice"); // "hour", "deactivate" or "" for none
    QTest::addColumn<bool>("running");
    QTest::newRow("after an interval") << "hour" << true;
    QTest::newRow("after deactivating") << "deactivate" << false;
    // With an empty status load() leaves the timer stopped, as startup() shows, so here it is
    // exitWindow() that starts it, on the strength of the countdown of 500.
    QTest::newRow("status empty, countdown set") << "" << true;
}

void TestAutoUpdateSchedule::exitAutoUpdate()
{
    QFETCH(QString, choice);
    TempProgramFolder folder;
    folder.write(QStringLiteral("Autodatetime.txt"), "\"500\"\r\n");
    SettingsStore settings(folder.path());
    AutoUpdateSchedule schedule;
    schedule.load(settings);
    if (choice == u"deactivate")
        schedule.deactivate(settings);
    else if (!choice.isEmpty())
        schedule.chooseInterval(periodNamed(choice), settings);
    // Read after the choice and before exitWindow(), so that anything the choice wrote is not put
    // down to closing the window.
    const QByteArray timeFile = folder.read(QStringLiteral("Autodatetime.txt"));

    schedule.exitWindow();

    QTEST(schedule.timerRunning(), "running");
    QCOMPARE(folder.read(QStringLiteral("Autodatetime.txt")), timeFile); // nothing written
}

// An empty countdown counts as 0, so the first tick makes it -1 and five ticks make it -5. An
// update is due on arriving at zero, not on being below it, so this schedule keeps running without
// ever starting one.
void TestAutoUpdateSchedule::emptyCountdownNeverReachesZero()
{
    TempProgramFolder folder;
    folder.write(QStringLiteral("Autodatestatus.txt"), "\"ON\"\r\n");
    folder.write(QStringLiteral("Autodatetime.txt"), QByteArray());
    SettingsStore settings(folder.path());
    AutoUpdateSchedule schedule;
    schedule.load(settings);

    for (int second = 0; second < 5; ++second)
        QCOMPARE(schedule.tick(), AutoUpdateSchedule::Tick::Counting);

    QCOMPARE(schedule.countdown(), QStringLiteral("-5"));
    QVERIFY(schedule.timerRunning());
}

QTEST_GUILESS_MAIN(TestAutoUpdateSchedule)
#include "tst_auto_update_schedule.moc"
