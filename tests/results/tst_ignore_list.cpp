/*
 * Checks how names travel from scan results into the ignore list and from there into
 * AntiIgnore.txt. The editor holds two lists: ignore entries, read from the file when the lists
 * are created, and last results, handed in by the caller. Names pass from the second to the first
 * by moveLastResult, or straight from ticked report rows through SolutionOptions. Changes stay in
 * memory until saveAndDiscard writes the file and drops both lists, so a test must read the
 * entries before a successful save. The matching rule is tested apart, without a file.
 */
#include "results_fixture.h"

#include "core/settings_store.h"
#include "core/status_box.h"
#include "results/ignore_list_editor.h"
#include "results/solution_options.h"
#include "scan/detection_list.h"
#include "scan/ignore_rule.h"
#include "support/file_size_limit.h"
#include "support/temp_program_folder.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

// Cuts the text at CR LF and drops the first piece, the header, so a box that holds nothing but
// its header gives an empty list.
QStringList statusLines(const StatusBox &box)
{
    return box.text().split(u"\r\n"_s).mid(1);
}

// The order of the members matters: they are built from top to bottom, and the settings need the
// folder's path, the editor needs the settings and the status box, and the options need all that
// stands above them except the folder and settings directly.
struct IgnoreFixture {
    TempProgramFolder folder;
    SettingsStore settings{folder.path()};
    StatusBox statusBox;
    IgnoreListEditor editor{settings, statusBox};
    ScanResultsFixture results;
    RecordingAttention attention;
    SolutionOptions options{results.report, results.detections, editor, attention};
};

} // namespace

class TestIgnoreList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matchingRule_data();
    void matchingRule();
    void scanFilterAgreesWithTheRule_data();
    void scanFilterAgreesWithTheRule();
    void creationReadsFileThenDetections();
    void doubleClickMovesOneEntry();
    void savingWritesEveryEntryWithCrLf_data();
    void savingWritesEveryEntryWithCrLf();
    void saveAddsTheStatusLineOnceAndDiscards();
    void failedSaveKeepsOldFileAndTheLists();
    void namesWithALineBreakAreRefused_data();
    void namesWithALineBreakAreRefused();
    void addCheckedMovesTickedRowsInOrder();
    void addCheckedWithNoTickedRowOnlyTells();
    void activeAgentAppendCreatesTheListsFirst();
    void lastResultsStopRepeatingAtTheirBound();
    void deleteCheckedProblemsNeedsATickedRow();
};

// An entry must equal the whole name, letter case aside. Blanks count, and a star is an ordinary
// character.
void TestIgnoreList::matchingRule_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    QTest::newRow("same") << u"virus.exe"_s << u"virus.exe"_s << true;
    QTest::newRow("case differs") << u"VIRUS.exe"_s << u"virus.EXE"_s << true;
    QTest::newRow("non-ASCII case") << u"ÜBEL.EXE"_s << u"übel.exe"_s << true;
    QTest::newRow("leading blank") << u" virus.exe"_s << u"virus.exe"_s << false;
    QTest::newRow("trailing blank") << u"virus.exe "_s << u"virus.exe"_s << false;
    QTest::newRow("part of the name") << u"virus"_s << u"virus.exe"_s << false;
    QTest::newRow("no wildcards") << u"*.exe"_s << u"virus.exe"_s << false;
    // A blank line in the file is kept as an empty entry, so an empty entry does reach the rule
    // and must match nothing.
    QTest::newRow("empty entry") << QString() << u"virus.exe"_s << false;
}

void TestIgnoreList::matchingRule()
{
    QFETCH(QString, entry);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(IgnoreRule::matches(entry, name), matches);
    // The entry stands second, so a match is found only if the check goes on past the first entry.
    // "other.dll" equals none of the names in the rows, so it cannot change the result.
    QCOMPARE(IgnoreRule::matchesAny({u"other.dll"_s, entry}, name), matches);
}

