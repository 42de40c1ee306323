/*
 * Drives the blacklist options panel with mouse clicks and checks what the clicks change in the
 * lists, the captions and the blocker's poll. Each test builds its own Fixture, which writes small
 * list files into a temporary folder and connects the panel's request signals. Load requests go to
 * the connection blocker, unload requests straight to the blacklist set, and both work on the same
 * set, from which the panel takes its status labels. When BRINDLE_SCREENSHOT_DIR is set, the
 * caption test also saves a picture of the panel below a filled connection view.
 */
#include "core/sound_cue.h"
#include "core/sound_mode.h"
#include "core/status_box.h"
#include "fake_tcp_table.h"
#include "firewall/blacklist_set.h"
#include "firewall/connection_blocker.h"
#include "firewall/firewall_narrator.h"
#include "firewall/windows/blacklist_options_panel.h"
#include "support/event_deadline.h"
#include "support/fake_clock.h"
#include "support/recording_sound_output.h"
#include "support/scripted_prompts.h"
#include "support/temp_program_folder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using brindle::BlacklistCategory;
using brindle::BlacklistOptionsPanel;

namespace {

// Member order matters: members are built top to bottom and several take a reference or path from
// one above. The set needs the folder's path, the blocker needs the table, the set and the clock,
// and the panel needs the set. Destruction runs the other way, so the panel goes first.
struct Fixture {
    Fixture()
    {
        // The files hold 2, 1 and 3 entries, so a count shown for the wrong list is noticed. They
        // may be written after the set is built, because a list is read when its load is
        // requested.
        folder.write(u"Blacklistmicrosoft.txt"_s, "1.1.1.1\r\n2.2.2.2\r\n");
        folder.write(u"Blacklistspyware.txt"_s, "3.3.3.3\r\n");
        folder.write(u"CorporationBankBlacklist.txt"_s, "4.4.4.4\r\n5.5.5.5\r\n6.6.6.6\r\n");
        narrator.speakThrough(box, cue, prompts);
        panel.resize(900, 130);
        // The panel's requests are carried out as the program's commands do.
        QObject::connect(&panel, &BlacklistOptionsPanel::loadRequested, &blocker,
                         &brindle::ConnectionBlocker::loadBlacklist);
        // Unloading bypasses the blocker, so it can't start the poll; loading goes through the
        // blocker, and the rows below expect the poll to run afterwards.
        QObject::connect(&panel, &BlacklistOptionsPanel::unloadRequested, &blacklists,
                         &brindle::BlacklistSet::unloadBlacklist);
        QObject::connect(&panel, &BlacklistOptionsPanel::unloadAllRequested, &blacklists,
                         &brindle::BlacklistSet::unloadAllBlacklists);
    }
    brindle::test::TempProgramFolder folder;
    brindle::test::FakeTcpTable table;
    brindle::BlacklistSet blacklists{folder.path()};
    brindle::StatusBox box;
    brindle::test::ScriptedPrompts prompts;
    brindle::test::RecordingSoundOutput speaker;
    brindle::SoundMode mode;
    brindle::SoundCue cue{speaker, folder.path(), mode};
    brindle::test::FakeClock clock;
    brindle::ConnectionBlocker blocker{{table, blacklists, clock}};
    brindle::FirewallNarrator narrator{blocker};
    BlacklistOptionsPanel panel{blacklists};

