/*
 * Tests a whole main window by clicking controls found by object name, then comparing labels,
 * pages, timers and the files in the program folder. Most tests use the window that init() starts.
 * Those that need other stored data drop that window, change a file in the folder, and create and
 * load a new one, because the data has to be there before load(). Countdown ticks are called
 * directly, so no test waits out a real countdown. Prompts, sounds and notifications go to
 * recorders, which a test clears before counting and fills with answers before the click that
 * asks.
 */
#include "main_window_rig.h"

#include "core/sound_options.h"
#include "registry/registry_scanner.h"
#include "results/scan_locations.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

using namespace brindle;
using namespace brindle::test;

// The main window driven through its controls, as a user would: its pages,
// timers, exit and the windows it opens. Its scans: tst_main_window_scans.
class TestMainWindow : public QObject, private MainWindowRig {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and before each of its data rows, so a caption
    // or page left by one row can't reach the next. The caption rows rely on that, since going
    // home doesn't reset the caption.
    void init() { startWindow(); }
    void cleanup() { stopWindow(); }
    void informationLinesAfterStartup();
    void documentedTexts_data();
    void documentedTexts();
    void pageSwitches_data();
    void pageSwitches();
    void timersAfterStartup();
    void scheduleWindowShowsTheDefaultLocation();
    void lastScanTimeIsShownAsStored_data();
    void lastScanTimeIsShownAsStored();
    void closeSequenceWritesFiles();
    void missingDatabaseIsToldOnce();
    void updaterFromTheMenuAndTheSchedule();
    void helpWindowsOpenFromTheirLinks_data();
    void helpWindowsOpenFromTheirLinks();
    void soundOptionChosenIsStoredAndInForce();
    void registryScanStartsFromItsWindow();
    void scanSetupPageEditsTheScanList();
    void firewallSwitchesAndGrowsTheWindow();
    void noticeActionBringsTheScanPage();
    void guardStateShownBesideTheAgent_data();
    void guardStateShownBesideTheAgent();
};

// Checks the window as it stands before any click. The label comparisons are exact, double blanks
// and trailing blanks included.
void TestMainWindow::informationLinesAfterStartup()
{
    QCOMPARE(window().windowTitle(),
             QStringLiteral("Brindle Antivirus and Spyware Scanner | Main"));
    QCOMPARE(window().currentPage(), MainWindow::Page::Main);
    // 252 is the 250 definitions of the next line plus 2 that depend on RegBase.mdb;
    // missingDatabaseIsToldOnce() expects 250 here once that file is gone.
    QCOMPARE(labelText(QStringLiteral("Label102")),
             QStringLiteral("Protecting you against: 252 Viruses / Spyware Problems."));
    QCOMPARE(labelText(QStringLiteral("Label12")),
             QStringLiteral("Number of definitions in the database: 250"));
    QCOMPARE(labelText(QStringLiteral("Label99")), QStringLiteral("Never."));
    QCOMPARE(labelText(QStringLiteral("Label3")),
             QStringLiteral("Auto Scan Every Hour: Click here to change scan auto scan settings."));
    QCOMPARE(labelText(QStringLiteral("Label95")), QStringLiteral("OFF"));
    QCOMPARE(labelText(QStringLiteral("Label40")), QStringLiteral("Firewall status: OFF"));
    QCOMPARE(labelText(QStringLiteral("Label41")),
             QStringLiteral("Firewall  is currently deactivated, click here to activate it."));
    QVERIFY(!onMainWindow<QWidget>(m_window.get(), QStringLiteral("Label80"))->isVisible());
    // No on-access guard is installed: no line of it, nothing in the tray's summary.
    QVERIFY(!onMainWindow<QWidget>(m_window.get(), QStringLiteral("MainGuardStatus"))->isVisible());
    // No value is a third state beside on and off: a guard that is installed but stopped gives
    // false, as guardStateShownBesideTheAgent() expects.
    QCOMPARE(m_program->protectionSummary().onAccessGuardOn, std::nullopt);
    QCOMPARE(labelText(QStringLiteral("Label76")), QStringLiteral("0 (Spyware) "));
    QCOMPARE(labelText(QStringLiteral("Label78")), QStringLiteral("0 (Microsoft) "));
    // No feed list in the program folder: no feed count beside the three.
    QCOMPARE(labelText(QStringLiteral("FeedListCount")), QString());
    // A start with its files in place must not prompt the user at all.
    QVERIFY(m_prompts.shown.isEmpty());
}