void TestIgnoreList::scanFilterAgreesWithTheRule_data()
{
    // Both tests run on the same rows, so a case added to matchingRule_data is checked against the
    // scan filter too.
    matchingRule_data();
}

// The scans' filter must drop exactly what the rule says; until it calls the
// rule itself, this keeps the two from drifting apart.
void TestIgnoreList::scanFilterAgreesWithTheRule()
{
    QFETCH(QString, entry);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    DetectionList detections;
    detections.append(FoundName{name, name.toUtf8(), {}});
    // removeIgnored returns how many names it dropped; with one name in the list that is 1 or 0.
    QCOMPARE(detections.removeIgnored({entry}), matches ? 1 : 0);
}

void TestIgnoreList::creationReadsFileThenDetections()
{
    IgnoreFixture f;
    // Three lines make three entries: the blank one is kept as an empty string, A.EXE is not
    // merged with a.exe, and the CR LF at the very end starts no fourth.
    f.folder.write(u"AntiIgnore.txt"_s, "a.exe\r\n\r\nA.EXE\r\n");
    f.editor.create({u"virus.exe"_s, u"spy.dll"_s});
    QVERIFY(f.editor.exists());
    QCOMPARE(f.editor.ignoreEntries(), (QStringList{u"a.exe"_s, QString(), u"A.EXE"_s}));
    QCOMPARE(f.editor.lastResultEntries(), (QStringList{u"virus.exe"_s, u"spy.dll"_s}));

    // A second creation while the lists exist reloads nothing.
    f.editor.moveLastResult(0);
    f.editor.create({u"other.exe"_s});
    // A reload would show other.exe here, and would lose virus.exe from the ignore entries, since
    // the move has not been written to the file.
    QCOMPARE(f.editor.lastResultEntries(), QStringList{u"spy.dll"_s});
    QCOMPARE(f.editor.ignoreEntries().last(), u"virus.exe"_s);
}

void TestIgnoreList::doubleClickMovesOneEntry()
{
    IgnoreFixture f;
    f.editor.create({u"one.exe"_s, u"two.exe"_s, u"one.exe"_s});
    f.editor.moveLastResult(-1); // nothing selected
    f.editor.moveLastResult(3);  // past the end
    QCOMPARE(f.editor.lastResultEntries().size(), 3);
    QVERIFY(f.editor.ignoreEntries().isEmpty());

    // The higher row goes first, because each move shifts the rows after it. Moving row 0 first
    // would leave two rows, and row 2 would then be past the end.
    f.editor.moveLastResult(2);
    f.editor.moveLastResult(0);
    QCOMPARE(f.editor.ignoreEntries(), (QStringList{u"one.exe"_s, u"one.exe"_s}));
    QCOMPARE(f.editor.lastResultEntries(), QStringList{u"two.exe"_s});
}

void TestIgnoreList::savingWritesEveryEntryWithCrLf_data()
{
    // "before" and "after" are the file's bytes. With emptyFirst the list is emptied; otherwise
    // virus.exe is moved into it, which is why those rows end with virus.exe.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("emptyFirst");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("empty stays 0 bytes") << QByteArray() << true << QByteArray();
    QTest::newRow("entries and a duplicate")
        << QByteArray("a.exe\r\nb.dll\r\na.exe\r\n") << false
        << QByteArray("a.exe\r\nb.dll\r\na.exe\r\nvirus.exe\r\n");
    // The old last line gets its CR LF on saving; without it the two names would run together as
    // a.exevirus.exe.
    QTest::newRow("last line without its end")
        << QByteArray("a.exe") << false << QByteArray("a.exe\r\nvirus.exe\r\n");
    QTest::newRow("emptied") << QByteArray("a.exe\r\n") << true << QByteArray();
}

