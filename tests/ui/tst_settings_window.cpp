/*
 * Drives the settings window through its named controls, with queued answers in place of the file
 * and folder choosers, and compares the bytes left in the program folder with literal ones. Before
 * each test init() starts the rig, seeds three setting files and only then opens the window,
 * because the window reads the files when it is made. The tests change controls, press the save
 * button and look at the files, the status label and the program's own reading of the settings. A
 * test that needs other starting files closes the window, waits until it is gone and opens
 * another.
 */
#include "core/windows/window_id.h"
#include "main_window_rig.h"
#include "support/minisign_tool.h"
#include "ui/windows/settings_window.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QtTest>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

// The settings window over the real program: each setting, chosen as a user
// chooses it and saved, leaves its file with the bytes its readers expect,
// and the files of settings left alone keep theirs.
class TestSettingsWindow : public QObject, private MainWindowRig {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() before and cleanup() after each test function, and again for each data
    // row, so one refused row cannot colour the next.
    void init();
    void cleanup();
    void opensFromTheHelpMenu();
    void showsWhatTheFilesHold();
    void eachSettingIsWrittenToItsFile();
    void aKeyFileIsReadAndShownWithItsId();
    void refusedValuesWriteNothing_data();
    void refusedValuesWriteNothing();
    void theAgentFollowsItsNewLocation();

private:
    SettingsWindow *openSettings();
    // Looks the control up by object name and type at each use, so no control pointer outlives a
    // window that was closed and made again. A missing control, or one of another type, ends the
    // run with qFatal(): QVERIFY expands to a bare return, which a function returning a pointer
    // cannot use.
    template <typename Control> Control *control(const QString &name)
    {
        Control *found = m_settingsWindow->findChild<Control *>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    // The tests read the files right after this returns, without waiting, so saving has to be
    // complete by the time click() comes back.
    void save() { control<QAbstractButton>(u"settingsSave"_s)->click(); }

    // Not owned here: the window is a child of the main window. After close() the pointer must not
    // be used until openSettings() has set it again.
    SettingsWindow *m_settingsWindow = nullptr;
};

void TestSettingsWindow::init()
{
    startWindow();
    m_folder->write(u"Scanlocation.txt"_s, "\"/\"\r\n");
    m_folder->write(u"UpdateServer.txt"_s, "\"\"\r\n");
    m_folder->write(u"UpdateKey.txt"_s, "\"\"\r\n");
    m_settingsWindow = openSettings();
    // When a check in init() fails, Qt Test skips the test function, so the tests use the pointer
    // without looking at it again.
    QVERIFY(m_settingsWindow);
}

void TestSettingsWindow::cleanup()
{
    m_settingsWindow = nullptr;
    stopWindow();
}

// Gives null when no child of that object name and type exists after the window was asked for.
SettingsWindow *TestSettingsWindow::openSettings()
{
    window().windows().open(WindowId::Settings);
    return window().findChild<SettingsWindow *>(u"Settings"_s);
}

void TestSettingsWindow::opensFromTheHelpMenu()
{
    // init() has opened the window already. Closed first, a visible one found below must come from
    // the menu's link.
    m_settingsWindow->close();
    click(u"mnuHelp"_s);
    // Only the main window's own children are searched, so a widget of the same name deeper down
    // is not taken for the menu.
    auto *help = window().findChild<QWidget *>(u"Help2"_s, Qt::FindDirectChildrenOnly);
    QVERIFY(help && help->isVisible());
    auto *link = help->findChild<QAbstractButton *>(u"linkSettings"_s);
    QVERIFY(link);
    QVERIFY(!link->accessibleName().isEmpty());
    link->click();
    auto *shown = window().findChild<SettingsWindow *>(u"Settings"_s);
    QVERIFY(shown && shown->isVisible());
    QCOMPARE(shown->windowTitle(), SettingsWindow::title());
}

void TestSettingsWindow::showsWhatTheFilesHold()
{
    m_settingsWindow->close();
    m_folder->write(u"Scanlocation.txt"_s, "\"/srv/data\"\r\n");
    m_folder->write(u"UpdateServer.txt"_s, "\"https://updates.example.org/brindle\"\r\n");
    m_folder->write(u"QuarantineDays.txt"_s, "\"12\"\r\n");
    m_folder->write(u"NeverScanned.txt"_s, "/srv/vm\r\n/home/mail\xff\r\n");
    // A window closed is made afresh, and reads the files again.
    BRINDLE_TRY_VERIFY(!window().findChild<SettingsWindow *>(u"Settings"_s));
    m_settingsWindow = openSettings();
    QVERIFY(m_settingsWindow);
    QCOMPARE(control<QLineEdit>(u"agentLocation"_s)->text(), u"/srv/data"_s);
    QCOMPARE(control<QLineEdit>(u"updateServer"_s)->text(),
             u"https://updates.example.org/brindle"_s);
    // init() left the key file as a quoted empty value, which counts as no key.
    QCOMPARE(control<QLabel>(u"updateKeyId"_s)->text(), SettingsWindow::noKeyText());
    QCOMPARE(control<QSpinBox>(u"quarantineDays"_s)->value(), 12);
    // This test writes no file for the size, so 5120 comes from the rig's starting state.
    QCOMPARE(control<QSpinBox>(u"quarantineMegabytes"_s)->value(), 5120);
    auto *list = control<QListWidget>(u"neverScannedFolders"_s);
    QCOMPARE(list->count(), 2);
    // The byte 0xFF is never valid in UTF-8, so it is shown as the replacement character U+FFFD.
    // The folder still gets its row instead of being dropped.
    QCOMPARE(list->item(1)->text(), u"/home/mail\uFFFD"_s);
}

void TestSettingsWindow::eachSettingIsWrittenToItsFile()
{
    const MinisignKeyPair keys;
    if (!keys.isValid())
        QFAIL(qPrintable(keys.error()));
    // Read before any control is touched. The days are not changed below, so the file must still
    // equal this after the save.
    const QByteArray quarantineDaysBefore = m_folder->read(u"QuarantineDays.txt"_s);

    // An answer has to be queued before the click that asks for it. Answers are used in the order
    // they were queued.
    m_prompts.folderAnswers.enqueue(u"/srv/watched"_s);
    control<QAbstractButton>(u"agentLocationChoose"_s)->click();
    // The spaces around the address are typed on purpose; the file must hold it without them.
    control<QLineEdit>(u"updateServer"_s)->setText(u"  https://updates.example.org/brindle "_s);
    // A whole ".pub" file pasted: the key line alone is stored.
    control<QPlainTextEdit>(u"updateKey"_s)
        ->setPlainText(QString::fromLatin1(keys.publicKeyFile()));
    // The comment's ID may lack leading zeros while the label has 16 digits: "1A2B" is padded to
    // "0000000000001A2B". The label is checked before save(), so it follows the text in the box.
    QCOMPARE(control<QLabel>(u"updateKeyId"_s)->text(),
             u"Key ID: "_s + keys.keyIdFromComment().rightJustified(16, u'0'));
    control<QSpinBox>(u"quarantineMegabytes"_s)->setValue(2048);
    m_prompts.folderAnswers.enqueue(u"/srv/vm"_s);
    control<QAbstractButton>(u"neverScannedAdd"_s)->click();
    m_prompts.folderAnswers.enqueue(u"/home/mail"_s);
    control<QAbstractButton>(u"neverScannedAdd"_s)->click();
    // No row is selected before Remove is pressed, so it has to take the newest row and leave the
    // other two in order.
    m_prompts.folderAnswers.enqueue(u"/tmp/gone"_s);
    control<QAbstractButton>(u"neverScannedAdd"_s)->click();
    control<QAbstractButton>(u"neverScannedRemove"_s)->click(); // the one added last
    save();

    QCOMPARE(control<QLabel>(u"settingsStatus"_s)->text(), SettingsWindow::savedText());
    QCOMPARE(m_folder->read(u"Scanlocation.txt"_s), QByteArray("\"/srv/watched\"\r\n"));
    QCOMPARE(m_folder->read(u"UpdateServer.txt"_s),
             QByteArray("\"https://updates.example.org/brindle\"\r\n"));
    QCOMPARE(m_folder->read(u"UpdateKey.txt"_s), '"' + keys.publicKeyLine() + "\"\r\n");
    QCOMPARE(m_folder->read(u"QuarantineSize.txt"_s), QByteArray("\"2048\"\r\n"));
    // One folder a line and no quotes, unlike the files that hold a single value.
    QCOMPARE(m_folder->read(u"NeverScanned.txt"_s), QByteArray("/srv/vm\r\n/home/mail\r\n"));
    // Left alone: not written.
    QCOMPARE(m_folder->read(u"QuarantineDays.txt"_s), quarantineDaysBefore);
    // And read back as the program reads them.
    QCOMPARE(m_program->userSettings().updateKeyText(), QString::fromLatin1(keys.publicKeyLine()));
    QCOMPARE(m_program->userSettings().neverScannedFolders(),
             (QStringList{u"/srv/vm"_s, u"/home/mail"_s}));

    // Taking the key away leaves the file "no key" as the default
    // installation has it.
    control<QPlainTextEdit>(u"updateKey"_s)->clear();
    save();
    QCOMPARE(m_folder->read(u"UpdateKey.txt"_s), QByteArray("\"\"\r\n"));
}

void TestSettingsWindow::aKeyFileIsReadAndShownWithItsId()
{
    const MinisignKeyPair keys;
    if (!keys.isValid())
        QFAIL(qPrintable(keys.error()));
    m_prompts.fileAnswers.enqueue(keys.publicKeyPath());
    control<QAbstractButton>(u"updateKeyOpen"_s)->click();
    // The key file has a comment line as well; opening it must put the key line alone in the box.
    QCOMPARE(control<QPlainTextEdit>(u"updateKey"_s)->toPlainText(),
             QString::fromLatin1(keys.publicKeyLine()));
    QCOMPARE(control<QLabel>(u"updateKeyId"_s)->text(),
             u"Key ID: "_s + keys.keyIdFromComment().rightJustified(16, u'0'));
    save();
    QCOMPARE(m_folder->read(u"UpdateKey.txt"_s), '"' + keys.publicKeyLine() + "\"\r\n");
}

// Each row spoils one value and leaves the other empty, which is allowed, so the refusal can only
// be about the spoiled one. The problem column is a part of the status text, not all of it.
void TestSettingsWindow::refusedValuesWriteNothing_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("problem");
    QTest::newRow("a server that is no URL")
        << u"updates.example.org"_s << QString() << u"http:// or https://"_s;
    QTest::newRow("a server of another scheme")
        << u"ftp://updates.example.org/"_s << QString() << u"http:// or https://"_s;
    // Begins as a minisign key line does, but is far too short and has "-", which is not in the
    // standard base64 alphabet.
    QTest::newRow("a key that does not parse")
        << QString() << u"RWQnot-a-key"_s << u"not a minisign public key"_s;
}

