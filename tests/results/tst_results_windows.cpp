/*
 * Drives the results windows with mouse, key and button events and checks what reaches the files,
 * the status box and the models. Apart from the detail panel test, each test builds a
 * WindowsFixture, which owns the parts the windows show and is itself the ResultsCommands they
 * call, so a press goes from widget to override to part and comes back through the model. Tests
 * that follow a search attach a QSignalSpy to the session before pressing the button that starts
 * it. Answers to questions are queued in the prompts before the action that asks.
 */
#include "removal_fixture.h"
#include "support/event_deadline.h"
#include "support/file_size_limit.h"

#include "core/settings_store.h"
#include "core/windows/window_manager.h"
#include "definitions/problem_detail.h"
#include "results/ignore_list_editor.h"
#include "results/quarantine_list.h"
#include "results/results_commands.h"
#include "results/solution_options.h"
#include "results/windows/delete_confirmation_window.h"
#include "results/windows/ignore_list_window.h"
#include "results/windows/quarantine_window.h"
#include "results/windows/removal_window.h"
#include "results/windows/results_windows.h"
#include "scan/detection.h"
#include "scan/windows/problem_detail_panel.h"
#include "support/temp_program_folder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QScreen>
#include <QTreeView>
#include <QtTest>

#include <sys/stat.h>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened reads as no bytes, so comparing with non-empty text also proves
// that the file exists.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Searches all descendants and returns the first whose accessible name or text equals the caption,
// so a button that carries its caption only as an accessible name is found too. Null when nothing
// matches.
QAbstractButton *button(QWidget *window, const QString &caption)
{
    for (QAbstractButton *candidate : window->findChildren<QAbstractButton *>()) {
        if (candidate->accessibleName() == caption || candidate->text() == caption)
            return candidate;
    }
    return nullptr;
}

// Looks only at actions placed directly on the menu bar, not at entries inside its menus. The
// window must have a QMenuBar.
QAction *menuAction(QWidget *window, const QString &caption)
{
    for (QAction *action : window->findChild<QMenuBar *>()->actions()) {
        if (action->text() == caption)
            return action;
    }
    return nullptr;
}

// visualRect() gives viewport coordinates, so the mouse events that use this point go to
// view->viewport() and not to the view itself.
QPoint rowCentre(QListView *view, int row)
{
    return view->visualRect(view->model()->index(row, 0)).center();
}

// Saves a picture of the window when BRINDLE_SCREENSHOTS names a folder.
void keepScreenshot(QWidget *window, const QString &name)
{
    // An unset variable reads as an empty string, so an ordinary run writes no pictures. The
    // folder must already exist, as saving a picture creates none.
    const QString folder = qEnvironmentVariable("BRINDLE_SCREENSHOTS");
    if (!folder.isEmpty())
        window->grab().save(folder + u'/' + name + u".png"_s);
}

// The windows over the parts they show, their requests carried out on those
// parts as the program's commands do.
struct WindowsFixture : RemovalFixture, ResultsCommands {
    // The order matters because each step dereferences what an earlier one made: the ignore list
    // needs the settings, the options need the ignore list, and useQuarantine() has to run before
    // *quarantine is used. The windows are registered last, when all the parts they show exist.
    WindowsFixture()
    {
        settings.emplace(program.path());
        // As the program does: a file that cannot be written is told in the status box.
        QObject::connect(&*settings, &SettingsStore::writeFailed, &statusBox,
                         [this](const QString &path, const QString &reason) {
                             statusBox.append(u"Could not save "_s + path + u": "_s + reason);
                         });
        ignoreList.emplace(*settings, statusBox);
        options.emplace(results.report, results.detections, *ignoreList, attention);
        useQuarantine();
        quarantineList.emplace(*quarantine, prompts);
        // The fixture passes itself as the commands, so what a window requests ends in the
        // overrides below.
        registerResultsWindows(windows,
                               ResultsViews{*ignoreList, *options, *session, *quarantineList},
                               *this, &mainWindow);
        // The main window is really shown because the tests depend on it: one shrinks it and moves
        // it to the screen's corner, another gives it the focus and takes it away again.
        mainWindow.resize(800, 600);
        mainWindow.show();
    }

