// The updater and automatic-update windows as the user meets them: the
// captions, closing during a download, and the countdown reaching zero.

#include "definitions/definition_database.h"
#include "support/event_deadline.h"
#include "update/auto_update_schedule.h"
#include "update/definition_file_summary.h"
#include "update/windows/auto_date_window.h"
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

} // namespace

class TestUpdateWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void captionsDescribeInstalledDatabase_data();
    void captionsDescribeInstalledDatabase();
    void closingStopsTheDownload_data();
    void closingStopsTheDownload();
    void updateShowsInTheWindow();
    void configureLinkOpensAutomaticUpdates();
};

void TestUpdateWindows::captionsDescribeInstalledDatabase_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("count");
    QTest::newRow("empty table") << 0 << " 10000";
    QTest::newRow("250 definitions") << 250 << " 10250";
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

    UpdaterWindow window(f.updater, database, nullptr);
    window.show();

    QTEST(labelText(window, "Label7"), "count");
    QCOMPARE(labelText(window, "Label10"), DefinitionFileSummary::sizeText(installed.size()));
    QVERIFY(labelText(window, "Label10").endsWith(u" KB"));
    QVERIFY(!labelText(window, "Label9").isEmpty());
    if (rows == 250)
        saveScreenshot(window, QStringLiteral("updater"));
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
    UpdaterWindow window(f.updater, database, nullptr);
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
    UpdaterWindow window(f.updater, database, nullptr);
    window.show();
    QSignalSpy ended(&f.updater, &DefinitionUpdater::updateEnded);

    button(window, "Command1")->click();
    QVERIFY(ended.wait(brindle::test::deadlineMs()));

    const QString shown =
        window.findChild<QPlainTextEdit *>(QStringLiteral("Text2"))->toPlainText();
    QCOMPARE(shown, QString(f.updater.log()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    auto *progress = window.findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
    QCOMPARE(progress->maximum(), int(fresh.size()));
    QCOMPARE(progress->value(), int(fresh.size()));
    QVERIFY(
        window.findChild<QLineEdit *>(QStringLiteral("Text1"))->text().contains(u"Content-Length"));
    saveScreenshot(window, QStringLiteral("updater-after-update"));

    // The captions describe the new file at the next opening.
    window.close();
    window.show();
    QCOMPARE(labelText(window, "Label7"), QStringLiteral(" 10002"));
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
    UpdaterWindow updaterWindow(f.updater, database, nullptr);
    AutoDateWindow autoDate(schedule, f.settings, nullptr);
    connect(&updaterWindow, &UpdaterWindow::configureAutomaticUpdatesRequested, &autoDate,
            &AutoDateWindow::openFromUpdater);
    updaterWindow.show();

    button(updaterWindow, "Label15")->click();

    QVERIFY(autoDate.isVisible());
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
