#include "main_window_rig.h"

#include "scan/report_model.h"
#include "scan/scan_engine.h"
#include "scan/windows/report_view.h"
#include "scan/windows/scan_page.h"
#include "support/event_deadline.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

// The main window's scans, driven through its controls: the scan page, the
// report and its ticks, the tabs while a scan runs, and the windows of the
// automatic scans.
class TestMainWindowScans : public QObject, private MainWindowRig {
    Q_OBJECT
private Q_SLOTS:
    void init() { startWindow(); }
    void cleanup() { stopWindow(); }
    void clearAndSaveScanStatusBox();
    void reportTicks_data();
    void reportTicks();
    void startScanReportsDetections();
    void tabsWhileAScanRuns();
    void startScanWhileAnotherJobRunsShowsWhy();
    void countdownScanShowsOnlyTheResultsFrame();
    void agentPassShowsItsLocation_data();
    void agentPassShowsItsLocation();
    void scheduleWindowIsMadeAfreshAfterItCloses();
    void exitActiveAgentStoresTheState();

private:
    QWidget *shownWindow(const QString &objectName) const;
    static void clickIn(QWidget *window, const QString &objectName);
    static QString textIn(QWidget *window, const QString &objectName);
};

// Gives null both for a missing and for a hidden window. Direct children alone are searched, so a
// control inside some window can't be taken for the window itself.
QWidget *TestMainWindowScans::shownWindow(const QString &objectName) const
{
    auto *shown = m_window->findChild<QWidget *>(objectName, Qt::FindDirectChildrenOnly);
    return shown && shown->isVisible() ? shown : nullptr;
}

// Looks inside the given window because object names repeat: Image3 is Start Scan on the main
// window but "Deactivate Auto Scan" on the schedule window. If the button is missing, QVERIFY2
// records the failure and leaves just this helper; the caller goes on with its next line.
void TestMainWindowScans::clickIn(QWidget *window, const QString &objectName)
{
    auto *button = window->findChild<QAbstractButton *>(objectName);
    QVERIFY2(button, qPrintable(objectName));
    button->click();
}

QString TestMainWindowScans::textIn(QWidget *window, const QString &objectName)
{
    auto *label = window->findChild<QLabel *>(objectName);
    // A missing label yields a text that names it, so the caller's comparison fails with a
    // readable message instead of a crash.
    return label ? label->text() : u"<no label %1>"_s.arg(objectName);
}

void TestMainWindowScans::clearAndSaveScanStatusBox()
{
    click(QStringLiteral("Image3"));
    click(QStringLiteral("Image9"));
    // Clearing leaves the heading line, not an empty text.
    QCOMPARE(window().program().scanStatusBox().text(), QStringLiteral("++----STATUS BOX----++"));

    const QString logFolder = m_folder->makeFolder(QStringLiteral("logs"));
    // The answer is queued before the click because the folder is asked for while the click is
    // handled.
    m_prompts.folderAnswers.enqueue(logFolder);
    click(QStringLiteral("Image12"));
    // The date in the name is a constant here, so the test relies on the program's clock being
    // held at that day.
    const QString expected = logFolder + QStringLiteral("/2008-08-12log.txt");
    QFile saved(expected);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The file holds the box as it was before saving, ended by CR LF. The "saved to" line is added
    // to the box afterwards and must not be in the file.
    QCOMPARE(saved.readAll(), QByteArray("++----STATUS BOX----++\r\n"));
    QCOMPARE(window().program().scanStatusBox().text(),
             QStringLiteral("++----STATUS BOX----++\r\nStatus log saved to") + expected);
}

void TestMainWindowScans::reportTicks_data()
{
    QTest::addColumn<QList<int>>("toggles"); // row indexes whose box is flipped, in order
    QTest::addColumn<QStringList>("checked");
    QTest::newRow("tick, untick, tick again")
        << QList<int>{0, 0, 0} << QStringList{QStringLiteral("bad1.exe")};
    QTest::newRow("two rows of one name")
        << QList<int>{0, 2} << QStringList{QStringLiteral("bad1.exe"), QStringLiteral("bad1.exe")};
    QTest::newRow("order ticked") << QList<int>{1, 0}
                                  << QStringList{QStringLiteral("bad2.exe"),
                                                 QStringLiteral("bad1.exe")};
}