// Each row names a control, one of its properties and the exact text expected there. The property
// name is a byte array because QObject::property() takes a C string.
void TestMainWindow::documentedTexts_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("text");
    QTest::newRow("help above the delete link")
        << QStringLiteral("Label20") << QByteArray("text")
        << QStringLiteral("To delete a problem, check the box beside a problem and click the red "
                          "button to the right.  You can select as many as you want. So if you "
                          "want to get rid of all of them at once, check their boxes, then press "
                          "the ed Delete Checked Problem button.");
    QTest::newRow("tool tip of the Firewall menu button")
        << QStringLiteral("IPBlo") << QByteArray("toolTip")
        << QStringLiteral("This program checks every few  seconds for blacklisted IP addresses "
                          "that may be trying to connect or connected to your computer and "
                          "disconnects them.");
}

// Reading through the property system lets one body check labels and tool tips without casting to
// each widget class. A misspelt property gives an invalid variant, thus an empty string, and the
// row fails.
void TestMainWindow::documentedTexts()
{
    QFETCH(QString, control);
    QFETCH(QByteArray, property);
    auto *widget = onMainWindow<QWidget>(m_window.get(), control);
    QVERIFY2(widget, qPrintable(control));
    QTEST(widget->property(property.constData()).toString(), "text");
}

// Each row is a list of clicks and the state they must lead to. The rows fix two rules: only
// opening the Firewall page or starting a scan changes the caption here, and the banner is hidden
// on just those two pages.
void TestMainWindow::pageSwitches_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("bannerShown");
    const QString main = QStringLiteral("Brindle Antivirus and Spyware Scanner | Main");
    const QString firewall = QStringLiteral("Brindle Antivirus and Spyware Scanner | Firewall");
    const QString scan = QStringLiteral("Brindle Antivirus and Spyware Scanner | Antivirus");
    using P = MainWindow::Page;
    QTest::newRow("menu Main / Home")
        << QStringList{QStringLiteral("Image19")} << int(P::Main) << main << true;
    // Image10 leaves for Scan Setup first, so that Image7 has a page to come back from; without it
    // the row would pass even if the tab did nothing.
    QTest::newRow("tab Main / Home")
        << QStringList{QStringLiteral("Image10"), QStringLiteral("Image7")} << int(P::Main) << main
        << true;
    QTest::newRow("Firewall page")
        << QStringList{QStringLiteral("IPBlo")} << int(P::Firewall) << firewall << false;
    // The page changes and the caption doesn't: IPBlo sets the Firewall caption and Image19 only
    // shows the Main page again.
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

// Replays the row's clicks in order, then checks the page number, the caption and the banner, and
// last that the widgets on show agree with the page number.
void TestMainWindow::pageSwitches()
{
    QFETCH(QStringList, clicks);
    for (const QString &name : clicks)
        click(name);
    QTEST(int(window().currentPage()), "page");
    QTEST(window().windowTitle(), "caption");
    QTEST(window().findChild<QWidget *>(QStringLiteral("Image2"))->isVisible(), "bannerShown");

    // The order must follow the values of MainWindow::Page, because the loop below compares the
    // index with the page number. For "activation link" the page is Firewall, so FirewallPage
    // alone may be visible and the other three must be hidden.
    const QStringList pages{QStringLiteral("MainPage"), QStringLiteral("ScanSetupPage"),
                            QStringLiteral("ScanPage"), QStringLiteral("FirewallPage")};
    QFETCH(int, page);
    for (int i = 0; i < pages.size(); ++i)
        QCOMPARE(window().findChild<QWidget *>(pages[i])->isVisible(), i == page);
    // The three bar buttons belong to the Scan page: they must be visible there and hidden on the
    // other pages.
    const bool scanPage = page == int(MainWindow::Page::Scan);
    for (const char16_t *barButton : {u"Image1", u"Image12", u"Image9"})
        QCOMPARE(onMainWindow<QWidget>(m_window.get(), QString::fromUtf16(barButton))->isVisible(),
                 scanPage);
}