void TestIgnoreList::savingWritesEveryEntryWithCrLf()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, emptyFirst);
    QFETCH(QByteArray, after);
    IgnoreFixture f;
    f.folder.write(u"AntiIgnore.txt"_s, before);
    f.editor.create(emptyFirst ? QStringList() : QStringList{u"virus.exe"_s});
    if (emptyFirst)
        f.editor.empty();
    else
        f.editor.moveLastResult(0);
    // Nothing reaches the file before the window closes.
    QCOMPARE(f.folder.read(u"AntiIgnore.txt"_s), before);
    QVERIFY(f.editor.saveAndDiscard());
    QCOMPARE(f.folder.read(u"AntiIgnore.txt"_s), after);
}

void TestIgnoreList::saveAddsTheStatusLineOnceAndDiscards()
{
    IgnoreFixture f;
    QSignalSpy discarded(&f.editor, &IgnoreListEditor::discarded);
    f.editor.create({u"virus.exe"_s});
    QVERIFY(f.editor.saveAndDiscard());
    QVERIFY(!f.editor.exists());
    QVERIFY(f.editor.lastResultEntries().isEmpty());
    // A second close of a window that is gone writes and says nothing.
    QVERIFY(f.editor.saveAndDiscard());
    // The second call also returns true, but adds neither a second status line nor a second
    // discarded signal.
    QCOMPARE(statusLines(f.statusBox), QStringList{u"Antivirus/Spyware Ignore List Saved."_s});
    QCOMPARE(discarded.count(), 1);
}

void TestIgnoreList::failedSaveKeepsOldFileAndTheLists()
{
    IgnoreFixture f;
    f.folder.write(u"AntiIgnore.txt"_s, "old.exe\r\n");
    QSignalSpy failures(&f.settings, &SettingsStore::writeFailed);
    f.editor.create({u"a-rather-long-name-that-fills-the-disk.exe"_s});
    f.editor.moveLastResult(0);
    bool saved = true;
    {
        // The new list needs 9 bytes for old.exe and 44 for the long name, each with its CR LF, so
        // 53 in all, well past 16. The inner block ends the limit before the checks below run.
        FileSizeLimit limit(16); // the disk "fills" mid-write
        saved = f.editor.saveAndDiscard();
    }
    QVERIFY(!saved);
    QCOMPARE(failures.count(), 1);
    QCOMPARE(f.folder.read(u"AntiIgnore.txt"_s), QByteArray("old.exe\r\n"));
    QVERIFY(f.editor.exists());
    // old.exe and the moved name are both still held, so the user's choice is not lost with the
    // failed write.
    QCOMPARE(f.editor.ignoreEntries().size(), 2);
    QVERIFY(statusLines(f.statusBox).isEmpty());
}

void TestIgnoreList::namesWithALineBreakAreRefused_data()
{
    QTest::addColumn<bool>("byDoubleClick"); // else by ticking the rows
    QTest::addColumn<QString>("name");
    QTest::newRow("double-click, LF") << true << u"two\nlines.exe"_s;
    QTest::newRow("double-click, CR") << true << u"two\rlines.exe"_s;
    QTest::newRow("ticked, LF") << false << u"two\nlines.exe"_s;
    QTest::newRow("ticked, CR LF") << false << u"two\r\nlines.exe"_s;
}

