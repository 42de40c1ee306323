/*
 * Checks how the list of scan locations is edited, saved and read back, using a temporary program
 * folder and no windows. The fixture connects ScanLocations to scripted prompts and to recorders
 * for sound and attention messages: a test queues its answers, calls the operation, then compares
 * the entries, the file and what was shown. The default location is tested without the fixture, as
 * it is a static function that needs only a settings store.
 */
#include "results_fixture.h"

#include "core/settings_store.h"
#include "core/sound_cue.h"
#include "core/sound_mode.h"
#include "results/scan_locations.h"
#include "support/recording_sound_output.h"
#include "support/scripted_prompts.h"
#include "support/temp_program_folder.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

// Members are built in the order they are declared, and later ones take earlier ones as arguments,
// so locations has to stay last and folder first.
struct LocationsFixture {
    // Sound is switched on because a test expects the recorder to hold the cue that was played.
    LocationsFixture() { soundMode.set(SoundMode::onPermanently()); }

    TempProgramFolder folder;
    SettingsStore settings{folder.path()};
    ScriptedPrompts prompts;
    RecordingSoundOutput soundOutput;
    SoundMode soundMode;
    SoundCue sound{soundOutput, folder.path(), soundMode};
    RecordingAttention attention;
    ScanLocations locations{{settings, prompts, sound, attention}};
};

} // namespace

class TestScanLocations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addOpensOnTheSelectedEntry_data();
    void addOpensOnTheSelectedEntry();
    void addTwiceGivesTwoEntries();
    void removeAsksFirst_data();
    void removeAsksFirst();
    void saveWritesTheListAndSelectsTheLast_data();
    void saveWritesTheListAndSelectsTheLast();
    void failedSaveKeepsTheOldFile();
    void defaultScanLocation_data();
    void defaultScanLocation();
};

void TestScanLocations::addOpensOnTheSelectedEntry_data()
{
    // A selected row of -1 means no selection, and the dialog then gets no initial folder;
    // otherwise it opens on the selected entry, so row 1 gives /mnt.
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("initialFolder");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("nothing selected, a folder")
        << -1 << QString() << u"/home/u/docs/"_s
        << QStringList{u"/"_s, u"/mnt"_s, u"/home/u/docs"_s};
    // The chosen folder goes to the end of the list, even when it is there already: the root ends
    // up both first and last.
    QTest::newRow("selected entry, the root")
        << 1 << u"/mnt"_s << u"/"_s << QStringList{u"/"_s, u"/mnt"_s, u"/"_s};
    QTest::newRow("cancelled") << 0 << u"/"_s << QString() << QStringList{u"/"_s, u"/mnt"_s};
}

void TestScanLocations::addOpensOnTheSelectedEntry()
{
    QFETCH(int, selected);
    QFETCH(QString, initialFolder);
    QFETCH(QString, answer);
    QFETCH(QStringList, after);
    LocationsFixture f;
    f.locations.setEntries({u"/"_s, u"/mnt"_s});
    f.locations.setSelectedRow(selected);
    f.prompts.folderAnswers.enqueue(answer);
    f.locations.addScanLocation();
    // The cue belongs to opening the dialog, so it is expected in the cancelled row too.
    QCOMPARE(f.soundOutput.played, QStringList{u"piclocation.WAV"_s});
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.prompts.shown.first().kind, u"folder"_s);
    // The folder dialog shows the title without its keyboard-mnemonic "&".
    QCOMPARE(f.prompts.shown.first().title,
             u"Select A Location To Scan: Here you can scan network drives and folders."_s);
    QCOMPARE(f.prompts.shown.first().initialFolder, initialFolder);
    QCOMPARE(f.locations.entries(), after);
}

void TestScanLocations::addTwiceGivesTwoEntries()
{
    LocationsFixture f;
    f.prompts.folderAnswers.enqueue(u"/data"_s);
    f.prompts.folderAnswers.enqueue(u"/data"_s);
    f.locations.addScanLocation();
    f.locations.addScanLocation();
    QCOMPARE(f.locations.entries(), (QStringList{u"/data"_s, u"/data"_s}));
    QVERIFY(f.locations.saveScanList());
    // Duplicates are kept in the file as well as in the list, one line each.
    QCOMPARE(f.folder.read(u"scanlist.txt"_s), QByteArray("/data\r\n/data\r\n"));
}