// The timers are looked up by name below the program object, not the window. The pointer isn't
// checked, so renaming a timer crashes this test instead of failing a comparison.
void TestMainWindow::timersAfterStartup()
{
    auto timer = [this](const char16_t *name) {
        return window().program().findChild<QTimer *>(QString::fromUtf16(name));
    };
    QVERIFY(!timer(u"realtimetimer")->isActive());
    QVERIFY(timer(u"TimerScheduleScan")->isActive());
    QVERIFY(timer(u"TimerAutoDate")->isActive());
    QVERIFY(timer(u"Timer4")->isActive());
    QVERIFY(!timer(u"Timer3")->isActive());
    // The interval is set although the timer is stopped; turning the firewall on starts it, as
    // firewallSwitchesAndGrowsTheWindow() shows.
    QCOMPARE(timer(u"Timer3")->interval(), 10000);
    for (const char16_t *name :
         {u"realtimetimer", u"TimerScheduleScan", u"TimerAutoDate", u"Timer4"})
        QCOMPARE(timer(name)->interval(), 1000);

    // One tick takes the scan countdown from 1200 to 1199. The test body runs no event loop, so
    // the real one-second timer can't fire in between and take off another.
    window().program().tickScheduleScan();
    QCOMPARE(window().program().scanSchedule().countdown(), QStringLiteral("1199"));
}

// The stored path has quotes and a line end, and the label must show it without either. The
// schedule window is never opened here: load() alone must have made it and filled its label.
void TestMainWindow::scheduleWindowShowsTheDefaultLocation()
{
    m_window.reset();
    m_folder->write(QStringLiteral("Scanlocation.txt"), "\"/srv/shared\"\r\n");
    createWindow();
    m_window->load();
    QWidget *schedule = window().windows().loaded(WindowId::ScheduleScan);
    QVERIFY(schedule);
    QCOMPARE(schedule->findChild<QLabel *>(QStringLiteral("Label11"))->text(),
             QStringLiteral("/srv/shared"));
}

// Only the line end may be dropped from the stored text; it isn't parsed as a time, so blanks and
// added words come through. An empty file reads like no scan yet, with the same "Never." as after
// startup.
void TestMainWindow::lastScanTimeIsShownAsStored_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("as the scan writes it") << QByteArray("09:41:07\r\n") << "09:41:07";
    QTest::newRow("blanks and text are kept")
        << QByteArray(" 09:41:07  (by hand)\r\n") << " 09:41:07  (by hand)";
    QTest::newRow("no line end") << QByteArray("09:41:07") << "09:41:07";
    QTest::newRow("an empty file") << QByteArray() << "Never.";
}

void TestMainWindow::lastScanTimeIsShownAsStored()
{
    QFETCH(QByteArray, stored);
    // The old window goes before the file is written, and the new one is loaded after it, so the
    // label can only come from this row's bytes.
    m_window.reset();
    m_folder->write(QStringLiteral("timestamp.txt"), stored);
    createWindow();
    m_window->load();
    QTEST(labelText(QStringLiteral("Label99")), "shown");
}

// Closing the main window has to write the settings files and close other windows. Each value is
// stored in quotes with a CR LF line end, so the comparisons cover the format as well as the
// value.
void TestMainWindow::closeSequenceWritesFiles()
{
    window().program().tickAutoUpdate(); // 1200 -> 1199
    QWidget notice; // a window opened on demand, such as a notice, must not outlive the program
    notice.show();
    // close() returns true only if the window accepted the close.
    QVERIFY(window().close());
    QVERIFY(!notice.isVisible());
    QCOMPARE(m_folder->read(QStringLiteral("audio.txt")), QByteArray("\"OFFPerm\"\r\n"));
    // The update and scan countdowns are separate: the single tick above leaves 1199 here, while
    // AutoScanTime.txt still gets 1200.
    QCOMPARE(m_folder->read(QStringLiteral("Autodatetime.txt")), QByteArray("\"1199\"\r\n"));
    QCOMPARE(m_folder->read(QStringLiteral("Autodatestatus.txt")), QByteArray("\"ON\"\r\n"));
    QCOMPARE(m_folder->read(QStringLiteral("AutoScanStatus.txt")), QByteArray("\"ON\"\r\n"));
    QCOMPARE(m_folder->read(QStringLiteral("AutoScanTime.txt")), QByteArray("\"1200\"\r\n"));
    QCOMPARE(m_folder->read(QStringLiteral("AutoScanType.txt")), QByteArray("\"hour\"\r\n"));
}