// The file keeps one name a line: such a name is refused, once, with the
// reason, and the names around it are saved.
void TestIgnoreList::namesWithALineBreakAreRefused()
{
    QFETCH(bool, byDoubleClick);
    QFETCH(QString, name);
    IgnoreFixture f;
    f.folder.write(u"AntiIgnore.txt"_s, "old.exe\r\n");
    const QStringList detections{u"before.exe"_s, name, u"after.exe"_s};
    // The detections feed the last results and the rows feed the ticking route; both are filled so
    // that either branch below can run on the same names.
    f.results.setDetections(detections);
    for (const QString &detection : detections)
        f.results.addRow(detection, true);
    if (byDoubleClick) {
        f.editor.create(detections);
        // The rows go from before, name, after to name, after. The refused name keeps row 0, so
        // after.exe has to be taken from row 1.
        f.editor.moveLastResult(0);
        f.editor.moveLastResult(0); // refused: it stays first
        f.editor.moveLastResult(1);
        QCOMPARE(f.editor.lastResultEntries(), QStringList{name});
    } else {
        f.options.addCheckedToIgnoreList();
        // Its row stays in the report, unticked.
        QCOMPARE(f.results.rowNames(), QStringList{name});
        QVERIFY(f.results.checkedNames().isEmpty());
    }
    QCOMPARE(f.editor.ignoreEntries(),
             (QStringList{u"old.exe"_s, u"before.exe"_s, u"after.exe"_s}));
    // The message shows the breaks as the visible text \r and \n. A raw CR LF in it would be cut
    // in two by statusLines and the comparison would fail.
    QString shown = name;
    shown.replace(u'\r', u"\\r"_s).replace(u'\n', u"\\n"_s);
    const QString refused = u"Not added to the ignore list: \""_s + shown +
                            u"\" holds a line break, and the ignore list keeps one name a line."_s;
    QCOMPARE(statusLines(f.statusBox), QStringList{refused});

    QVERIFY(f.editor.saveAndDiscard());
    QCOMPARE(f.folder.read(u"AntiIgnore.txt"_s),
             QByteArray("old.exe\r\nbefore.exe\r\nafter.exe\r\n"));
}

void TestIgnoreList::addCheckedMovesTickedRowsInOrder()
{
    IgnoreFixture f;
    f.folder.write(u"AntiIgnore.txt"_s, "kept.exe\r\n");
    const QStringList detections{u"r1.exe"_s, u"r2.exe"_s, u"r3.exe"_s, u"r4.exe"_s, u"r5.exe"_s};
    f.results.setDetections(detections);
    for (int row = 1; row <= 5; ++row)
        f.results.addRow(u"r%1.exe"_s.arg(row), row == 4 || row == 2);
    f.results.addRow(u"r2.exe"_s); // an unticked row of a moved name stays
    // A row detected by content goes by its name, like any other.
    f.results.tickContent(u"setup.exe"_s, "sample content");
    QSignalSpy requested(&f.options, &SolutionOptions::ignoreWindowRequested);

    // The lists have not been created yet: this call creates them, which reads kept.exe from the
    // file, before it adds the ticked names.
    f.options.addCheckedToIgnoreList();

    // Rows leave by their tick and not by their name: the ticked r2.exe is gone while the unticked
    // one stays at the end.
    QCOMPARE(f.results.rowNames(),
             (QStringList{u"r1.exe"_s, u"r3.exe"_s, u"r5.exe"_s, u"r2.exe"_s}));
    QCOMPARE(f.editor.ignoreEntries(),
             (QStringList{u"kept.exe"_s, u"r2.exe"_s, u"r4.exe"_s, u"setup.exe"_s}));
    QVERIFY(f.results.checkedNames().isEmpty());
    // Adding ticked rows takes nothing out of the last results, so r2.exe and r4.exe are still
    // there. Three names were added, yet the window is asked for once.
    QCOMPARE(f.editor.lastResultEntries(), detections);
    QCOMPARE(requested.count(), 1);
    QVERIFY(f.attention.shown.isEmpty());
}

void TestIgnoreList::addCheckedWithNoTickedRowOnlyTells()
{
    IgnoreFixture f;
    f.results.addRow(u"r1.exe"_s);
    QSignalSpy requested(&f.options, &SolutionOptions::ignoreWindowRequested);
    f.options.addCheckedToIgnoreList();
    QCOMPARE(
        f.attention.shown,
        QStringList{
            u"You must select atleast one problem if you want to add it to the ignore list."_s});
    // With nothing ticked the call stops before the lists are created, so a mere message does not
    // leave an open editor behind.
    QVERIFY(!f.editor.exists());
    QCOMPARE(f.results.rowNames(), QStringList{u"r1.exe"_s});
    QCOMPARE(requested.count(), 0);
}

