#include "core/attention_sink.h"
#include "platform/linux/nofollow_file_remover.h"
#include "platform/linux/posix_directory_walker.h"
#include "platform/shell.h"
#include "program_fixture.h"
#include "scan/checked_problem_list.h"
#include "scan/scan_procedure.h"
#include "scan/windows/report_view.h"
#include "scan/windows/scan_page.h"
#include "support/event_deadline.h"
#include "support/fake_process_table.h"
#include "support/fake_registry_hives.h"
#include "ui/program.h"
#include "ui/windows/antivirus_window.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSemaphore>
#include <QTimer>

#include <QTreeWidget>
#include <cmath>

using namespace brindle;
using namespace brindle::test;

namespace {

// The real walk, held at its start until the test lets it go, so that a scan
// is still running while the test looks at the window. The wait is bounded so
// that a failing test cannot hang the run.
class GatedWalker final : public DirectoryWalker {
public:
    void walk(const QByteArray &startFolder, WalkVisitor &visitor,
              const WalkOptions &options) override
    {
        if (m_closed.loadAcquire()) {
            m_entered.release();
            m_gate.tryAcquire(1, brindle::test::deadlineMs());
        }
        m_real.walk(startFolder, visitor, options);
    }
    void close() { m_closed.storeRelease(1); }
    void open()
    {
        m_closed.storeRelease(0);
        m_gate.release(100);
    }
    bool waitUntilEntered() { return m_entered.tryAcquire(1, brindle::test::deadlineMs()); }

private:
    PosixDirectoryWalker m_real;
    QAtomicInt m_closed{0};
    QSemaphore m_entered;
    QSemaphore m_gate;
};

} // namespace

// The main window driven through its controls, as a user would.
class TestAntivirusWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void informationLinesAfterStartup();
    void pageSwitches_data();
    void pageSwitches();
    void timersAfterStartup();
    void scheduleWindowShowsTheDefaultLocation();
    void clearAndSaveScanStatusBox();
    void reportTicks_data();
    void reportTicks();
    void closeSequenceWritesFiles();
    void missingDatabaseIsToldOnce();
    void startScanReportsDetections();
    void tabsWhileAScanRuns();
    void updaterFromTheMenuAndTheSchedule();
    void helpWindowsOpenFromTheirLinks_data();
    void helpWindowsOpenFromTheirLinks();
    void firewallSwitchesAndGrowsTheWindow();

private:
    AntivirusWindow &window() { return *m_window; }
    void createWindow();
    void click(const QString &objectName);
    QString labelText(const QString &objectName);

    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<DefinitionDatabase> m_database;
    FakeDrives m_drives;
    ScriptedPrompts m_prompts;
    RecordingSoundOutput m_sound;
    FakeClock m_clock;
    NullShell m_shell;
    RecordingAttention m_attention;
    FakeProcessTable m_processes;
    GatedWalker m_walker;
    brindle::test::FakeRegistryHives m_registry;
    NoFollowFileRemover m_remover;
    std::unique_ptr<AntivirusWindow> m_window;
};

void TestAntivirusWindow::createWindow()
{
    // The scans' temp folder is one of the test's own, not the machine's /tmp.
    const QString tempFolder = m_folder->makeFolder(QStringLiteral("temp"));
    m_window = std::make_unique<AntivirusWindow>(ProgramServices{
        *m_settings, *m_database, m_drives, m_prompts, m_sound, m_clock, m_shell, m_attention,
        m_processes, m_walker, m_registry, m_remover, QStringLiteral("/"), tempFolder});
}

void TestAntivirusWindow::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    writeDefinitions(*m_folder, 250);
    writeRegistryCodes(*m_folder, {QStringLiteral("{1}"), QStringLiteral("{2}")});
    m_folder->write(QStringLiteral("realtime.txt"), "\"OFF\"\r\n");
    m_folder->write(QStringLiteral("audio.txt"), "\"ONTemp\"\r\n");
    m_folder->write(QStringLiteral("Autodatestatus.txt"), "\"ON\"\r\n");
    m_folder->write(QStringLiteral("Autodatetime.txt"), "\"1200\"\r\n");
    m_folder->write(QStringLiteral("AutoScanType.txt"), "\"hour\"\r\n");
    m_folder->write(QStringLiteral("AutoScanTime.txt"), "\"1200\"\r\n");
    m_settings = std::make_unique<SettingsStore>(m_folder->path());
    m_database =
        std::make_unique<DefinitionDatabase>(m_folder->path(), QStringLiteral("pelltower9"));
    m_prompts.shown.clear();
    createWindow();
    m_window->load();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), brindle::test::deadlineMs()));
}