// Opens the updater in both ways, first by the menu and then by letting the update countdown run
// out.
void TestMainWindow::updaterFromTheMenuAndTheSchedule()
{
    click(QStringLiteral("Image22")); // "Get Updates"
    auto *updater = window().findChild<QWidget *>(QStringLiteral("Updater"));
    QVERIFY(updater && updater->isVisible());
    QCOMPARE(m_sound.played.constLast(), QStringLiteral("acessupdate.WAV"));
    // The real count of definitions.
    QCOMPARE(updater->findChild<QLabel *>(QStringLiteral("Label7"))->text(),
             QStringLiteral(" 250"));
    // This button opens the AutoDate window, which must show the full countdown, as no tick has
    // been called yet.
    updater->findChild<QAbstractButton *>(QStringLiteral("Label15"))->click();
    auto *autoDate = window().findChild<QWidget *>(QStringLiteral("AutoDate"));
    QVERIFY(autoDate && autoDate->isVisible());
    QCOMPARE(autoDate->findChild<QLabel *>(QStringLiteral("Label7"))->text(),
             QStringLiteral("1200"));
    // Closing may only hide the window: the same pointer is used again below, and the check after
    // the countdown means something only if the updater was hidden before.
    updater->close();
    QVERIFY(!updater->isVisible());

    // The countdown reaching zero opens the updater and starts the update.
    for (int tick = 0; tick < 1200; ++tick)
        window().program().tickAutoUpdate();
    // The 1200 direct ticks bring the countdown from 1200 to 0. Nothing was clicked since the
    // close, so the countdown must have opened the window.
    QVERIFY(updater->isVisible());
    const QString log =
        updater->findChild<QPlainTextEdit *>(QStringLiteral("Text2"))->toPlainText();
    // The first line shows that the update was really started, and the second that it stopped for
    // want of a server, so the test needs no network. The log is printed if the start differs.
    QVERIFY2(
        log.startsWith(QStringLiteral("Connecting to Update Service.\nNo update server is set")),
        qPrintable(log));
}

// Starts once more without RegBase.mdb: the user gets one warning that names the file, and the
// program carries on with the definitions it still has.
void TestMainWindow::missingDatabaseIsToldOnce()
{
    m_window.reset();
    QFile::remove(m_folder->filePath(QStringLiteral("RegBase.mdb")));
    // Prompts from the window that init() started mustn't count towards the one expected below.
    m_prompts.shown.clear();
    createWindow();
    m_window->load();
    m_window->show();
    // The warning may come only once the event loop runs, so the count is polled and not read at
    // once.
    BRINDLE_TRY_COMPARE(m_prompts.shown.size(), 1);
    QCOMPARE(m_prompts.shown.first().icon, Prompts::Icon::Warning);
    QVERIFY(m_prompts.shown.first().text.contains(QStringLiteral("RegBase.mdb")));
    // The 2 problems that depend on the database are gone from the total: 252 becomes 250.
    QCOMPARE(labelText(QStringLiteral("Label102")),
             QStringLiteral("Protecting you against: 250 Viruses / Spyware Problems."));
}