    // The overrides forward without logic of their own, so a failing check points at a window or a
    // part and not at this fixture.
    void moveLastResultToIgnoreList(int row) override { ignoreList->moveLastResult(row); }
    void emptyIgnoreList() override { ignoreList->empty(); }
    // The result tells the window whether it may close: after a failed save it has to stay open
    // with the entries still in it.
    bool saveIgnoreList() override { return ignoreList->saveAndDiscard(); }
    void searchInstances() override { session->searchInstances(); }
    void selectInstance(int row) override { session->selectInstance(row); }
    void deleteAllInstances() override { session->deleteAllInstances(); }
    void deleteSingleInstance() override { session->deleteSingleInstance(); }
    void discardRemoval() override { session->discard(); }
    void refreshQuarantine() override { quarantineList->refresh(); }
    // The returned sentence is what the quarantine window puts in its status label, Label2.
    QString restoreFromQuarantine(int row) override { return quarantineList->restore(row); }
    QString deleteFromQuarantine(int row) override { return quarantineList->deleteForever(row); }
    QString emptyQuarantine() override { return quarantineList->emptyQuarantine(); }

    // Null before the window is opened and again once it has closed and gone, which is how the
    // tests detect closing. A pointer taken earlier must not be used after that.
    IgnoreListWindow *ignoreWindow() const
    {
        return windows.loaded<IgnoreListWindow>(WindowId::IgnoreList);
    }
    DeleteConfirmationWindow *confirmWindow() const
    {
        return windows.loaded<DeleteConfirmationWindow>(WindowId::DeleteConfirmation);
    }
    RemovalWindow *deleteWindow() const { return windows.loaded<RemovalWindow>(WindowId::Removal); }
    QuarantineWindow *quarantineWindow() const
    {
        return windows.loaded<QuarantineWindow>(WindowId::Quarantine);
    }

    // Members are destroyed in reverse order, so the temporary folder outlives the settings store,
    // and the parts outlive the windows that show them. Keep new members in an order that
    // preserves this.
    TempProgramFolder program;
    // The optionals put off construction to the constructor body, where calls such as
    // useQuarantine() can run between the steps.
    std::optional<SettingsStore> settings;
    RecordingAttention attention;
    std::optional<IgnoreListEditor> ignoreList;
    std::optional<SolutionOptions> options;
    std::optional<QuarantineList> quarantineList;
    WindowManager windows;
    QWidget mainWindow; // goes first, and the windows with it
};

} // namespace

// Qt Test runs the private slots as tests, except that a slot ending in _data supplies the rows
// for the slot of the same name. Each row gets a new fixture, so no files or lists carry over.
class TestResultsWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ignoreWindowMovesAndSaves_data();
    void ignoreWindowMovesAndSaves();
    void ignoreWindowThatCannotSaveStaysOpen();
    void windowsOpenOnTheScreen();
    void confirmationNoOpensNothing();
    void removalWindowSearchesShowsAndCopies();
    void reactivationSearchesAgain();
    void detailPanelShowsTheRow();
    void quarantineWindowRestoresAndDeletes();
    void restoreOverATakenPlaceAsksForAnotherFolder_data();
    void restoreOverATakenPlaceAsksForAnotherFolder();
};

void TestResultsWindows::ignoreWindowMovesAndSaves_data()
{
    // Every way of closing has to save the same bytes and leave the same status line, so the rows
    // differ only in how the window is shut.
    QTest::addColumn<QString>("closedBy");
    QTest::newRow("menu Close Ignore List") << u"menu"_s;
    QTest::newRow("close box") << u"close box"_s;
    QTest::newRow("Escape key") << u"Escape"_s;
}