void TestSettingsWindow::refusedValuesWriteNothing()
{
    QFETCH(QString, server);
    QFETCH(QString, key);
    QFETCH(QString, problem);
    // A good change saved together with a bad one. Scanlocation.txt must still hold "/"
    // afterwards, so all values have to be checked before the first file is written.
    m_prompts.folderAnswers.enqueue(u"/srv/watched"_s);
    control<QAbstractButton>(u"agentLocationChoose"_s)->click();
    control<QLineEdit>(u"updateServer"_s)->setText(server);
    control<QPlainTextEdit>(u"updateKey"_s)->setPlainText(key);
    save();
    const QString status = control<QLabel>(u"settingsStatus"_s)->text();
    QVERIFY2(status.contains(problem) && status.endsWith(u"Nothing was saved."_s),
             qPrintable(status));
    QCOMPARE(m_folder->read(u"Scanlocation.txt"_s), QByteArray("\"/\"\r\n"));
    QCOMPARE(m_folder->read(u"UpdateServer.txt"_s), QByteArray("\"\"\r\n"));
    QCOMPARE(m_folder->read(u"UpdateKey.txt"_s), QByteArray("\"\"\r\n"));
    // The program's own command refuses them as well.
    QVERIFY(!m_program->chooseUpdateServer(u"updates.example.org"_s));
    QVERIFY(!m_program->chooseUpdateKey("RWQnot-a-key"));
    QCOMPARE(m_folder->read(u"UpdateKey.txt"_s), QByteArray("\"\"\r\n"));
}

// The agent's next pass, and the location schedule's next scan, search the
// folder chosen.
void TestSettingsWindow::theAgentFollowsItsNewLocation()
{
    const QString watched = m_folder->makeFolder(u"watched"_s);
    m_prompts.folderAnswers.enqueue(watched);
    control<QAbstractButton>(u"agentLocationChoose"_s)->click();
    save();
    QCOMPARE(m_program->defaultScanLocation(), watched);
    // Set up before the tick, since the signal may come while tickActiveAgent() is still running.
    QSignalSpy started(&m_program->scanEngine(), &ScanEngine::locationStarted);
    m_program->tickActiveAgent();
    // wait() sees only signals that arrive after it is called, so one already recorded has to be
    // looked for first.
    QVERIFY(started.count() > 0 || started.wait(deadlineMs()));
    QCOMPARE(started.first().at(1).toString(), watched);
}

QTEST_MAIN(TestSettingsWindow)
#include "tst_settings_window.moc"