    void click(const QString &name)
    {
        // Finds the button by object name at any depth below the panel. QVERIFY2 returns from
        // click() only: a missing button marks the test failed, but the caller carries on.
        auto *button = panel.findChild<QAbstractButton *>(name);
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QStringList statuses() const
    {
        QStringList texts;
        // The order is Microsoft, Spyware, Banks/Corporations, the same as the "statuses" column.
        // All three labels must exist under these object names, since the result of findChild is
        // used directly.
        for (const char16_t *name : {u"Label51", u"Label50", u"Label47"})
            texts.append(panel.findChild<QLabel *>(QString::fromUtf16(name))->text());
        return texts;
    }
};

// For looking at: the panel under a connection view and status box filled
// by the blocker, roughly as the Firewall page shows them.
void saveScreenshot(Fixture &f, const QString &folder)
{
    using brindle::test::FakeTcpTable;
    // Replaces the fixture's spyware entry with the remote address of the second connection below,
    // so the picture has a blacklisted connection. It has to be written before the blocker starts
    // and polls.
    f.folder.write(u"Blacklistspyware.txt"_s, "203.0.113.9\r\n");
    f.table.rows = {FakeTcpTable::connection(FakeTcpTable::address(140, 82, 121, 4), 443, 50001),
                    FakeTcpTable::connection(FakeTcpTable::address(203, 0, 113, 9), 8080, 50002),
                    FakeTcpTable::connection(FakeTcpTable::address(127, 0, 0, 1), 631, 50003),
                    FakeTcpTable::connection({}, 0, 22, brindle::TcpRow::Listen)};
    f.blocker.startUp();
    f.blocker.turnBlockerOn();
    f.blocker.poll();
    // Loads the Corporations / Banks list, so the preview shows the panel after a load.
    f.click(u"Command4"_s);

    QWidget page;
    auto *column = new QVBoxLayout(&page);
    column->addWidget(new QLabel(u"Current IP Addresses Connected To Your PC: "_s +
                                 f.narrator.connectionCountText()));
    // replace() edits in place, so it works on a copy of the blocker's text, whose CR LF line ends
    // become plain LF for the text widget.
    auto *view =
        new QPlainTextEdit(QString(f.blocker.connectionViewText()).replace(u"\r\n"_s, u"\n"_s));
    column->addWidget(view);
    column->addWidget(new QLabel(u"IP Addresses That Have Been Disconnected From Your PC:"_s));
    column->addWidget(new QPlainTextEdit(QString(f.box.text()).replace(u"\r\n"_s, u"\n"_s)));
    // The page deletes its remaining children when destroyed, but the panel is a plain member of
    // the fixture and would then be destroyed twice. The guard is declared after the page, so it
    // runs before the page's destructor, also when a QVERIFY below returns early.
    f.panel.setParent(&page);
    // The panel belongs to the fixture: hand it back before the page goes.
    const auto giveBack = qScopeGuard([&f] { f.panel.setParent(nullptr); });
    column->addWidget(&f.panel);
    page.resize(760, 520);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, brindle::test::deadlineMs()));
    QVERIFY(page.grab().save(folder + u"/firewall_preview.png"_s));
}

} // namespace

// Qt Test runs the private slots in order of declaration, and buttons() once for each row that
// buttons_data() adds. No state passes between runs, since each makes a new Fixture.
class TestBlacklistOptionsPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttonsCarryTheirCaptions();
    void buttons_data();
    void buttons();
    void closeAsksTheWindowToShrink();
};

void TestBlacklistOptionsPanel::buttonsCarryTheirCaptions()
{
    Fixture f;
    const QList<std::pair<QString, QString>> expected = {
        {u"Command5"_s, u"Microsoft"_s},
        {u"Command3"_s, u"Spyware"_s},
        {u"Command4"_s, u"Corporations / Banks"_s},
        {u"Command7"_s, u"Unload Microsoft"_s},
        {u"Command8"_s, u"Unload Spyware"_s},
        {u"Command9"_s, u"Unload Corporations / Banks"_s},
        {u"Command6"_s, u"Unload ALL Lists"_s},
        {u"Command2"_s, u"Close List Options"_s}};
    for (const auto &[name, caption] : expected) {
        auto *button = f.panel.findChild<QAbstractButton *>(name);
        QVERIFY2(button, qPrintable(name));
        QCOMPARE(button->accessibleName(), caption);
    }
    // Before any click Spyware already reads "Loaded", although its list is still empty. Rows that
    // don't touch Spyware therefore expect "Loaded" together with a count of 0.
    QCOMPARE(f.statuses(), (QStringList{u"Unloaded"_s, u"Loaded"_s, u"Unloaded"_s}));
    QVERIFY(!f.panel.findChildren<QLabel *>().isEmpty());

    if (const QString folder = qEnvironmentVariable("BRINDLE_SCREENSHOT_DIR"); !folder.isEmpty())
        saveScreenshot(f, folder);
}