void TestResultsWindows::ignoreWindowMovesAndSaves()
{
    QFETCH(QString, closedBy);
    WindowsFixture f;
    // The file has to be there before the window opens, since opening is what reads it.
    f.program.write(u"AntiIgnore.txt"_s, "old.exe\r\n");
    f.results.setDetections({u"virus.exe"_s, u"spy.dll"_s});
    f.options->openIgnoreWindow();
    IgnoreListWindow *window = f.ignoreWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window, brindle::test::deadlineMs()));
    QCOMPARE(window->windowTitle(), u"Brindle  Antivirus Ignore List"_s);
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    keepScreenshot(window, u"AntiIgnore"_s);

    // List1 shows the results of the last scan and List2 the ignore list.
    auto *lastResults = window->findChild<QListView *>(u"List1"_s);
    auto *ignoreList = window->findChild<QListView *>(u"List2"_s);
    QCOMPARE(ignoreList->model()->rowCount(), 1);
    // Row 1 is spy.dll. The click and the double-click together make a single move: the ignore
    // list grows from 1 entry to 2, with spy.dll behind old.exe, and the last results shrink from
    // 2 to 1.
    QTest::mouseClick(lastResults->viewport(), Qt::LeftButton, {}, rowCentre(lastResults, 1));
    QTest::mouseDClick(lastResults->viewport(), Qt::LeftButton, {}, rowCentre(lastResults, 1));
    QCOMPARE(f.ignoreList->ignoreEntries(), (QStringList{u"old.exe"_s, u"spy.dll"_s}));
    QCOMPARE(lastResults->model()->rowCount(), 1);
    // A double-click beside the entries moves nothing.
    QTest::mouseDClick(lastResults->viewport(), Qt::LeftButton, {},
                       QPoint(5, lastResults->viewport()->height() - 3));
    QCOMPARE(f.ignoreList->ignoreEntries().size(), 2);

    if (closedBy == u"menu"_s) {
        menuAction(window, u"Close Ignore List"_s)->trigger();
    } else if (closedBy == u"Escape"_s) {
        // Keyboard focus and shortcuts depend on the active window, so activation is waited for
        // before the key is sent.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window, brindle::test::deadlineMs()));
        QTest::keyClick(window, Qt::Key_Escape);
    } else {
        window->close();
    }
    // The window may go only after further events are handled, so its absence is waited for
    // instead of checked at once.
    BRINDLE_TRY_VERIFY(!f.ignoreWindow());
    // The entry already in the file comes first and the moved one after it, each ended by CRLF,
    // the last one included.
    QCOMPARE(f.program.read(u"AntiIgnore.txt"_s), QByteArray("old.exe\r\nspy.dll\r\n"));
    QCOMPARE(f.statusLines(), QStringList{u"Antivirus/Spyware Ignore List Saved."_s});

    // Opening again builds the lists afresh from the file.
    f.options->openIgnoreWindow();
    // spy.dll is among the last results again although it is now in the ignore file too: entries
    // on the ignore list are not filtered out, so both lists hold 2.
    QCOMPARE(f.ignoreList->lastResultEntries().size(), 2);
    QCOMPARE(f.ignoreList->ignoreEntries().size(), 2);
}