void TestScanLocations::removeAsksFirst_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("asked");
    const QStringList all{u"/"_s, u"/mnt"_s, u"/home"_s};
    QTest::newRow("yes") << 1 << true << QStringList{u"/"_s, u"/home"_s} << true;
    QTest::newRow("no keeps entry and place") << 1 << false << all << true;
    // A yes is queued here too, but with row -1 no question may be asked and nothing is removed.
    QTest::newRow("no selection") << -1 << true << all << false;
}

void TestScanLocations::removeAsksFirst()
{
    QFETCH(int, row);
    QFETCH(bool, yes);
    QFETCH(QStringList, after);
    QFETCH(bool, asked);
    LocationsFixture f;
    f.locations.setEntries({u"/"_s, u"/mnt"_s, u"/home"_s});
    // The selection is on /home, not on the row being removed. Taking out row 1 shifts /home from
    // row 2 to row 1, and the selected row has to follow it.
    f.locations.setSelectedRow(2);
    f.prompts.yesNoAnswers.enqueue(yes);
    f.locations.removeScanLocation(row);
    QCOMPARE(f.locations.entries(), after);
    QCOMPARE(f.prompts.shown.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(f.prompts.shown.first().text,
                 u"Are you sure you want to remove list item: /mnt"_s);
    // The selection stays on the same entry.
    QCOMPARE(f.locations.entries().at(f.locations.selectedRow()), u"/home"_s);
}

void TestScanLocations::saveWritesTheListAndSelectsTheLast_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QStringList() << QByteArray();
    // Spaces and commas are written as they are, without quotes, since each line holds one whole
    // entry.
    QTest::newRow("entries") << QStringList{u"/"_s, u"/media/usb stick"_s, u"/home/a,b"_s}
                             << QByteArray("/\r\n/media/usb stick\r\n/home/a,b\r\n");
}

void TestScanLocations::saveWritesTheListAndSelectsTheLast()
{
    QFETCH(QStringList, entries);
    QFETCH(QByteArray, bytes);
    LocationsFixture f;
    // The old line must be gone afterwards: saving replaces the file and does not add to it.
    f.folder.write(u"scanlist.txt"_s, "/old\r\n");
    f.locations.setEntries(entries);
    QVERIFY(f.locations.saveScanList());
    QCOMPARE(f.folder.read(u"scanlist.txt"_s), bytes);
    // Three entries select row 2; an empty list gives -1, which is no selection.
    QCOMPARE(f.locations.selectedRow(), int(entries.size()) - 1);
    QCOMPARE(f.attention.shown,
             QStringList{u"Scan que list saved. This list will be used for every scan from now "
                         "on until changed."_s});
}

void TestScanLocations::failedSaveKeepsTheOldFile()
{
    LocationsFixture f;
    f.folder.write(u"scanlist.txt"_s, "/old\r\n");
    QSignalSpy failures(&f.settings, &SettingsStore::writeFailed);
    // The file holds one entry per line, so a line break inside a name would read back as two
    // locations. The save is refused instead.
    f.locations.setEntries({u"/media/two\nlines"_s});
    QVERIFY(!f.locations.saveScanList());
    QCOMPARE(failures.count(), 1);
    // A refused save leaves the earlier list as it was and shows no message that it was saved.
    QCOMPARE(f.folder.read(u"scanlist.txt"_s), QByteArray("/old\r\n"));
    QVERIFY(f.attention.shown.isEmpty());
}

void TestScanLocations::defaultScanLocation_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("location");
    QTest::newRow("missing file") << QByteArray() << u"/"_s;
    QTest::newRow("no value") << QByteArray("\r\n") << u"/"_s;
    // The last value counts even when it is empty: the result is the fallback and not the earlier
    // /home.
    QTest::newRow("an empty value") << QByteArray("\"/home\"\r\n\"\"\r\n") << u"/"_s;
    // The comma is inside the quotes, so it is part of the path and does not split the value.
    QTest::newRow("last value wins")
        << QByteArray("\"/home\"\r\n\"/data, old\"\r\n") << u"/data, old"_s;
}

void TestScanLocations::defaultScanLocation()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, location);
    TempProgramFolder folder;
    // The row without bytes stands for a missing file, so nothing is written for it.
    if (!file.isEmpty())
        folder.write(u"Scanlocation.txt"_s, file);
    // The second argument is the fallback, which the first three rows expect to get back.
    QCOMPARE(ScanLocations::defaultScanLocation(SettingsStore(folder.path()), u"/"_s), location);
}

// No widgets are created here, so the test runs without a display.
QTEST_GUILESS_MAIN(TestScanLocations)
#include "tst_scan_locations.moc"