void TestMainWindow::helpWindowsOpenFromTheirLinks_data()
{
    QTest::addColumn<QString>("link"); // on Help2, or the Main page's licence or settings link
    QTest::addColumn<QString>("opens");
    QTest::newRow("licence from the Main page")
        << QStringLiteral("Label104") << QStringLiteral("EULA");
    QTest::newRow("licence") << QStringLiteral("linkLicence") << QStringLiteral("EULA");
    QTest::newRow("sounds") << QStringLiteral("linkSounds") << QStringLiteral("sound");
    QTest::newRow("settings") << QStringLiteral("linkSettings") << QStringLiteral("Settings");
    QTest::newRow("settings from the Main page")
        << QStringLiteral("SettingsLink") << QStringLiteral("Settings");
    QTest::newRow("about") << QStringLiteral("linkAbout") << QStringLiteral("About");
    QTest::newRow("help section") << QStringLiteral("linkHelpSection") << QStringLiteral("newhelp");
}

// Follows each link to the window it must open. The two links on the Main page are clicked
// directly; the others are reached through the help menu window, which must stay open afterwards.
void TestMainWindow::helpWindowsOpenFromTheirLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, opens);
    // Gives the named window only if it is visible, else null. The search stops at direct children
    // of the main window, so a control of the same name deeper inside can't be taken for the
    // window.
    const auto shownWindow = [this](const QString &name) {
        auto *shown = m_window->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
        return shown && shown->isVisible() ? shown : nullptr;
    };
    m_sound.played.clear();
    if (link == QStringLiteral("Label104") || link == QStringLiteral("SettingsLink")) {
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

// Choosing an option must take effect at once in the program, in audio.txt and in the status
// label, with no save or close in between.
void TestMainWindow::soundOptionChosenIsStoredAndInForce()
{
    window().windows().open(WindowId::SoundOptions);
    auto *sound = m_window->findChild<QWidget *>(QStringLiteral("sound"));
    QVERIFY(sound && sound->isVisible());
    // Cues have to be on beforehand, or the silence checked at the end would prove nothing.
    QVERIFY(window().program().soundOptions().mode().cuesOn());
    sound->findChild<QAbstractButton *>(QStringLiteral("optionOffPermanently"))->click();
    QCOMPARE(window().program().soundOptions().mode().value(), SoundMode::offPermanently());
    QCOMPARE(m_folder->read(QStringLiteral("audio.txt")), QByteArray("\"OFFPerm\"\r\n"));
    QCOMPARE(sound->findChild<QLabel *>(QStringLiteral("soundStatus"))->text(),
             window().program().soundOptions().mode().statusText());
    // Clearing leaves the cue on the next line as the only sound that could be recorded.
    m_sound.played.clear();
    window().program().playGatedCue(QStringLiteral("schedule.WAV"));
    QVERIFY(m_sound.played.isEmpty());
}

// The scan list on the Scan Setup page: a click selects an entry, the link
// adds a folder (the chooser opens on the selected entry), a double-click
// removes one after a Yes, and the other link saves the list; the page shows
// the list and its selection as the program holds them.
void TestMainWindow::scanSetupPageEditsTheScanList()
{
    // The test makes three folders but stores only the first two in the list; the third is the one
    // added through the chooser.
    const QString one = m_folder->makeFolder(QStringLiteral("one"));
    const QString two = m_folder->makeFolder(QStringLiteral("two"));
    const QString three = m_folder->makeFolder(QStringLiteral("three"));
    m_window.reset();
    m_folder->write(QStringLiteral("scanlist.txt"), one.toUtf8() + "\r\n" + two.toUtf8() + "\r\n");
    createWindow();
    m_window->load();
    m_window->show();
    click(QStringLiteral("Image10"));
    QCOMPARE(window().currentPage(), MainWindow::Page::ScanSetup);
    const ScanLocations &locations = m_program->scanLocations();
    auto *list = onMainWindow<QListView>(m_window.get(), QStringLiteral("List8"));
    QVERIFY(list && list->isVisible());
    // The position is worked out afresh at each call, since rows move as entries come and go.
    // visualRect() gives viewport coordinates, which is why the clicks go to the viewport and not
    // to the list itself.
    const auto rowCentre = [list](int row) {
        return list->visualRect(list->model()->index(row, 0)).center();
    };

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(1));
    QCOMPARE(locations.selectedRow(), 1);
    // The answer must be queued before the click, because the chooser asks for it while the click
    // is being handled.
    m_prompts.folderAnswers.enqueue(three);
    click(QStringLiteral("Label85"));
    QCOMPARE(m_prompts.shown.last().initialFolder, two);
    QCOMPARE(locations.entries(), (QStringList{one, two, three}));
    QCOMPARE(list->model()->rowCount(), 3);

    m_prompts.yesNoAnswers.enqueue(true);
    // This click moves the selection to row 0, so the double-click removes the selected entry:
    // one, two, three becomes two, three.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(0));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCentre(0));
    QCOMPARE(locations.entries(), (QStringList{two, three}));
    QCOMPARE(locations.selectedRow(), -1); // the removed entry's selection goes with it
    QVERIFY(!list->currentIndex().isValid());

    click(QStringLiteral("Label86"));
    QCOMPARE(m_folder->read(QStringLiteral("scanlist.txt")),
             two.toUtf8() + "\r\n" + three.toUtf8() + "\r\n");
    // Saving also sets the selection: it was -1 after the removal and is now row 1, here the last
    // of the two entries. The view must follow the program.
    QCOMPARE(locations.selectedRow(), 1);
    QCOMPARE(list->currentIndex().row(), 1);
}