void TestResultsWindows::ignoreWindowThatCannotSaveStaysOpen()
{
    // Covers a close that is refused because the save failed, then a second close that succeeds.
    WindowsFixture f;
    f.program.write(u"AntiIgnore.txt"_s, "old.exe\r\n");
    f.results.setDetections({u"a-rather-long-name-that-fills-the-disk.exe"_s});
    f.options->openIgnoreWindow();
    f.ignoreList->moveLastResult(0);
    IgnoreListWindow *window = f.ignoreWindow();
    {
        // The old entry takes 9 bytes with its CRLF and the long name 44, so the new list needs 53
        // bytes and the write breaks off at 16. The block keeps the limit to this one close.
        FileSizeLimit limit(16); // the disk "fills" mid-write
        window->close();
    }
    // The pointer is still good here because the refused close left the window loaded.
    QVERIFY(window->isVisible());
    // Just the one line from writeFailed: a failed save must not also report that the list was
    // saved.
    QCOMPARE(f.statusLines().size(), 1);
    QVERIFY(f.statusLines().first().startsWith(u"Could not save "_s));
    // The old content survives whole, neither cut short nor partly overwritten.
    QCOMPARE(f.program.read(u"AntiIgnore.txt"_s), QByteArray("old.exe\r\n"));

    // Emptied, it can be saved and closed.
    QAbstractButton *empty = button(window, u"Empty Ignore List"_s);
    QVERIFY(empty);
    empty->click();
    window->close();
    BRINDLE_TRY_VERIFY(!f.ignoreWindow());
    // An empty list is a valid thing to save and reads back as no bytes.
    QCOMPARE(f.program.read(u"AntiIgnore.txt"_s), QByteArray());
    // The last line is compared because the earlier failure line is still in the status box.
    QCOMPARE(f.statusLines().last(), u"Antivirus/Spyware Ignore List Saved."_s);
}

// Centred over a main window near the top of the screen that is shorter than
// they are, the windows would stand partly above the screen.
void TestResultsWindows::windowsOpenOnTheScreen()
{
    WindowsFixture f;
    // Centred on a main window 120 high at the top of the screen, a window 400 high would start at
    // 60 - 200 = -140, so the placement has to be corrected.
    f.mainWindow.resize(800, 120);
    f.mainWindow.move(0, 0);
    f.results.setDetections({u"virus.exe"_s});
    f.options->openIgnoreWindow();
    IgnoreListWindow *window = f.ignoreWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window, brindle::test::deadlineMs()));
    // The screen is the one the window is on, and availableGeometry() leaves out space taken by
    // panels. geometry() excludes the window frame, so the checks are about the contents.
    const QRect screen = window->screen()->availableGeometry();
    const QRect placed = window->geometry();
    QVERIFY2(placed.top() >= screen.top() && placed.left() >= screen.left(),
             qPrintable(u"%1,%2"_s.arg(placed.x()).arg(placed.y())));
    // A window larger than the screen cannot fit both ways, so the bottom and right edges are
    // checked only when there is room; the top and left must hold regardless.
    if (placed.height() <= screen.height())
        QVERIFY(placed.bottom() <= screen.bottom());
    if (placed.width() <= screen.width())
        QVERIFY(placed.right() <= screen.right());
}

void TestResultsWindows::confirmationNoOpensNothing()
{
    WindowsFixture f;
    f.results.addRow(u"virus.exe"_s, true);
    // Asking to delete leads to the confirmation first; the removal window may follow only from
    // its OK button.
    f.options->deleteCheckedProblems();
    DeleteConfirmationWindow *confirm = f.confirmWindow();
    QVERIFY(confirm);
    QVERIFY(QTest::qWaitForWindowExposed(confirm, brindle::test::deadlineMs()));
    QCOMPARE(confirm->windowTitle(), u"Brindle Antivirus and Antispyware  - Delete Confirmation"_s);
    QVERIFY(confirm->windowFlags().testFlag(Qt::Tool));
    keepScreenshot(confirm, u"DeleteConfirm"_s);
    button(confirm, u"Press NO"_s)->click();
    BRINDLE_TRY_VERIFY(!f.confirmWindow());
    // Checked once the confirmation has gone, so a removal window opened while it was closing
    // would be noticed.
    QVERIFY(!f.deleteWindow());
}