void TestAntivirusWindow::cleanup()
{
    m_window.reset();
}

// The secondary windows are children of the main window and reuse control
// names, so only controls shown in the main window itself count.
template <typename Control> Control *onMainWindow(QWidget *mainWindow, const QString &objectName)
{
    for (Control *control : mainWindow->findChildren<Control *>(objectName)) {
        if (control->window() == mainWindow)
            return control;
    }
    return nullptr;
}

void TestAntivirusWindow::click(const QString &objectName)
{
    auto *button = onMainWindow<QAbstractButton>(m_window.get(), objectName);
    QVERIFY2(button, qPrintable(objectName));
    QVERIFY2(button->isVisible(), qPrintable(objectName + QStringLiteral(" is hidden")));
    QCOMPARE(button->accessibleName().isEmpty(), false);
    button->click();
}

QString TestAntivirusWindow::labelText(const QString &objectName)
{
    if (auto *label = onMainWindow<QLabel>(m_window.get(), objectName))
        return label->text();
    if (auto *button = onMainWindow<QAbstractButton>(m_window.get(), objectName))
        return button->text();
    return QStringLiteral("<no control %1>").arg(objectName);
}

void TestAntivirusWindow::informationLinesAfterStartup()
{
    QCOMPARE(window().windowTitle(),
             QStringLiteral("Brindle Antivirus and Spyware Scanner | Main"));
    QCOMPARE(window().currentPage(), AntivirusWindow::Page::Main);
    QCOMPARE(labelText(QStringLiteral("Label102")),
             QStringLiteral("Protecting you against: 9252 Viruses / Spyware Problems."));
    QCOMPARE(labelText(QStringLiteral("Label12")),
             QStringLiteral("Number of definitions in the database: 10250"));
    QCOMPARE(labelText(QStringLiteral("Label99")), QStringLiteral("Never."));
    QCOMPARE(labelText(QStringLiteral("Label3")),
             QStringLiteral("Auto Scan Every Hour: Click here to change scan auto scan settings."));
    QCOMPARE(labelText(QStringLiteral("Label95")), QStringLiteral("OFF"));
    QCOMPARE(labelText(QStringLiteral("Label40")), QStringLiteral("Firewall status: OFF"));
    QCOMPARE(labelText(QStringLiteral("Label41")),
             QStringLiteral("Firewall  is currently deactivated, click here to activate it."));
    QVERIFY(!onMainWindow<QWidget>(m_window.get(), QStringLiteral("Label80"))->isVisible());
    QCOMPARE(labelText(QStringLiteral("Label76")), QStringLiteral("0 (Spyware) "));
    QCOMPARE(labelText(QStringLiteral("Label78")), QStringLiteral("0 (Microsoft) "));
    QVERIFY(m_prompts.shown.isEmpty());
}

void TestAntivirusWindow::pageSwitches_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("bannerShown");
    const QString main = QStringLiteral("Brindle Antivirus and Spyware Scanner | Main");
    const QString firewall = QStringLiteral("Brindle Antivirus and Spyware Scanner | Firewall");
    const QString scan = QStringLiteral("Brindle Antivirus and Spyware Scanner | Antivirus");
    using P = AntivirusWindow::Page;
    QTest::newRow("menu Main / Home")
        << QStringList{QStringLiteral("Image19")} << int(P::Main) << main << true;
    QTest::newRow("tab Main / Home")
        << QStringList{QStringLiteral("Image10"), QStringLiteral("Image7")} << int(P::Main) << main
        << true;
    QTest::newRow("Firewall page")
        << QStringList{QStringLiteral("IPBlo")} << int(P::Firewall) << firewall << false;
    QTest::newRow("back home keeps the Firewall caption")
        << QStringList{QStringLiteral("IPBlo"), QStringLiteral("Image19")} << int(P::Main)
        << firewall << true;
    QTest::newRow("Scan Setup after Firewall")
        << QStringList{QStringLiteral("IPBlo"), QStringLiteral("Image10")} << int(P::ScanSetup)
        << firewall << true;
    QTest::newRow("activation link")
        << QStringList{QStringLiteral("Label41")} << int(P::Firewall) << firewall << false;
    QTest::newRow("Start Scan sets the scan caption")
        << QStringList{QStringLiteral("Image3")} << int(P::Scan) << scan << false;
}

