// The updater and automatic-update windows as the user meets them: the
// captions, closing during a download, and the countdown reaching zero.

#include "definitions/definition_database.h"
#include "support/event_deadline.h"
#include "update/auto_update_schedule.h"
#include "update/definition_file_summary.h"
#include "update/windows/automatic_updates_window.h"
#include "update/windows/updater_window.h"
#include "updater_fixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace brindle;
using brindle::test::HttpTestServer;
using brindle::test::UpdaterFixture;

namespace {

// Saves what the window looks like when BRINDLE_SCREENSHOT_DIR names a folder.
void saveScreenshot(QWidget &window, const QString &name)
{
    const QString folder = qEnvironmentVariable("BRINDLE_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        window.grab().save(folder + u'/' + name + u".png");
}

QString labelText(const QWidget &window, const char *name)
{
    const auto *label = window.findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

QPushButton *button(const QWidget &window, const char *name)
{
    return window.findChild<QPushButton *>(QString::fromLatin1(name));
}

// The window's requests carried out on the updater, as the program's commands do.
void driveUpdater(const UpdaterWindow &window, DefinitionUpdater &updater)
{
    QObject::connect(&window, &UpdaterWindow::updateRequested, &updater,
                     &DefinitionUpdater::startUpdate);
    QObject::connect(&window, &UpdaterWindow::closing, &updater, &DefinitionUpdater::close);
}

} // namespace

class TestUpdateWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void captionsDescribeInstalledDatabase_data();
    void captionsDescribeInstalledDatabase();
    void dateIsTheGeneralDateAndTime_data();
    void dateIsTheGeneralDateAndTime();
    void closingStopsTheDownload_data();
    void closingStopsTheDownload();
    void updateShowsInTheWindow();
    void progressBarRestsWhenTheUpdateEnds_data();
    void progressBarRestsWhenTheUpdateEnds();
    void configureLinkOpensAutomaticUpdates();
};

void TestUpdateWindows::captionsDescribeInstalledDatabase_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("count");
    // The real count, with no figure added.
    QTest::newRow("empty table") << 0 << " 0";
    QTest::newRow("250 definitions") << 250 << " 250";
}

void TestUpdateWindows::captionsDescribeInstalledDatabase()
{
    QFETCH(int, rows);
    UpdaterFixture f;
    QStringList names;
    for (int i = 0; i < rows; ++i)
        names.append(QStringLiteral("bad%1.exe").arg(i));
    const QByteArray installed = UpdaterFixture::database(names);
    f.folder.write(QStringLiteral("DatabaseMain12.mdb"), installed);
    const DefinitionDatabase database(f.folder.path(), UpdaterFixture::password());

    UpdaterWindow window(f.updater, f.narrator, database, nullptr);

    driveUpdater(window, f.updater);
    window.show();

    QTEST(labelText(window, "Label7"), "count");
    QCOMPARE(labelText(window, "Label10"), DefinitionFileSummary::sizeText(installed.size()));
    QVERIFY(labelText(window, "Label10").endsWith(u" KB"));
    QVERIFY(!labelText(window, "Label9").isEmpty());
    if (rows == 250)
        saveScreenshot(window, QStringLiteral("updater"));
}

void TestUpdateWindows::dateIsTheGeneralDateAndTime_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("shown");
    // The locale's short date and its long time with the seconds, no zone.
    QTest::newRow("en_US") << "en_US"
                           << "8/12/08 9:05:07 AM";
    QTest::newRow("de_DE") << "de_DE"
                           << "12.08.08 09:05:07";
    QTest::newRow("en_GB") << "en_GB"
                           << "12/08/2008 09:05:07";
}

void TestUpdateWindows::dateIsTheGeneralDateAndTime()
{
    QFETCH(QString, locale);
    UpdaterFixture f;
    QFile file(f.folder.filePath(QStringLiteral("DatabaseMain12.mdb")));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime(QDate(2008, 8, 12), QTime(9, 5, 7)),
                             QFileDevice::FileModificationTime));
    file.close();
    const DefinitionDatabase database(f.folder.path(), UpdaterFixture::password());
    UpdaterWindow window(f.updater, f.narrator, database, nullptr);
    driveUpdater(window, f.updater);
    window.setLocale(QLocale(locale));
    window.show();
    QTEST(labelText(window, "Label9"), "shown");
}