void TestResultsWindows::removalWindowSearchesShowsAndCopies()
{
    WindowsFixture f;
    // Four files share the name: one is in other letter case, one lies in a Windows folder, which
    // is protected, and one is in a folder whose name holds the byte 0xff, which is not valid
    // UTF-8.
    f.drive1.file("a/virus.exe");
    f.drive2.file("b/VIRUS.EXE");
    f.drive3.file("Windows/virus.exe");
    f.drive1.file("bad\xff/virus.exe");
    f.results.addRow(u"virus.exe"_s, true);
    f.options->deleteCheckedProblems();
    // The spy has to be in place before OK is pressed, or a quick search could finish unseen.
    QSignalSpy finished(f.session.get(), &RemovalSession::searchFinished);
    button(f.confirmWindow(), u"Press OK"_s)->click();
    RemovalWindow *window = f.deleteWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window, brindle::test::deadlineMs()));
    QCOMPARE(window->windowTitle(), u"Brindle  Antivirus and Spyware Scanner -  Delete Mode"_s);
    BRINDLE_TRY_VERIFY(!f.confirmWindow());
    // Waiting for the window handles events, so the search may already be over. wait() only
    // notices signals emitted after it is called, hence the look at the count first.
    QVERIFY(finished.count() == 1 || finished.wait(brindle::test::deadlineMs()));
    QCOMPARE(finished.count(), 1);

    auto *list = window->findChild<QListView *>(u"List1"_s);
    // Four files less the protected one leaves 3, with VIRUS.EXE matched in spite of its capitals.
    QCOMPARE(list->model()->rowCount(), 3);
    QCOMPARE(window->findChild<QLabel *>(u"Label10"_s)->text(),
             u"ALL instances found, ready for deletion process."_s);
    QVERIFY(button(window, u"Delete ALL Infections"_s)->isEnabled());
    QVERIFY(window->findChild<QLabel *>(u"Label1"_s)->isVisible());
    keepScreenshot(window, u"AntivirusDelete"_s);

    // The click has to reach the session through selectInstance(), so the session's own selection
    // is compared with the row's text.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 1));
    QCOMPARE(f.session->selectedInstance().text, list->model()->index(1, 0).data().toString());

    // Releasing the right button copies every row, not just the one under the pointer, with CRLF
    // after each, the last included.
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, rowCentre(list, 0));
    QString expected;
    for (int row = 0; row < 3; ++row)
        expected += list->model()->index(row, 0).data().toString() + u"\r\n"_s;
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    // The byte that cannot be decoded appears as a backslash followed by xff, so the path stays
    // readable as text.
    QVERIFY(expected.contains(u"bad\\xff/virus.exe"_s));

    // Delete ALL: the two unprotected files and the one in the odd folder go.
    f.prompts.yesNoAnswers.enqueue(true);
    button(window, u"Delete ALL Infections"_s)->click();
    // Deleting starts a new search to refresh the list, and the button stays off while it runs so
    // that a second deletion cannot overlap it.
    QVERIFY(!button(window, u"Delete ALL Infections"_s)->isEnabled()); // searching again
    QCOMPARE(window->cursor().shape(), Qt::BusyCursor);
    // This is the second finish, the one from the search after the deletion.
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    QCOMPARE(list->model()->rowCount(), 0);
    QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);
    // The protected file stays on disk, yet the list is empty, so it is left out of the rows.
    QVERIFY(QFile::exists(f.drive3.root() + u"/Windows/virus.exe"_s));
    // Three files went but the deletion line appears once. The other line is built by the
    // session's own keptLine(), so its wording is not repeated here.
    QCOMPARE(f.statusLines(),
             (QStringList{u"Detected file has been deleted."_s, RemovalSession::keptLine(3, 30)}));
}

void TestResultsWindows::reactivationSearchesAgain()
{
    WindowsFixture f;
    f.drive1.file("virus.exe");
    f.results.addRow(u"virus.exe"_s, true);
    f.options->deleteCheckedProblems();
    QSignalSpy finished(f.session.get(), &RemovalSession::searchFinished);
    button(f.confirmWindow(), u"Press OK"_s)->click();
    RemovalWindow *window = f.deleteWindow();
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    // The window is made active and given time to react, to prove that its first activation adds
    // no search to the one that opened it.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window, brindle::test::deadlineMs()));
    QTest::qWait(50); // no search for its own first activation
    QCOMPARE(finished.count(), 1);

    // Created after the first search, so it can be listed only if the window searches again.
    f.drive2.file("x/virus.exe");
    // The focus has to leave the removal window first; activating a window that is already active
    // changes nothing.
    f.mainWindow.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.mainWindow, brindle::test::deadlineMs()));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window, brindle::test::deadlineMs()));
    BRINDLE_TRY_COMPARE(finished.count(), 2);
    // The list is rebuilt with full paths, the file on the first drive before the new one on the
    // second.
    QCOMPARE(f.session->instanceModel().stringList(),
             (QStringList{f.drive1.root() + u"/virus.exe"_s, f.drive2.root() + u"/x/virus.exe"_s}));
}

