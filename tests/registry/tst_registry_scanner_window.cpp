/*
 * Clicks through the registry scanner window and checks what its widgets show after a scan, a
 * delete, an exit and a reopening. The window gets the scanner as const and asks for changes by
 * signals, which Fixture connects to the scanner's slots. A click thus goes from button to request
 * signal to scanner, and the scanner's new state comes back to the widgets. Widgets are found by
 * object name or accessible name, so renaming one breaks these tests.
 */
#include "registry/registry_scanner.h"
#include "registry/windows/registry_scanner_window.h"
#include "support/event_deadline.h"
#include "support/fake_registry_hives.h"
#include "support/scripted_prompts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QtTest>

using namespace brindle;
using namespace Qt::StringLiterals;
using brindle::test::FakeRegistryHives;
using brindle::test::ScriptedPrompts;
using Root = RegistryHives::Root;

namespace {

// Takes the first button whose accessible name is exactly this, or gives null. looksAsDescribed()
// checks that the four names clicked by the other tests exist.
QAbstractButton *buttonNamed(QWidget &window, const QString &accessibleName)
{
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        if (button->accessibleName() == accessibleName)
            return button;
    }
    return nullptr;
}

// The window over a scanner of an in-memory registry, as the program builds it.
struct Fixture {
    // The body runs after the members are built, so the first load has already happened without
    // these connections. Later loads come through loadRequested.
    Fixture()
    {
        // The first two keys match none of the three codes, and the other three match at least
        // one, so a scan has something to leave out.
        hives.keys[Root::LocalMachine] = {u"Software"_s, u"System"_s, u"{CLSID-D27CDB6E}"_s,
                                          u"SearchBar.Toolbar"_s, u"Hotbar Updater"_s};
        // The window's requests carried out on the scanner, as the program's commands do.
        QObject::connect(&window, &RegistryScannerWindow::loadRequested, &scanner,
                         &RegistryScanner::load);
        QObject::connect(&window, &RegistryScannerWindow::unloadRequested, &scanner,
                         &RegistryScanner::unload);
        QObject::connect(&window, &RegistryScannerWindow::scanRequested, &scanner,
                         &RegistryScanner::startRegistryScan);
        // The chosen row travels as the signal's argument and is the row that
        // deleteRegistryProblem() acts on.
        QObject::connect(&window, &RegistryScannerWindow::deleteRequested, &scanner,
                         &RegistryScanner::deleteRegistryProblem);
        QObject::connect(&window, &RegistryScannerWindow::clearStatusRequested, &scanner,
                         &RegistryScanner::clearStatusBox);
    }
    // Starts the scan by a click instead of a call, so the button and its connection are tested
    // too. False means that no finish came within the deadline.
    bool scanFromTheWindow()
    {
        QSignalSpy finished(&scanner, &RegistryScanner::scanFinished);
        buttonNamed(window, u"Start Registry Scan"_s)->click();
        return finished.wait(brindle::test::deadlineMs());
    }
    QListWidget *results() { return window.findChild<QListWidget *>(u"listreg"_s); }
    // toPlainText() separates lines with a single \n, so the scanner's \r\n shows up as \n in the
    // expected texts.
    QString status() { return window.findChild<QPlainTextEdit *>(u"Text3"_s)->toPlainText(); }
    QString caption() { return window.findChild<QLabel *>(u"Label3"_s)->text(); }

    int loads = 0;
    FakeRegistryHives hives;
    ScriptedPrompts prompts;
    RegistryScanner scanner{hives, prompts, [this](QStringList &out, QString *) {
                                ++loads;
                                out = {u"d27cdb6e"_s, u"toolbar"_s, u"bar"_s};
                                return true;
                            }};
    // Built last and destroyed first, as it refers to the scanner above. Calling loadedScanner()
    // in the initializer puts load() before the window's constructor; the constructor body would
    // be too late for that.
    RegistryScannerWindow window{loadedScanner(), nullptr};

private:
    const RegistryScanner &loadedScanner()
    {
        scanner.load();
        return scanner;
    }
};

} // namespace

class TestRegistryScannerWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void looksAsDescribed();
    void scanFromTheWindow();
    void deleteTheSelectedResult();
    void exitUnloadsAndReopeningLoads();
};

void TestRegistryScannerWindow::looksAsDescribed()
{
    Fixture fixture;
    RegistryScannerWindow &window = fixture.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, brindle::test::deadlineMs()));
    QCOMPARE(window.objectName(), u"Reg"_s);
    QCOMPARE(window.windowTitle(), u"Brindle Antivirus and Antispyware  - Registry Scanner"_s);
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // Equal smallest and largest sizes mean that the user cannot resize the window.
    QCOMPARE(window.minimumSize(), window.maximumSize());

    QStringList texts;
    for (QLabel *label : window.findChildren<QLabel *>())
        texts << label->text();
    QVERIFY(texts.contains(
        u" Here you can scan for problems in your registry casued by a virus or spyware. "
        "Then if you wish, you can delete the entry by pressing the delete registry key button."_s));
    QVERIFY(texts.contains(
        u"Search Results: (Click on a search result and click the delete registry problem to delete it)"_s));
    QVERIFY(texts.contains(u"Total Number of Search Results:"_s));
    // Each pair is an object name and an accessible name. The button is looked up by the second
    // and must carry the first.
    const QList<std::pair<QString, QString>> buttons{
        {u"startscanregbutton"_s, u"Start Registry Scan"_s},
        {u"Image3"_s, u"Delete Registry Problem"_s},
        {u"Image2"_s, u"Exit Registry Scanner"_s},
        {u"Image4"_s, u"Clear Status Box"_s}};
    for (const auto &[name, caption] : buttons) {
        QAbstractButton *button = buttonNamed(window, caption);
        // Stops the test with the missing caption before the null pointer would be used below.
        QVERIFY2(button, qPrintable(caption));
        QCOMPARE(button->objectName(), name);
    }
    // This text was set by load() before the window existed, so the window has to read the
    // scanner's present state and not just follow its signals.
    QCOMPARE(fixture.status(), u" +--= Status Box =--+"_s);
    QVERIFY(fixture.caption().isEmpty());
    QCOMPARE(fixture.results()->count(), 0);
    // The branch, mode, match-case and find-what controls are not part of the window.
    QVERIFY(!window.findChild<QWidget *>(u"Combo1"_s));
    QVERIFY(!window.findChild<QWidget *>(u"Check1"_s));
}