void TestBlacklistOptionsPanel::buttons_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("statuses"); // Microsoft, Spyware, Banks/Corporations
    QTest::addColumn<QStringList>("counts");   // the same order
    QTest::addColumn<bool>("pollRuns");
    QTest::newRow("load Microsoft")
        << QStringList{u"Command5"_s} << QStringList{u"Loaded"_s, u"Loaded"_s, u"Unloaded"_s}
        << QStringList{u"2 (Microsoft) "_s, u"0 (Spyware) "_s, u"0 (Banks/Corporations) "_s}
        << true;
    QTest::newRow("load all three")
        << QStringList{u"Command5"_s, u"Command3"_s, u"Command4"_s}
        << QStringList{u"Loaded"_s, u"Loaded"_s, u"Loaded"_s}
        << QStringList{u"2 (Microsoft) "_s, u"1 (Spyware) "_s, u"3 (Banks/Corporations) "_s}
        << true;
    // Spyware and Banks are loaded and only Spyware is unloaded, so Banks must keep both its
    // "Loaded" status and its 3 entries.
    QTest::newRow("unload Spyware")
        << QStringList{u"Command3"_s, u"Command4"_s, u"Command8"_s}
        << QStringList{u"Unloaded"_s, u"Unloaded"_s, u"Loaded"_s}
        << QStringList{u"0 (Microsoft) "_s, u"0 (Spyware) "_s, u"3 (Banks/Corporations) "_s}
        << true;
    QTest::newRow("unload Microsoft and Banks")
        << QStringList{u"Command5"_s, u"Command4"_s, u"Command7"_s, u"Command9"_s}
        << QStringList{u"Unloaded"_s, u"Loaded"_s, u"Unloaded"_s}
        << QStringList{u"0 (Microsoft) "_s, u"0 (Spyware) "_s, u"0 (Banks/Corporations) "_s}
        << true;
    // The poll still runs at the end: the two loads turned it on, and unloading every list doesn't
    // turn it off.
    QTest::newRow("unload all") << QStringList{u"Command5"_s, u"Command3"_s, u"Command6"_s}
                                << QStringList{u"Unloaded"_s, u"Unloaded"_s, u"Unloaded"_s}
                                << QStringList{u"0 (Microsoft) "_s, u"0 (Spyware) "_s,
                                               u"0 (Banks/Corporations) "_s}
                                << true;
    // Without a load the poll stays off. The click still has a visible effect: it turns Spyware's
    // initial "Loaded" into "Unloaded".
    QTest::newRow("unloading leaves the poll alone")
        << QStringList{u"Command8"_s} << QStringList{u"Unloaded"_s, u"Unloaded"_s, u"Unloaded"_s}
        << QStringList{u"0 (Microsoft) "_s, u"0 (Spyware) "_s, u"0 (Banks/Corporations) "_s}
        << false;
}

void TestBlacklistOptionsPanel::buttons()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, statuses);
    QFETCH(QStringList, counts);
    QFETCH(bool, pollRuns);
    Fixture f;
    for (const QString &name : clicks)
        f.click(name);
    QCOMPARE(f.statuses(), statuses);
    QCOMPARE((QStringList{f.blacklists.countCaption(BlacklistCategory::Microsoft),
                          f.blacklists.countCaption(BlacklistCategory::Spyware),
                          f.blacklists.countCaption(BlacklistCategory::BanksCorporations)}),
             counts);
    QCOMPARE(f.blocker.pollEnabled(), pollRuns);
}

void TestBlacklistOptionsPanel::closeAsksTheWindowToShrink()
{
    Fixture f;
    // The fixture connects nothing to closeRequested, so the spy is what shows that one click
    // sends the signal exactly once.
    QSignalSpy close(&f.panel, &BlacklistOptionsPanel::closeRequested);
    f.click(u"Command2"_s);
    QCOMPARE(close.size(), 1);
}

// The panel is a widget, so the test needs the QApplication this macro creates. The .moc include
// below it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestBlacklistOptionsPanel)
#include "tst_blacklist_options_panel.moc"