void TestResultsWindows::detailPanelShowsTheRow()
{
    // The panel is tested by itself, without the fixture and without being shown, as its label
    // texts can be read either way.
    ProblemDetailPanel panel;
    QCOMPARE(panel.findChild<QLabel *>(u"Label15"_s)->text(), u"Filename: "_s);
    // The last four values are the name, type, severity and description of the problem, as the
    // labels below show them.
    const ProblemDetail problem{u"virus.exe"_s, u"Virus One"_s, u"Trojan"_s, u"High"_s,
                                u"Bad program"_s};
    // The file line tells where the file is; its tool tip holds the whole line.
    panel.showDetail({{u"virus.exe"_s, "virus.exe", "/home/ann/Downloads/virus.exe"}, problem});
    // The label is fetched once and read after both calls, so the panel has to update it in place
    // and not replace it.
    auto *file = panel.findChild<QLabel *>(u"Label15"_s);
    QCOMPARE(file->text(), u"Filename: /home/ann/Downloads/virus.exe"_s);
    QCOMPARE(file->toolTip(), file->text());
    // A name with no file behind it stands alone.
    panel.showDetail({{u"virus.exe"_s, "virus.exe", {}}, problem});
    QCOMPARE(file->text(), u"Filename: virus.exe"_s);
    QCOMPARE(panel.findChild<QLabel *>(u"Label34"_s)->text(), u"Name of Problem: Virus One"_s);
    QCOMPARE(panel.findChild<QLabel *>(u"Label26"_s)->text(), u"Type of Problem: Trojan"_s);
    QCOMPARE(panel.findChild<QLabel *>(u"Label32"_s)->text(), u"Severity of Problem: High"_s);
    QCOMPARE(panel.findChild<QLabel *>(u"Label36"_s)->text(),
             u"Description of Problem: Bad program"_s);
}

// Delete from the removal window, open the quarantine from it, restore one
// file to its place, delete the other for ever.
void TestResultsWindows::quarantineWindowRestoresAndDeletes()
{
    WindowsFixture f;
    f.drive1.file("a/virus.exe", "first");
    f.drive2.file("b/virus.exe", "second");
    f.results.addRow(u"virus.exe"_s, true);
    f.options->deleteCheckedProblems();
    QSignalSpy finished(f.session.get(), &RemovalSession::searchFinished);
    button(f.confirmWindow(), u"Press OK"_s)->click();
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    // One yes covers both files: the question is asked once for the whole deletion and not for
    // each file.
    f.prompts.yesNoAnswers.enqueue(true);
    button(f.deleteWindow(), u"Delete ALL Infections"_s)->click();
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    QVERIFY(!QFileInfo::exists(f.drive1.root() + u"/a/virus.exe"_s));

    button(f.deleteWindow(), u"Open the Quarantine"_s)->click();
    QuarantineWindow *window = f.quarantineWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window, brindle::test::deadlineMs()));
    QCOMPARE(window->windowTitle(), QuarantineWindow::caption());
    auto *items = window->findChild<QTreeView *>(u"List1"_s);
    auto *status = window->findChild<QLabel *>(u"Label2"_s);
    QCOMPARE(items->model()->rowCount(), 2);
    QCOMPARE(status->text(), u"2 file(s) kept."_s);
    keepScreenshot(window, u"Quarantine"_s);

    // The path is read before restoring because the row disappears afterwards. Taking it from the
    // model also spares the test from assuming which of the two files comes first.
    const QString first = items->model()->index(0, QuarantineList::PathColumn).data().toString();
    // The reason for the detection is stored with the file when it is put in quarantine.
    QCOMPARE(items->model()->index(0, QuarantineList::DetectionColumn).data().toString(),
             u"by name: virus.exe"_s);
    // The buttons act on the current row, so one has to be set before each press.
    items->setCurrentIndex(items->model()->index(0, 0));
    button(window, u"Restore"_s)->click();
    // Only the start is compared, as the sentence goes on with a note about the next scan.
    QVERIFY(status->text().startsWith(u"Restored to "_s + first + u"."_s));
    QVERIFY(QFileInfo::exists(first));
    QCOMPARE(items->model()->rowCount(), 1);

    // After the restore the remaining file has moved up to row 0. Deleting for ever asks first, so
    // a yes is queued; restoring to a free place needed no answer.
    items->setCurrentIndex(items->model()->index(0, 0));
    f.prompts.yesNoAnswers.enqueue(true);
    button(window, u"Delete for ever"_s)->click();
    QVERIFY(status->text().startsWith(u"Deleted for ever: "_s));
    QCOMPARE(items->model()->rowCount(), 0);
    // The store itself has to be empty, not only the list that shows it.
    QVERIFY(f.quarantine->items().isEmpty());
}