void TestAntivirusWindow::pageSwitches()
{
    QFETCH(QStringList, clicks);
    for (const QString &name : clicks)
        click(name);
    QTEST(int(window().currentPage()), "page");
    QTEST(window().windowTitle(), "caption");
    QTEST(window().findChild<QWidget *>(QStringLiteral("Image2"))->isVisible(), "bannerShown");

    const QStringList pages{QStringLiteral("MainPage"), QStringLiteral("ScanSetupPage"),
                            QStringLiteral("ScanPage"), QStringLiteral("FirewallPage")};
    QFETCH(int, page);
    for (int i = 0; i < pages.size(); ++i)
        QCOMPARE(window().findChild<QWidget *>(pages[i])->isVisible(), i == page);
    const bool scanPage = page == int(AntivirusWindow::Page::Scan);
    for (const char16_t *barButton : {u"Image1", u"Image12", u"Image9"})
        QCOMPARE(onMainWindow<QWidget>(m_window.get(), QString::fromUtf16(barButton))->isVisible(),
                 scanPage);
}

void TestAntivirusWindow::timersAfterStartup()
{
    auto timer = [this](const char16_t *name) {
        return window().findChild<QTimer *>(QString::fromUtf16(name));
    };
    QVERIFY(!timer(u"realtimetimer")->isActive());
    QVERIFY(timer(u"TimerScheduleScan")->isActive());
    QVERIFY(timer(u"TimerAutoDate")->isActive());
    QVERIFY(timer(u"Timer4")->isActive());
    QVERIFY(!timer(u"Timer3")->isActive());
    QCOMPARE(timer(u"Timer3")->interval(), 10000);
    for (const char16_t *name :
         {u"realtimetimer", u"TimerScheduleScan", u"TimerAutoDate", u"Timer4"})
        QCOMPARE(timer(name)->interval(), 1000);

    window().program().tickScheduleScan();
    QCOMPARE(window().program().state().scanSchedule.countdown(), QStringLiteral("1199"));
}

void TestAntivirusWindow::scheduleWindowShowsTheDefaultLocation()
{
    m_window.reset();
    m_folder->write(QStringLiteral("Scanlocation.txt"), "\"/srv/shared\"\r\n");
    createWindow();
    m_window->load();
    QWidget *schedule = window().windows().loaded(QStringLiteral("ScheduleScan"));
    QVERIFY(schedule);
    QCOMPARE(schedule->findChild<QLabel *>(QStringLiteral("Label11"))->text(),
             QStringLiteral("/srv/shared"));
}

void TestAntivirusWindow::clearAndSaveScanStatusBox()
{
    click(QStringLiteral("Image3"));
    click(QStringLiteral("Image9"));
    QCOMPARE(window().program().scanStatusBox().text(), QStringLiteral("++----STATUS BOX----++"));

    const QString logFolder = m_folder->makeFolder(QStringLiteral("logs"));
    m_prompts.folderAnswers.enqueue(logFolder);
    click(QStringLiteral("Image12"));
    const QString expected = logFolder + QStringLiteral("/2008-08-12log.txt");
    QFile saved(expected);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("++----STATUS BOX----++\r\n"));
    QCOMPARE(window().program().scanStatusBox().text(),
             QStringLiteral("++----STATUS BOX----++\r\nStatus log saved to") + expected);
}

void TestAntivirusWindow::reportTicks_data()
{
    QTest::addColumn<QList<int>>("toggles"); // row indexes whose box is flipped, in order
    QTest::addColumn<QStringList>("checked");
    QTest::newRow("tick, untick, tick again")
        << QList<int>{0, 0, 0} << QStringList{QStringLiteral("a.exe")};
    QTest::newRow("two rows of one name")
        << QList<int>{0, 2} << QStringList{QStringLiteral("a.exe"), QStringLiteral("a.exe")};
    QTest::newRow("order ticked") << QList<int>{1, 0}
                                  << QStringList{QStringLiteral("b.exe"), QStringLiteral("a.exe")};
}