void TestRegistryScannerWindow::scanFromTheWindow()
{
    Fixture fixture;
    fixture.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window, brindle::test::deadlineMs()));
    QSignalSpy scanning(&fixture.scanner, &RegistryScanner::scanningChanged);
    QVERIFY(fixture.scanFromTheWindow());
    QCOMPARE(scanning.size(), 2);
    // "d27cdb6e" finds the first entry, "toolbar" the second, and "bar" finds SearchBar.Toolbar
    // again and then Hotbar Updater: 1 + 1 + 2 = 4 rows.
    const QStringList expected{u"{CLSID-D27CDB6E}"_s, u"SearchBar.Toolbar"_s,
                               u"SearchBar.Toolbar"_s, u"Hotbar Updater"_s};
    QStringList shown;
    for (int row = 0; row < fixture.results()->count(); ++row)
        shown << fixture.results()->item(row)->text();
    QCOMPARE(shown, expected);
    QCOMPARE(fixture.caption(), u"4 Possible Problematic Registry Keys"_s);
    QCOMPARE(fixture.status(), u" +--= Status Box =--+\nScanning in progress...Please Wait..\n"
                               "Scanning Complete4 Possible Problematic Registry Keys Detected."_s);
    // Whatever their state while the scan ran, button and list must be usable again after it.
    QVERIFY(buttonNamed(fixture.window, u"Start Registry Scan"_s)->isEnabled());
    QVERIFY(fixture.results()->isEnabled());

    // A picture is saved only when the variable names a folder. The folder must exist, as save()
    // doesn't make one and a failed save fails the test.
    if (const QString folder = qEnvironmentVariable("BRINDLE_SCREENSHOT_DIR"); !folder.isEmpty()) {
        fixture.results()->setCurrentRow(1);
        QVERIFY(fixture.window.grab().save(folder + u"/registry_scanner_window.png"_s));
    }

    buttonNamed(fixture.window, u"Clear Status Box"_s)->click();
    QCOMPARE(fixture.status(), u" +--= Status Box =--+"_s);
    QCOMPARE(fixture.results()->count(), 4);
}

void TestRegistryScannerWindow::deleteTheSelectedResult()
{
    Fixture fixture;
    fixture.window.show();
    QVERIFY(fixture.scanFromTheWindow());
    QAbstractButton *deleteButton = buttonNamed(fixture.window, u"Delete Registry Problem"_s);

    // A finished scan must leave no row selected, or this click would delete a key.
    deleteButton->click(); // nothing selected yet
    QVERIFY(fixture.hives.deleted.isEmpty());
    QVERIFY(fixture.status().endsWith(
        u"\nNo registry key selected: click a search result first, then Delete Registry Problem."_s));

    // Rows 1 and 2 are both SearchBar.Toolbar, found by two codes. Deleting row 2 takes both away,
    // which leaves 4 - 2 = 2 rows.
    fixture.results()->setCurrentRow(2);
    deleteButton->click();
    QCOMPARE(fixture.hives.deleted, QStringList{u"HKEY_LOCAL_MACHINE\\SearchBar.Toolbar"_s});
    QCOMPARE(fixture.results()->count(), 2);
    QVERIFY(fixture.results()->findItems(u"SearchBar.Toolbar"_s, Qt::MatchExactly).isEmpty());
    QCOMPARE(fixture.caption(), u"2 Possible Problematic Registry Keys"_s);
    QVERIFY(fixture.status().endsWith(
        u"\nRegistry key deleted: HKEY_LOCAL_MACHINE\\SearchBar.Toolbar\\"_s));
}

// Exit has to empty the scanner through unloadRequested, and showing the same window again has to
// load it through loadRequested.
void TestRegistryScannerWindow::exitUnloadsAndReopeningLoads()
{
    Fixture fixture;
    fixture.window.show();
    QVERIFY(fixture.scanFromTheWindow());
    // Showing the window over a scanner that is already loaded must not load it a second time.
    QCOMPARE(fixture.loads, 1);
    QSignalSpy closing(&fixture.window, &RegistryScannerWindow::closing);
    buttonNamed(fixture.window, u"Exit Registry Scanner"_s)->click();
    QCOMPARE(closing.size(), 1);
    QVERIFY(!fixture.window.isVisible());
    QVERIFY(fixture.window.registryCodes().isEmpty());
    QCOMPARE(fixture.results()->count(), 0);

    fixture.window.show();
    // Checked straight after show(), with no event loop in between, so the load has to happen
    // within that call.
    QCOMPARE(fixture.loads, 2);
    QCOMPARE(fixture.window.registryCodes().size(), 3);
    // Status, caption and summary of the first scan must not reappear in the reopened window.
    QCOMPARE(fixture.status(), u" +--= Status Box =--+"_s);
    QVERIFY(fixture.caption().isEmpty());
    QVERIFY(fixture.scanner.summary().isEmpty());
}

// Widgets need a QApplication, which this macro creates and the guiless one doesn't.
QTEST_MAIN(TestRegistryScannerWindow)
#include "tst_registry_scanner_window.moc"