void TestUpdateWindows::closingStopsTheDownload_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Exit Updater") << "Command2";
    QTest::newRow("Close Updater menu") << "mnuClose";
    QTest::newRow("close box") << "";
}

void TestUpdateWindows::closingStopsTheDownload()
{
    QFETCH(QString, how);
    UpdaterFixture f;
    f.updater.setLimits(DefinitionUpdater::defaultAddressLimits(),
                        DefinitionUpdater::defaultDatabaseLimits());
    f.server.serve(QStringLiteral("DatabaseMain12.mdb"),
                   HttpTestServer::Reply{200, UpdaterFixture::database({QStringLiteral("x.exe")}),
                                         "application/octet-stream", true, -1, -1, 300, 4096});
    const DefinitionDatabase database(f.folder.path(), UpdaterFixture::password());
    UpdaterWindow window(f.updater, f.narrator, database, nullptr);
    driveUpdater(window, f.updater);
    window.show();
    auto *progress = window.findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
    button(window, "Command1")->click();
    BRINDLE_TRY_VERIFY(progress->value() > 0);

    if (how.isEmpty())
        window.close();
    else if (how == u"mnuClose")
        window.findChild<QAction *>(how)->trigger();
    else
        button(window, "Command2")->click();

    QVERIFY(!window.isVisible());
    QVERIFY(!f.updater.isUpdating());
    QCOMPARE(window.findChild<QPlainTextEdit *>(QStringLiteral("Text2"))->toPlainText(), QString());
    QCOMPARE(f.folder.read(QStringLiteral("DatabaseMain12.mdb")), f.installed);
    QCOMPARE(f.strayFiles(), QStringList());
}