void TestAntivirusWindow::reportTicks()
{
    QFETCH(QList<int>, toggles);
    ReportView &report = window().scanPage().report();
    report.appendRow({QStringLiteral("a.exe"), QStringLiteral("A"), QStringLiteral("Worm"),
                      QStringLiteral("High"), QStringLiteral("d")});
    report.appendRow({QStringLiteral("b.exe"), QStringLiteral("B"), QStringLiteral("Worm"),
                      QStringLiteral("Low"), QStringLiteral("d")});
    report.appendRow({QStringLiteral("a.exe"), QStringLiteral("A"), QStringLiteral("Worm"),
                      QStringLiteral("High"), QStringLiteral("d")});
    QCOMPARE(report.columnCount(), 6);
    QCOMPARE(report.headerItem()->text(5), QStringLiteral("Action Taken"));
    for (int row : toggles) {
        QTreeWidgetItem *item = report.topLevelItem(row);
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    QTEST(window().program().checkedProblems().names(), "checked");
}

void TestAntivirusWindow::closeSequenceWritesFiles()
{
    window().program().tickAutoUpdate(); // 1200 -> 1199
    QWidget notice; // a window opened on demand, such as a notice, must not outlive the program
    notice.show();
    QVERIFY(window().close());
    QVERIFY(!notice.isVisible());
    QCOMPARE(m_folder->read(QStringLiteral("audio.txt")), QByteArray("\"OFFPerm\"\r\n"));
    QCOMPARE(m_folder->read(QStringLiteral("Autodatetime.txt")), QByteArray("\"1199\"\r\n"));
    QCOMPARE(m_folder->read(QStringLiteral("Autodatestatus.txt")), QByteArray("\"ON\"\r\n"));
    QCOMPARE(m_folder->read(QStringLiteral("AutoScanStatus.txt")), QByteArray("\"ON\"\r\n"));
    QCOMPARE(m_folder->read(QStringLiteral("AutoScanTime.txt")), QByteArray("\"1200\"\r\n"));
    QCOMPARE(m_folder->read(QStringLiteral("AutoScanType.txt")), QByteArray("\"hour\"\r\n"));
}

void TestAntivirusWindow::updaterFromTheMenuAndTheSchedule()
{
    click(QStringLiteral("Image22")); // "Get Updates"
    auto *updater = window().findChild<QWidget *>(QStringLiteral("Updater"));
    QVERIFY(updater && updater->isVisible());
    QCOMPARE(m_sound.played.constLast(), QStringLiteral("acessupdate.WAV"));
    QCOMPARE(updater->findChild<QLabel *>(QStringLiteral("Label7"))->text(),
             QStringLiteral(" 10250"));
    updater->findChild<QAbstractButton *>(QStringLiteral("Label15"))->click();
    auto *autoDate = window().findChild<QWidget *>(QStringLiteral("AutoDate"));
    QVERIFY(autoDate && autoDate->isVisible());
    QCOMPARE(autoDate->findChild<QLabel *>(QStringLiteral("Label7"))->text(),
             QStringLiteral("1200"));
    updater->close();
    QVERIFY(!updater->isVisible());

    // The countdown reaching zero opens the updater and starts the update.
    for (int tick = 0; tick < 1200; ++tick)
        window().program().tickAutoUpdate();
    QVERIFY(updater->isVisible());
    const QString log =
        updater->findChild<QPlainTextEdit *>(QStringLiteral("Text2"))->toPlainText();
    QVERIFY2(
        log.startsWith(QStringLiteral("Connecting to Update Service.\nNo update server is set")),
        qPrintable(log));
}

void TestAntivirusWindow::missingDatabaseIsToldOnce()
{
    m_window.reset();
    QFile::remove(m_folder->filePath(QStringLiteral("RegBase.mdb")));
    m_prompts.shown.clear();
    createWindow();
    m_window->load();
    m_window->show();
    BRINDLE_TRY_COMPARE(m_prompts.shown.size(), 1);
    QCOMPARE(m_prompts.shown.first().icon, Prompts::Icon::Warning);
    QVERIFY(m_prompts.shown.first().text.contains(QStringLiteral("RegBase.mdb")));
    QCOMPARE(labelText(QStringLiteral("Label102")),
             QStringLiteral("Protecting you against: 9250 Viruses / Spyware Problems."));
}

void TestAntivirusWindow::startScanReportsDetections()
{
    m_window.reset();
    // A tree with a known name twice (two folders, two spellings) and a clean file.
    m_folder->write(QStringLiteral("tree/a/bad7.exe"), "x");
    m_folder->write(QStringLiteral("tree/b/BAD7.EXE"), "x");
    m_folder->write(QStringLiteral("tree/b/clean.txt"), "x");
    m_folder->write(QStringLiteral("scanlist.txt"),
                    m_folder->filePath(QStringLiteral("tree")).toUtf8() + "\r\n");
    createWindow();
    m_window->load();
    m_window->show();

    click(QStringLiteral("Image3"));
    QCOMPARE(window().windowTitle(),
             QStringLiteral("Brindle Antivirus and Spyware Scanner | Antivirus"));
    QCOMPARE(window().currentPage(), AntivirusWindow::Page::Scan);
    BRINDLE_TRY_VERIFY(!window().program().scanProcedure().isRunning());

    ReportView &report = window().scanPage().report();
    QCOMPARE(report.topLevelItemCount(), 1);
    // One row, spelled as the walk met it first (the file system's listing order decides).
    QCOMPARE(report.topLevelItem(0)->text(0).toLower(), QStringLiteral("bad7.exe"));
    QCOMPARE(report.topLevelItem(0)->text(1), QStringLiteral("Bad 7"));
    QCOMPARE(labelText(QStringLiteral("labListCount")),
             QStringLiteral("Number of Detected Files Found: 1"));
    QVERIFY(window().program().scanStatusBox().text().endsWith(QStringLiteral(
        "Scanning Complete, Results are below\r\nNumber of Detected Files Found: 1")));
    QVERIFY(m_sound.played.contains(QStringLiteral("Attnetion.WAV")));
    QVERIFY(onMainWindow<QWidget>(m_window.get(), QStringLiteral("Image3"))->isVisible());
    QCOMPARE(m_folder->read(QStringLiteral("timestamp.txt")).size(), 10); // "hh:mm:ss" CR LF
}

void TestAntivirusWindow::tabsWhileAScanRuns()
{
    auto visible = [this](const char16_t *name) {
        return onMainWindow<QWidget>(m_window.get(), QString::fromUtf16(name))->isVisible();
    };
    m_window.reset();
    m_folder->write(QStringLiteral("tree/bad1.exe"), "x");
    m_folder->write(QStringLiteral("scanlist.txt"),
                    m_folder->filePath(QStringLiteral("tree")).toUtf8() + "\r\n");
    createWindow();
    m_window->load();
    m_window->show();
    m_walker.close();

    click(QStringLiteral("Image3"));
    QVERIFY(m_walker.waitUntilEntered());
    QCOMPARE(window().program().scanProcedure().scanRunning(), QStringLiteral("ON"));
    QVERIFY(!visible(u"Image3"));
    QVERIFY2(!window().program().scanProcedure().startManualScan({m_folder->path()}),
             "a second scan must not start");

    // The Main and Scan Setup pages offer "Scan Stats" in place of "Start Scan".
    for (const char16_t *page : {u"Image7", u"Image10"}) {
        click(QString::fromUtf16(page));
        QVERIFY(visible(u"Image11"));
        QVERIFY(!visible(u"Image3"));
    }
    click(QStringLiteral("Image11"));
    QCOMPARE(window().currentPage(), AntivirusWindow::Page::Scan);
    click(QStringLiteral("Image1")); // Stop Scan
    QVERIFY(visible(u"Image3"));
    QVERIFY(!visible(u"Image11"));
    QVERIFY(window().program().scanStatusBox().text().contains(
        QStringLiteral("\r\nScanning Sequence Interupted.")));

    m_walker.open();
    BRINDLE_TRY_VERIFY(!window().program().scanProcedure().isRunning());
    // Stopped before the walk began: nothing from the tree, and the results still given.
    QCOMPARE(window().scanPage().report().topLevelItemCount(), 0);
    QCOMPARE(window().program().scanProcedure().scanRunning(), QStringLiteral("OFF"));
    QVERIFY(window().program().scanStatusBox().text().endsWith(
        QStringLiteral("Number of Detected Files Found: 0")));
}

void TestAntivirusWindow::helpWindowsOpenFromTheirLinks_data()
{
    QTest::addColumn<QString>("link"); // on Help2, or the Main page's licence link
    QTest::addColumn<QString>("opens");
    QTest::newRow("licence from the Main page")
        << QStringLiteral("Label104") << QStringLiteral("EULA");
    QTest::newRow("licence") << QStringLiteral("linkLicence") << QStringLiteral("EULA");
    QTest::newRow("sounds") << QStringLiteral("linkSounds") << QStringLiteral("sound");
    QTest::newRow("about") << QStringLiteral("linkAbout") << QStringLiteral("About");
    QTest::newRow("help section") << QStringLiteral("linkHelpSection") << QStringLiteral("newhelp");
}

void TestAntivirusWindow::helpWindowsOpenFromTheirLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, opens);
    const auto shownWindow = [this](const QString &name) {
        auto *shown = m_window->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
        return shown && shown->isVisible() ? shown : nullptr;
    };
    m_sound.played.clear();
    if (link == QStringLiteral("Label104")) {
        click(link);
    } else {
        click(QStringLiteral("mnuHelp"));
        QWidget *help = shownWindow(QStringLiteral("Help2"));
        QVERIFY(help);
        QVERIFY(!shownWindow(QStringLiteral("sound"))); // the menu first, not the sound options
        help->findChild<QAbstractButton *>(link)->click();
        QVERIFY(help->isVisible());
    }
    QVERIFY2(shownWindow(opens), qPrintable(opens));
    // Only About sounds when it opens.
    QCOMPARE(m_sound.played.contains(QStringLiteral("sysmessage.WAV")),
             opens == QStringLiteral("About"));
}