void TestIgnoreList::activeAgentAppendCreatesTheListsFirst()
{
    IgnoreFixture f;
    f.folder.write(u"AntiIgnore.txt"_s, "a.exe\r\n");
    // The second argument fills the last results only when this call creates the lists; the first
    // is appended each time. So the first call gives scan.exe, new.exe, and the next adds just
    // another new.exe, three in all.
    f.editor.offerLastResults({u"new.exe"_s}, {u"scan.exe"_s});
    QCOMPARE(f.editor.ignoreEntries(), QStringList{u"a.exe"_s});
    QCOMPARE(f.editor.lastResultEntries(), (QStringList{u"scan.exe"_s, u"new.exe"_s}));
    f.editor.offerLastResults({u"new.exe"_s}, {u"scan.exe"_s});
    QCOMPARE(f.editor.lastResultEntries().size(), 3);
}

// The agent offers every report row after every pass: up to the bound the
// names stand as often as offered, beyond it only names not there yet join.
void TestIgnoreList::lastResultsStopRepeatingAtTheirBound()
{
    IgnoreFixture f;
    const int bound = IgnoreListEditor::kLastResultsBound;
    // Each pass adds two names, so bound / 2 passes reach the bound exactly; this needs an even
    // bound.
    for (int pass = 0; pass < bound / 2; ++pass)
        f.editor.offerLastResults({u"a.exe"_s, u"b.exe"_s}, {});
    QCOMPARE(f.editor.lastResultEntries().size(), bound);
    // a.exe and b.exe are already listed. The first new.exe joins, and the second then counts as
    // listed too, so the list grows by one.
    f.editor.offerLastResults({u"a.exe"_s, u"new.exe"_s, u"b.exe"_s, u"new.exe"_s}, {});
    QCOMPARE(f.editor.lastResultEntries().size(), bound + 1);
    QCOMPARE(f.editor.lastResultEntries().last(), u"new.exe"_s);
    f.editor.offerLastResults({u"new.exe"_s, u"a.exe"_s}, {});
    QCOMPARE(f.editor.lastResultEntries().size(), bound + 1);

    // Below the bound again (a.exe, b.exe and a.exe moved to the ignore
    // list), a name may repeat until the bound is reached.
    for (int moved = 0; moved < 3; ++moved)
        f.editor.moveLastResult(0);
    f.editor.offerLastResults({u"b.exe"_s, u"b.exe"_s, u"b.exe"_s}, {});
    QCOMPARE(f.editor.lastResultEntries().size(), bound);
    // After three moves the list is at bound - 2, so two of the three b.exe fit and the third is
    // dropped as a repeat. One b.exe was moved away before: with a bound of 10 that is 5 - 1 + 2 =
    // 6.
    QCOMPARE(f.editor.lastResultEntries().count(u"b.exe"_s), bound / 2 - 1 + 2);
}

void TestIgnoreList::deleteCheckedProblemsNeedsATickedRow()
{
    IgnoreFixture f;
    QSignalSpy confirm(&f.options, &SolutionOptions::deleteConfirmationRequested);
    f.results.addRow(u"r1.exe"_s);
    f.options.deleteCheckedProblems();
    QCOMPARE(f.attention.shown,
             QStringList{
                 u"You must select  one problem before proceeding with the deletion process."_s});
    QCOMPARE(confirm.count(), 0);
    f.results.report.setChecked(0, true);
    f.options.deleteCheckedProblems();
    // With a ticked row the call only asks for confirmation by signal, and the earlier message
    // stays the only one.
    QCOMPARE(confirm.count(), 1);
    QCOMPARE(f.attention.shown.size(), 1);
}

QTEST_GUILESS_MAIN(TestIgnoreList)
#include "tst_ignore_list.moc"