void TestMainWindowScans::reportTicks()
{
    QFETCH(QList<int>, toggles);
    // The report's rows as scans make them: a manual scan of two locations,
    // one known name in each, then an Active Agent pass that finds the first
    // name again in a third folder.
    m_window.reset();
    m_folder->write(u"one/bad1.exe"_s, "x");
    m_folder->write(u"two/bad2.exe"_s, "x");
    m_folder->write(u"three/bad1.exe"_s, "x");
    m_folder->write(u"scanlist.txt"_s, m_folder->filePath(u"one"_s).toUtf8() + "\r\n" +
                                           m_folder->filePath(u"two"_s).toUtf8() + "\r\n");
    m_folder->write(u"Scanlocation.txt"_s,
                    "\"" + m_folder->filePath(u"three"_s).toUtf8() + "\"\r\n");
    createWindow();
    m_window->load();
    m_window->show();
    click(u"Image3"_s);
    BRINDLE_TRY_VERIFY(!m_program->scanEngine().isRunning());
    QSignalSpy passes(m_program.get(), &Program::agentPassFinished);
    m_program->tickActiveAgent();
    QVERIFY(passes.count() == 1 || passes.wait(brindle::test::deadlineMs()));
    const ReportModel &report = m_program->report();
    QCOMPARE(report.fileNames(), (QStringList{u"bad1.exe"_s, u"bad2.exe"_s, u"bad1.exe"_s}));

    ReportView &view = window().scanPage().report();
    QCOMPARE(view.model()->columnCount(), 6);
    QCOMPARE(view.model()->headerData(5, Qt::Horizontal).toString(),
             QStringLiteral("Action Taken"));
    // The user's tick goes through the view's model, as a click on the box does.
    for (int row : toggles) {
        const QModelIndex box = view.model()->index(row, 0);
        const bool ticked = box.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
        view.model()->setData(box, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    QTEST(report.checkedNames(), "checked");
}

void TestMainWindowScans::startScanReportsDetections()
{
    m_window.reset();
    // A tree with a known name twice (two folders, two spellings) and a clean file.
    m_folder->write(QStringLiteral("tree/a/bad7.exe"), "x");
    m_folder->write(QStringLiteral("tree/b/BAD7.EXE"), "x");
    m_folder->write(QStringLiteral("tree/b/clean.txt"), "x");
    // One folder to scan per line, ended by CR LF.
    m_folder->write(QStringLiteral("scanlist.txt"),
                    m_folder->filePath(QStringLiteral("tree")).toUtf8() + "\r\n");
    createWindow();
    m_window->load();
    m_window->show();

    click(QStringLiteral("Image3"));
    QCOMPARE(window().windowTitle(),
             QStringLiteral("Brindle Antivirus and Spyware Scanner | Antivirus"));
    QCOMPARE(window().currentPage(), MainWindow::Page::Scan);
    // The page and caption change during the click, but results exist only once the engine has
    // stopped.
    BRINDLE_TRY_VERIFY(!window().program().scanEngine().isRunning());

    const QAbstractItemModel &report = *window().scanPage().report().model();
    // bad7.exe and BAD7.EXE count as one name, so two hits give one row. The report's appendRow
    // accepts repeats, as reportTicks shows, so the merging isn't done there.
    QCOMPARE(report.rowCount(), 1);
    // One row, spelled as the walk met it first (the file system's listing order decides).
    QCOMPARE(report.index(0, 0).data().toString().toLower(), QStringLiteral("bad7.exe"));
    QCOMPARE(report.index(0, 1).data().toString(), QStringLiteral("Bad 7"));
    QCOMPARE(labelText(QStringLiteral("labListCount")),
             QStringLiteral("Number of Detected Files Found: 1"));
    // The box also holds the lines from earlier in the scan, so just its end is compared.
    QVERIFY(window().program().scanStatusBox().text().endsWith(QStringLiteral(
        "Scanning Complete, Results are below\r\nNumber of Detected Files Found: 1")));
    QVERIFY(m_sound.played.contains(QStringLiteral("Attnetion.WAV")));
    QVERIFY(onMainWindow<QWidget>(m_window.get(), QStringLiteral("Image3"))->isVisible());
    // Ten bytes leave no room for the quotes that the settings files have around their values.
    QCOMPARE(m_folder->read(QStringLiteral("timestamp.txt")).size(), 10); // "hh:mm:ss" CR LF
}

void TestMainWindowScans::tabsWhileAScanRuns()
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
    m_walker.holdNextWalk(WatchedWalker::HoldPoint::Start);

    click(QStringLiteral("Image3"));
    QVERIFY(m_walker.waitUntilHeld());
    QCOMPARE(window().program().scanEngine().scanRunning(), ScanRunning::On);
    QVERIFY(!visible(u"Image3"));
    QVERIFY2(!window().program().startManualScan(), "a second scan must not start");

    // The Main and Scan Setup pages offer "Scan Stats" in place of "Start Scan".
    for (const char16_t *page : {u"Image7", u"Image10"}) {
        click(QString::fromUtf16(page));
        QVERIFY(visible(u"Image11"));
        QVERIFY(!visible(u"Image3"));
    }
    click(QStringLiteral("Image11"));
    QCOMPARE(window().currentPage(), MainWindow::Page::Scan);
    click(QStringLiteral("Image1")); // Stop Scan
    QVERIFY(visible(u"Image3"));
    QVERIFY(!visible(u"Image11"));
    QVERIFY(window().program().scanStatusBox().text().contains(
        QStringLiteral("\r\nScanning Sequence Interupted.")));

    m_walker.release();
    BRINDLE_TRY_VERIFY(!window().program().scanEngine().isRunning());
    // Stopped before the walk began: nothing from the tree, and the results still given.
    QCOMPARE(window().program().report().rowCount(), 0);
    QCOMPARE(window().program().scanEngine().scanRunning(), ScanRunning::Off);
    QVERIFY(window().program().scanStatusBox().text().endsWith(
        QStringLiteral("Number of Detected Files Found: 0")));
}

// Start Scan while another disk job runs: the scan page shows the status box,
// which says why nothing started.
void TestMainWindowScans::startScanWhileAnotherJobRunsShowsWhy()
{
    QCOMPARE(m_diskJobs->request(DiskJob::RemovalSearch, {}), DiskJobCoordinator::Outcome::Started);
    click(u"Image3"_s);
    QCOMPARE(window().currentPage(), MainWindow::Page::Scan);
    QVERIFY(m_program->scanStatusBox().text().endsWith(
        u"\r\nScan not started: another scan is running."_s));
    QVERIFY(!m_program->scanEngine().isRunning());
    QVERIFY(onMainWindow<QWidget>(m_window.get(), u"Image3"_s)->isVisible());
}

// The countdown scan shows the results frame with the scan status box and
// leaves the caption, the report and the bar's scan buttons as they were.
void TestMainWindowScans::countdownScanShowsOnlyTheResultsFrame()
{
    const QString location = m_folder->makeFolder(u"watched"_s);
    m_window.reset();
    m_folder->write(u"Scanlocation.txt"_s, "\"" + location.toUtf8() + "\"\r\n");
    m_folder->write(u"ScanTime.txt"_s, "\"1\"\r\n");
    m_folder->write(u"ScanStatus.txt"_s, "\"Day\"\r\n");
    createWindow();
    m_window->load();
    m_window->show();
    QCOMPARE(window().currentPage(), MainWindow::Page::Main);
    QSignalSpy done(&m_program->scanEngine(), &ScanEngine::jobDone);
    m_program->tickFileSchedule();
    BRINDLE_TRY_COMPARE(done.size(), 1);

    QVERIFY(onMainWindow<QWidget>(m_window.get(), u"Text10"_s)->isVisible());
    QCOMPARE(onMainWindow<QLineEdit>(m_window.get(), u"Text1"_s)->text(), location);
    QVERIFY(!onMainWindow<QWidget>(m_window.get(), u"Report"_s)->isVisible());
    QVERIFY(!onMainWindow<QWidget>(m_window.get(), u"Image1"_s)->isVisible()); // Stop Scan
    QCOMPARE(window().windowTitle(), u"Brindle Antivirus and Spyware Scanner | Main"_s);

    // The scan page opened by the user shows its report again.
    click(u"Image7"_s); // "Main / Home"
    click(u"Image3"_s); // "Start Scan"
    QVERIFY(onMainWindow<QWidget>(m_window.get(), u"Report"_s)->isVisible());
}

void TestMainWindowScans::agentPassShowsItsLocation_data()
{
    QTest::addColumn<bool>("autoscanEngaged");
    QTest::newRow("a pass that searches") << false;
    // The location is read and shown first; the refusal comes after it.
    QTest::newRow("a pass refused by autoscan") << true;
}

// An Active Agent pass changes no page and no caption, but the scan page
// shows the location it searches.
void TestMainWindowScans::agentPassShowsItsLocation()
{
    QFETCH(bool, autoscanEngaged);
    const QString location = m_folder->makeFolder(u"watched"_s);
    m_folder->write(u"Scanlocation.txt"_s, "\"" + location.toUtf8() + "\"\r\n");
    if (autoscanEngaged) {
        m_window.reset();
        m_folder->write(u"Autoscan.txt"_s, "\"ON\"\r\n");
        createWindow();
        m_window->load();
        m_window->show();
    }
    auto *currentLocation = onMainWindow<QLineEdit>(m_window.get(), u"Text1"_s);
    QVERIFY(currentLocation);
    QCOMPARE(currentLocation->text(), u"/"_s);
    QSignalSpy done(&m_program->scanEngine(), &ScanEngine::jobDone);
    m_program->tickActiveAgent();
    // A refused pass ends within the tick.
    BRINDLE_TRY_COMPARE(done.size(), 1);
    QCOMPARE(currentLocation->text(), location);
    QCOMPARE(window().currentPage(), MainWindow::Page::Main);
    QCOMPARE(window().windowTitle(), u"Brindle Antivirus and Spyware Scanner | Main"_s);
}

// Closing the schedule window destroys it; opened again, it is made afresh
// and its creation steps read the files its closing wrote.
void TestMainWindowScans::scheduleWindowIsMadeAfreshAfterItCloses()
{
    click(u"Image38"_s);
    // A QPointer turns null when the widget is destroyed, which is what the wait below looks for;
    // a plain pointer would dangle.
    QPointer<QWidget> schedule = shownWindow(u"ScheduleScan"_s);
    QVERIFY(schedule);
    clickIn(schedule, u"Image3"_s); // "Deactivate Auto Scan"
    QCOMPARE(textIn(schedule, u"Label7"_s), u"Timer Is Currently OFF"_s);
    QVERIFY(
        textIn(schedule, u"Label5"_s).startsWith(u"Automatic Scanning Is Currently Disabled."_s));
    QCOMPARE(labelText(u"Label3"_s),
             u"Auto Scan OFF: Click here to change scan auto scan settings."_s);
    clickIn(schedule, u"Image8"_s); // "Exit Schedule A Scan"
    // The window is destroyed some time after the click, so the event loop has to run first.
    BRINDLE_TRY_VERIFY(!schedule);
    // The time file receives the label's text as it stands, so with the timer off it holds words
    // in place of a number.
    QCOMPARE(m_folder->read(u"AutoScanTime.txt"_s), QByteArray("\"Timer Is Currently OFF\"\r\n"));

    click(u"Image38"_s);
    schedule = shownWindow(u"ScheduleScan"_s);
    QVERIFY(schedule);
    // The wording differs from the "Timer Is Currently OFF" seen before closing, which shows that
    // the new window has set its own text from the stored state.
    QCOMPARE(textIn(schedule, u"Label7"_s), u"Timer is OFF"_s);
    QCOMPARE(textIn(schedule, u"Label5"_s),
             u"Scheduled Scanning Is Currently Disabled. You Can Activate It By Clicking When You "
             "Want The Program To Scan. Chose Between Every Week, Every Hour, Every Two Days, and "
             "Every Day"_s);
}

void TestMainWindowScans::exitActiveAgentStoresTheState()
{
    click(u"Image41"_s);
    QWidget *console = shownWindow(u"realtime"_s);
    QVERIFY(console);
    clickIn(console, u"Image1"_s); // "Turn Realtime Protection ON"
    // Turning protection on writes the file at once, without waiting for the window to close.
    QCOMPARE(m_folder->read(u"realtime.txt"_s), QByteArray("\"ON\"\r\n"));
    m_folder->write(u"realtime.txt"_s, "\"OFF\"\r\n"); // changed behind the program's back
    clickIn(console, u"Image2"_s);                     // "Exit Active Agent"
    // The file can read ON again just because leaving the console writes the state the program
    // holds. Had it written nothing, or first read the file, OFF would have remained.
    QCOMPARE(m_folder->read(u"realtime.txt"_s), QByteArray("\"ON\"\r\n"));
    QVERIFY(!console->isVisible());
}

QTEST_MAIN(TestMainWindowScans)
#include "tst_main_window_scans.moc"