void TestAntivirusWindow::firewallSwitchesAndGrowsTheWindow()
{
    auto *poll = m_window->program().findChild<QTimer *>(QStringLiteral("Timer3"));
    QVERIFY(poll);
    const auto twips = [this](int value) {
        return int(std::lround(value * m_window->logicalDpiY() / 1440.0));
    };
    QCOMPARE(labelText(QStringLiteral("Label61")),
             QStringLiteral("Current IP Addresses Connected To Your PC:"));
    QCOMPARE(labelText(QStringLiteral("Label66")), QStringLiteral("Firewall is turned ON"));

    click(QStringLiteral("IPBlo"));
    QVERIFY(poll->isActive());
    QCOMPARE(labelText(QStringLiteral("Label40")), QStringLiteral("Firewall status: ON"));
    QCOMPARE(labelText(QStringLiteral("Label66")), QStringLiteral("Firewall is Turned ON"));
    QVERIFY(m_window->program().firewallStatusBox().text().contains(
        QStringLiteral("\r\nFirewall is turned ON")));

    const int normalHeight = m_window->height();
    QCOMPARE(normalHeight, twips(8165));
    click(QStringLiteral("Image20"));
    QCOMPARE(m_window->height(), twips(9960));
    click(QStringLiteral("Command4")); // a list loaded from the panel
    QCOMPARE(labelText(QStringLiteral("Label47")), QStringLiteral("Unloaded")); // no such file here
    click(QStringLiteral("Command2"));
    QCOMPARE(m_window->height(), normalHeight);

    click(QStringLiteral("Image21"));
    QVERIFY(!poll->isActive());
    QCOMPARE(labelText(QStringLiteral("Label40")), QStringLiteral("Firewall status: OFF"));
    QCOMPARE(labelText(QStringLiteral("Label66")), QStringLiteral("Firewall is Turned OFF"));
    click(QStringLiteral("Image19"));
    click(QStringLiteral("Label41")); // the Main page's link turns it on again
    QVERIFY(poll->isActive());
}

QTEST_MAIN(TestAntivirusWindow)
#include "tst_antivirus_window.moc"