void TestUpdateWindows::updateShowsInTheWindow()
{
    UpdaterFixture f;
    const QByteArray fresh =
        UpdaterFixture::database({QStringLiteral("a.exe"), QStringLiteral("b.exe")});
    f.server.serve(QStringLiteral("DatabaseMain12.mdb"), HttpTestServer::Reply{200, fresh});
    f.server.serve(QStringLiteral("ServerIP.txt"), HttpTestServer::Reply{200, "chat.example.org"});
    const DefinitionDatabase database(f.folder.path(), UpdaterFixture::password());
    UpdaterWindow window(f.updater, f.narrator, database, nullptr);
    driveUpdater(window, f.updater);
    window.show();
    QSignalSpy ended(&f.updater, &DefinitionUpdater::updateEnded);

    auto *progress = window.findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
    // What the bar shows after each step of the download.
    int largestShown = 0;
    connect(&f.updater, &DefinitionUpdater::progressChanged, this, [&] {
        if (progress->maximum() == int(fresh.size()))
            largestShown = qMax(largestShown, progress->value());
    });

    button(window, "Command1")->click();
    QVERIFY(ended.wait(brindle::test::deadlineMs()));

    const QString shown =
        window.findChild<QPlainTextEdit *>(QStringLiteral("Text2"))->toPlainText();
    QCOMPARE(shown,
             QString(f.narrator.log()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // The bar measured the download by its length and reached it.
    QCOMPARE(largestShown, int(fresh.size()));
    QVERIFY(
        window.findChild<QLineEdit *>(QStringLiteral("Text1"))->text().contains(u"Content-Length"));
    saveScreenshot(window, QStringLiteral("updater-after-update"));

    // The captions describe the new file at the next opening.
    window.close();
    window.show();
    QCOMPARE(labelText(window, "Label7"), QStringLiteral(" 2"));
}

void TestUpdateWindows::progressBarRestsWhenTheUpdateEnds_data()
{
    QTest::addColumn<HttpTestServer::Reply>("reply");
    QTest::addColumn<int>("maximumWhileRunning"); // 0: busy, without a measure
    const QByteArray fresh = UpdaterFixture::database({QStringLiteral("a.exe")});
    const QByteArray octets = "application/octet-stream";
    QTest::newRow("done, length told") << HttpTestServer::Reply{200, fresh} << int(fresh.size());
    QTest::newRow("done, no length") << HttpTestServer::Reply{200, fresh, octets, false} << 0;
    QTest::newRow("cut short") << HttpTestServer::Reply{200, fresh, octets, false, -1, 4096} << 0;
    QTest::newRow("not found") << HttpTestServer::Reply{404, "missing", "text/html"} << 100;
}

// Done or failed, the bar goes back to where it started: no busy bar and no
// half-filled bar is left once the log says the update is over.
void TestUpdateWindows::progressBarRestsWhenTheUpdateEnds()
{
    QFETCH(HttpTestServer::Reply, reply);
    QFETCH(int, maximumWhileRunning);
    UpdaterFixture f;
    f.server.serve(QStringLiteral("DatabaseMain12.mdb"), reply);
    f.server.serve(QStringLiteral("ServerIP.txt"), HttpTestServer::Reply{200, "chat.example.org"});
    const DefinitionDatabase database(f.folder.path(), UpdaterFixture::password());
    UpdaterWindow window(f.updater, f.narrator, database, nullptr);
    driveUpdater(window, f.updater);
    window.show();
    auto *progress = window.findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
    QList<int> maximums; // of the bar after each step of the download
    connect(&f.updater, &DefinitionUpdater::progressChanged, this,
            [&] { maximums.append(progress->maximum()); });
    QSignalSpy ended(&f.updater, &DefinitionUpdater::updateEnded);

    button(window, "Command1")->click();
    QVERIFY(ended.wait(brindle::test::deadlineMs()));

    QVERIFY2(maximums.contains(maximumWhileRunning), qPrintable(f.narrator.log()));
    QCOMPARE(progress->minimum(), 0);
    QCOMPARE(progress->maximum(), 100);
    QCOMPARE(progress->value(), 0);
}

void TestUpdateWindows::configureLinkOpensAutomaticUpdates()
{
    UpdaterFixture f;
    f.folder.write(QStringLiteral("Autodatestatus.txt"), "\"OFF\"\r\n");
    f.folder.write(QStringLiteral("Autodatetime.txt"), "\"Timer is Currently OFF\"\r\n");
    f.folder.write(QStringLiteral("Autodatetype.txt"), "\"day\"\r\n");
    AutoUpdateSchedule schedule;
    schedule.load(f.settings);
    const DefinitionDatabase database(f.folder.path(), UpdaterFixture::password());
    UpdaterWindow updaterWindow(f.updater, f.narrator, database, nullptr);
    driveUpdater(updaterWindow, f.updater);
    AutomaticUpdatesWindow autoDate(schedule, nullptr);
    // What the program does with the window's requests (its automatic update commands).
    connect(&updaterWindow, &UpdaterWindow::configureAutomaticUpdatesRequested, &autoDate, [&] {
        schedule.openFromUpdater(f.settings);
        autoDate.refresh();
        autoDate.bringToFront();
    });
    connect(&autoDate, &AutomaticUpdatesWindow::activated, &autoDate, [&] {
        schedule.activate();
        autoDate.refresh();
    });
    connect(&autoDate, &AutomaticUpdatesWindow::intervalChosen, &autoDate, [&](Period interval) {
        schedule.chooseInterval(interval, f.settings);
        autoDate.refresh();
    });
    updaterWindow.show();

    button(updaterWindow, "Label15")->click();

    QVERIFY(autoDate.isVisible());
    // A fixed window of its own, without minimise or maximise button; not a tool window.
    QCOMPARE(autoDate.windowType(), Qt::Window);
    QVERIFY(!autoDate.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!autoDate.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // Switched off and restarted: the stored interval does not switch it on again.
    QCOMPARE(labelText(autoDate, "Label7"), QStringLiteral("Timer is Currently OFF"));
    QVERIFY(labelText(autoDate, "Label3").startsWith(u"Automatic Updates Is Currently Disabled."));
    QVERIFY(!schedule.timerRunning());
    saveScreenshot(autoDate, QStringLiteral("autodate-off"));

    button(autoDate, "Image7")->click();
    QCOMPARE(labelText(autoDate, "Label7"), QStringLiteral("3600"));
    QVERIFY(
        labelText(autoDate, "Label3").startsWith(u"Scheduled Updates Has Been Set To Every Hour."));
    QCOMPARE(f.folder.read(QStringLiteral("Autodatetype.txt")), QByteArray("\"hour\"\r\n"));
    saveScreenshot(autoDate, QStringLiteral("autodate-hour"));
}

QTEST_MAIN(TestUpdateWindows)
#include "tst_update_windows.moc"