void TestResultsWindows::restoreOverATakenPlaceAsksForAnotherFolder_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::newRow("another folder chosen") << true;
    QTest::newRow("cancelled") << false;
}

// Something new stands where the kept file was: it stays, and the file goes
// to the folder the user picks, or stays kept.
void TestResultsWindows::restoreOverATakenPlaceAsksForAnotherFolder()
{
    QFETCH(bool, chosen);
    WindowsFixture f;
    const QString place = f.drive1.root() + u"/virus.exe"_s;
    f.drive1.file("virus.exe", "kept");
    // keep() takes the device and inode numbers along with the path, so the file is identified by
    // more than its name. lstat() describes the entry itself and does not follow a link.
    struct stat status {};
    QCOMPARE(lstat(QFile::encodeName(place).constData(), &status), 0);
    QVERIFY(f.quarantine
                ->keep({QFile::encodeName(place), quint64(status.st_dev), quint64(status.st_ino)},
                       u"by name: virus.exe"_s)
                .kept());
    // Keeping the file emptied its place, so this creates a second, different file under the same
    // name.
    f.drive1.file("virus.exe", "new");
    // The list was built before the file was kept, so without a refresh there would be no row 0 to
    // restore.
    f.quarantineList->refresh();
    const QString elsewhere = f.drive2.root();
    // A null string stands for a folder dialog that was cancelled.
    f.prompts.folderAnswers.enqueue(chosen ? elsewhere : QString());
    const QString line = f.quarantineList->restore(0);
    QCOMPARE(f.prompts.shown.last().kind, u"folder"_s);
    // The newer file must be untouched whichever way the user answers.
    QCOMPARE(contentOf(place), QByteArray("new"));
    if (chosen) {
        QCOMPARE(line, u"Restored to "_s + elsewhere +
                           u"/virus.exe. The next scan reports it again unless you add it to "
                           "the ignore list."_s);
        // The file keeps its own name in the chosen folder, and its row leaves the quarantine.
        QCOMPARE(contentOf(elsewhere + u"/virus.exe"_s), QByteArray("kept"));
        QCOMPARE(f.quarantineList->rowCount(), 0);
    } else {
        QCOMPARE(line, u"Not restored: something stands at its place now."_s);
        // Cancelling loses nothing: the file is still in quarantine and can be restored later.
        QCOMPARE(f.quarantineList->rowCount(), 1);
    }
}

// Widgets need a QApplication, which this macro creates. The moc include follows because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestResultsWindows)
#include "tst_results_windows.moc"