// The scanner is loaded while its window is open: isLoaded() is true after opening and false after
// closing.
void TestMainWindow::registryScanStartsFromItsWindow()
{
    window().windows().open(WindowId::RegistryScanner);
    auto *registry = m_window->findChild<QWidget *>(QStringLiteral("Reg"));
    QVERIFY(registry && registry->isVisible());
    const RegistryScanner &scanner = window().program().registryScanner();
    QVERIFY(scanner.isLoaded());
    // The spy has to exist before the click. wait() counts only a signal that arrives while it
    // waits, so the scan must finish from the event loop and not within the click.
    QSignalSpy finished(&scanner, &RegistryScanner::scanFinished);
    registry->findChild<QAbstractButton *>(QStringLiteral("startscanregbutton"))->click();
    QVERIFY(finished.wait(deadlineMs()));
    registry->close();
    QVERIFY(!scanner.isLoaded());
}

// Walks the Firewall page in one sequence, where each step builds on the last: on, panel opened,
// list loaded and unloaded, panel closed, off, on again from the Main page, status box cleared.
// Timer3 running is the sign that the firewall is on.
void TestMainWindow::firewallSwitchesAndGrowsTheWindow()
{
    auto *poll = m_window->program().findChild<QTimer *>(QStringLiteral("Timer3"));
    QVERIFY(poll);
    // The heights are given in twips, 1440 to the inch, and rounded to pixels at the window's own
    // resolution. At 96 dots per inch 8165 becomes 544 (from 544.33) and 9960 becomes 664.
    const auto twips = [this](int value) {
        return int(std::lround(value * m_window->logicalDpiY() / 1440.0));
    };
    QCOMPARE(labelText(QStringLiteral("Label61")),
             QStringLiteral("Current IP Addresses Connected To Your PC:"));
    // The startup text has a small "turned", and a switch writes "Turned". The comparison after
    // the click is therefore met only if the label was really rewritten.
    QCOMPARE(labelText(QStringLiteral("Label66")), QStringLiteral("Firewall is turned ON"));

    // Opening the page is enough to turn the firewall on; no second button is pressed.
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
    // With the file now in the folder the same button succeeds, so the file is looked for at each
    // click and an earlier miss isn't remembered.
    m_folder->write(QStringLiteral("CorporationBankBlacklist.txt"), "4.4.4.4\r\n");
    click(QStringLiteral("Command4"));
    QCOMPARE(labelText(QStringLiteral("Label47")), QStringLiteral("Loaded"));
    click(QStringLiteral("Command6")); // all three unloaded
    QCOMPARE(labelText(QStringLiteral("Label47")), QStringLiteral("Unloaded"));
    click(QStringLiteral("Command2"));
    QCOMPARE(m_window->height(), normalHeight);

    click(QStringLiteral("Image21"));
    QVERIFY(!poll->isActive());
    QCOMPARE(labelText(QStringLiteral("Label40")), QStringLiteral("Firewall status: OFF"));
    QCOMPARE(labelText(QStringLiteral("Label66")), QStringLiteral("Firewall is Turned OFF"));
    click(QStringLiteral("Image19"));
    click(QStringLiteral("Label41")); // the Main page's link turns it on again
    QVERIFY(poll->isActive());

    click(QStringLiteral("Image33")); // "Clear Status Box"
    // A cleared box isn't empty: it goes back to its heading, with the line break in front.
    QCOMPARE(m_window->program().firewallStatusBox().text(),
             QStringLiteral("\r\n+--STATUS BOX --+"));
}

// Choosing a notice's action must bring a minimized window back and show the Scan page in it.
void TestMainWindow::noticeActionBringsTheScanPage()
{
    window().showMinimized();
    // The window system may take a while to minimize the window, so the test waits for the state;
    // otherwise the later check could pass on a window that never was minimized.
    QVERIFY(waitUntil([&] { return window().isMinimized(); }));
    m_notifications.chooseAction();
    QCOMPARE(window().currentPage(), MainWindow::Page::Scan);
    QVERIFY(!window().isMinimized());
    QVERIFY(window().isVisible());
    // The page is shown as its tab shows it; the caption stays.
    QCOMPARE(window().windowTitle(),
             QStringLiteral("Brindle Antivirus and Spyware Scanner | Main"));
}

void TestMainWindow::guardStateShownBesideTheAgent_data()
{
    QTest::addColumn<int>("isActiveExit");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("guardOn");
    QTest::newRow("running") << 0 << QStringLiteral("Blocking before open: ON") << true;
    QTest::newRow("stopped") << 3 << QStringLiteral("Blocking before open: OFF") << false;
}

void TestMainWindow::guardStateShownBesideTheAgent()
{
    QFETCH(int, isActiveExit);
    QFETCH(QString, line);
    QFETCH(bool, guardOn);
    // Scripts stand in for systemctl (it answers as the service runs or
    // not), pkexec and the installed switch.
    QTemporaryDir tools;
    // Writes a shell script that does nothing but end with the given code. The lambda must return
    // void, because QVERIFY leaves through a plain return.
    const auto script = [&tools](const QString &name, int exitCode) {
        const QString path = tools.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexit " + QByteArray::number(exitCode) + "\n");
        // The file is closed before anything runs it: its text must be written out, and Linux
        // refuses to execute a file still open for writing.
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    };
    script(QStringLiteral("systemctl"), isActiveExit);
    script(QStringLiteral("pkexec"), 0);
    script(QStringLiteral("switch"), 0);
    // The window from init() was started without these commands, so it is stopped first and a new
    // one started once they are set.
    stopWindow();
    m_guardCommands = GuardService::Commands{
        tools.filePath(QStringLiteral("systemctl")), tools.filePath(QStringLiteral("pkexec")),
        tools.filePath(QStringLiteral("switch")), QStringLiteral("brindle-guard@ann.service")};
    startWindow();
    // The test object lives through all tests, so commands left here would give later windows a
    // guard as well.
    m_guardCommands.reset();

    // The state comes from running a command, so the label is polled until the answer has arrived.
    BRINDLE_TRY_COMPARE(labelText(QStringLiteral("MainGuardStatus")), line);
    QVERIFY(onMainWindow<QWidget>(m_window.get(), QStringLiteral("MainGuardStatus"))->isVisible());
    QCOMPARE(m_program->protectionSummary().onAccessGuardOn, std::optional<bool>(guardOn));
    // The line leads to the console, where the switch is.
    click(QStringLiteral("MainGuardStatus"));
    // The switch may not exist until the console has opened, hence the null check before
    // isVisible() at every poll.
    BRINDLE_TRY_VERIFY(window().findChild<QWidget *>(QStringLiteral("GuardSwitch")) &&
                       window().findChild<QWidget *>(QStringLiteral("GuardSwitch"))->isVisible());
}

// Widgets need a QApplication, which this macro creates. The include after it brings in the moc
// output for the Q_OBJECT class defined in this source file.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
