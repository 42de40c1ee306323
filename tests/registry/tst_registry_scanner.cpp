/*
 * Drives the registry scanner over an in-memory registry and checks what it finds, deletes, loads
 * and reports, with no window. Most tests build a Fixture, whose scanner has its codes loaded by
 * the time the constructor ends, then call scan(), which starts the search and waits for its
 * finish signal. Results, caption, summary and status text are compared after that, since the
 * search runs on a worker thread. The hives fake supplies key names and records deletions and the
 * prompts fake records messages, so a test sees the scanner's effects on the outside through those
 * two.
 */
#include "registry/registry_scanner.h"
#include "registry/registry_search.h"
#include "support/event_deadline.h"
#include "support/fake_registry_hives.h"
#include "support/scripted_prompts.h"

#include <QtTest>

using namespace brindle;
using namespace Qt::StringLiterals;
using brindle::test::FakeRegistryHives;
using brindle::test::ScriptedPrompts;
using Root = RegistryHives::Root;
using Deletion = RegistryHives::Deletion;

namespace {

// The whole status text after a load or a clear. Later lines are appended to it, each led by its
// own line break, so expected texts are built by joining pieces to this one.
const QString kHeader = u" +--= Status Box =--+"_s;
const QString kScanning = u"\r\nScanning in progress...Please Wait.."_s;

// Nothing separates the first words from the number: summary(4) is "Scanning Complete4 Possible
// Problematic Registry Keys Detected.", and the tests compare it exactly so.
QString summary(int count)
{
    return u"Scanning Complete"_s + QString::number(count) +
           u" Possible Problematic Registry Keys Detected."_s;
}

// Used both for the count of one code while a scan runs and for the total at its end.
QString caption(int count)
{
    return QString::number(count) + u" Possible Problematic Registry Keys"_s;
}

// A loaded scanner over an in-memory registry, its codes as the database gives them.
struct Fixture {
    // The constructor's load() is the first call of the loader, so loads is 1 before a test's own
    // lines run. Fields of hives may still be changed afterwards, as a scan reads the registry
    // when it starts and not at load time.
    explicit Fixture(const QStringList &codes, const QStringList &machineKeys = {})
        : databaseCodes(codes)
    {
        // LocalMachine is the branch selected after a load, so a scan with no further setup reads
        // these keys.
        hives.keys[Root::LocalMachine] = machineKeys;
        scanner.load();
    }
    // Returns false when no finish arrives in time. The wait runs the event loop, which brings in
    // the worker thread's signals, and it counts just the signals that come while it is waiting;
    // so the finish has to arrive after startRegistryScan() has returned.
    bool scan()
    {
        QSignalSpy finished(&scanner, &RegistryScanner::scanFinished);
        scanner.startRegistryScan();
        return finished.wait(brindle::test::deadlineMs());
    }
    // Read afresh by the loader at each load(). Changing it in a test has no effect until the
    // scanner is loaded again.
    QStringList databaseCodes;
    int loads = 0;
    FakeRegistryHives hives;
    ScriptedPrompts prompts;
    // Declared last because it is built on hives and prompts, and its loader reaches databaseCodes
    // and loads through this. Members are destroyed in reverse order, so the scanner goes before
    // the things it uses.
    RegistryScanner scanner{hives, prompts, [this](QStringList &out, QString *) {
                                ++loads;
                                out = databaseCodes;
                                return true;
                            }};
};

} // namespace

// A slot ending in _data fills a table, and the slot without that ending runs once for each row.
// The object has no fields, so nothing is carried from one test to the next.
class TestRegistryScanner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matches_data();
    void matches();
    void scan_data();
    void scan();
    void captionShowsEachCodeThenTheTotal();
    void rootThatCannotBeOpened();
    void noRegistryAtAllIsToldOnce();
    void scanRunsOffTheCallingThread();
    void deleteSelectedKey();
    void deleteWithNothingSelected();
    void deleteRefused_data();
    void deleteRefused();
    void loadAndUnload();
    void codesThatCannotBeLoaded();
    void clearStatusBox();
};

// Mode 0 accepts a code anywhere in the name, mode 1 just a name equal to the code, and the row
// with mode 2 expects no match even for identical strings. Letters are compared without regard to
// case unless matchCase is set, which one row does.
void TestRegistryScanner::matches_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("match");
    QTest::newRow("portion") << u"Software"_s << u"twa"_s << 0 << false << true;
    QTest::newRow("capitals match small letters")
        << u"{abc-def}"_s << u"ABC"_s << 0 << false << true;
    QTest::newRow("match case keeps them apart")
        << u"{abc-def}"_s << u"ABC"_s << 0 << true << false;
    // The empty string is contained in every string, so in mode 0 an empty code finds each key;
    // the scan table follows the same case through a whole scan.
    QTest::newRow("empty code is part of every name")
        << u"System"_s << QString() << 0 << false << true;
    QTest::newRow("not contained") << u"System"_s << u"Systems"_s << 0 << false << false;
    QTest::newRow("whole name") << u"System"_s << u"system"_s << 1 << false << true;
    QTest::newRow("whole name, portion only") << u"System"_s << u"sys"_s << 1 << false << false;
    QTest::newRow("unknown mode matches nothing")
        << u"System"_s << u"System"_s << 2 << false << false;
}

// Each row goes through both the single comparison and the list search, so the two have to agree.
// searchAll() gives one list for each code, hence a size of 1 here.
void TestRegistryScanner::matches()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(int, mode);
    QFETCH(bool, matchCase);
    QFETCH(bool, match);
    QCOMPARE(RegistrySearch::matches(name, code, mode, matchCase), match);
    const QList<QStringList> all =
        RegistrySearch::searchAll({u"Other"_s, name}, {code}, mode, matchCase);
    QCOMPARE(all.size(), 1);
    // Looks for the name instead of comparing the whole list, because "Other" may match too, as it
    // does for the empty code.
    QCOMPARE(all.first().contains(name), match);
}

// Expected results run code by code, and within one code in the order of the keys. Names keep the
// registry's spelling, whatever letters the code is written in.
void TestRegistryScanner::scan_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("results");
    const QStringList keys{u"Software"_s, u"System"_s, u"{d27cdb6e-ae6d}"_s,
                           u"Toolbar{D27CDB6E}"_s};
    QTest::newRow("no codes") << QStringList{} << keys << QStringList{};
    QTest::newRow("no keys") << QStringList{u"x"_s} << QStringList{} << QStringList{};
    QTest::newRow("capital code finds small letters, spelt as the registry spells them")
        << QStringList{u"D27CDB6E"_s} << keys
        << QStringList{u"{d27cdb6e-ae6d}"_s, u"Toolbar{D27CDB6E}"_s};
    // "toolbar" finds the fourth key, "zzz" finds nothing and "{D27" finds the third and fourth,
    // so the list has 0 + 1 + 0 + 2 = 3 entries with Toolbar{D27CDB6E} first and last.
    QTest::newRow("a key matched by two codes is listed twice")
        << QStringList{u"toolbar"_s, u"zzz"_s, u"{D27"_s} << keys
        << QStringList{u"Toolbar{D27CDB6E}"_s, u"{d27cdb6e-ae6d}"_s, u"Toolbar{D27CDB6E}"_s};
    QTest::newRow("an empty code lists every key") << QStringList{QString()} << keys << keys;
}

void TestRegistryScanner::scan()
{
    QFETCH(QStringList, codes);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, results);
    Fixture fixture(codes, keys);
    QSignalSpy appended(&fixture.scanner, &RegistryScanner::resultsAppended);
    QVERIFY(fixture.scan());
    QCOMPARE(fixture.scanner.results(), results);
    // Joins the pieces sent by resultsAppended. They must add up to results(), so that a view
    // which just appends them ends with the same list.
    QStringList shown;
    for (const QList<QVariant> &signal : appended)
        shown += signal.first().toStringList();
    QCOMPARE(shown, results);
    QCOMPARE(fixture.scanner.resultsCaption(), caption(results.size()));
    QCOMPARE(fixture.scanner.summary(), summary(results.size()));
    QCOMPARE(fixture.scanner.statusText(),
             kHeader + kScanning + u"\r\n"_s + summary(results.size()));
    // The last code is left in FindWhat() whether or not it found anything; with no codes it stays
    // empty.
    QCOMPARE(fixture.scanner.FindWhat(), codes.isEmpty() ? QString() : codes.last());
    QVERIFY(fixture.prompts.shown.isEmpty());
    QVERIFY(!fixture.scanner.isScanning());
    // A key never changes the registry by being found.
    QVERIFY(fixture.hives.deleted.isEmpty());
}

// The caption gives each code's own count and not a running one. "a" is in all three names (3),
// "zzz" in none (0), "s" in Sigma alone (1), and the last caption is the total, 3 + 0 + 1 = 4.
void TestRegistryScanner::captionShowsEachCodeThenTheTotal()
{
    Fixture fixture({u"a"_s, u"zzz"_s, u"s"_s}, {u"Alpha"_s, u"Beta"_s, u"Sigma"_s});
    QSignalSpy captions(&fixture.scanner, &RegistryScanner::resultsCaptionChanged);
    QVERIFY(fixture.scan());
    QStringList seen;
    for (const QList<QVariant> &signal : captions)
        seen << signal.first().toString();
    QCOMPARE(seen, (QStringList{caption(3), caption(0), caption(1), caption(4)}));

    // A second scan starts from an empty list.
    QVERIFY(fixture.scan());
    // Would be 8 if the first scan's four results were kept.
    QCOMPARE(fixture.scanner.results().size(), 4);
    QVERIFY(fixture.scanner.statusText().endsWith(kScanning + u"\r\n"_s + summary(4)));
}

// A closed root doesn't stop the scan: each of the three codes prompts, the scan still finishes,
// and the summary counts 0. The note of the hives goes into the status text once, not once per
// code.
void TestRegistryScanner::rootThatCannotBeOpened()
{
    Fixture fixture({u"a"_s, u"b"_s, u"c"_s});
    fixture.hives.opened[Root::LocalMachine] = false;
    fixture.hives.notes[Root::LocalMachine] = {u"/home/u/.wine/system.reg does not exist."_s};
    QVERIFY(fixture.scan());
    QCOMPARE(fixture.prompts.shown.size(), 3); // once per code
    for (const ScriptedPrompts::Shown &shown : fixture.prompts.shown) {
        QCOMPARE(shown.title, u"Search Registry Keys"_s);
        QCOMPARE(shown.text, u"Cannot open key."_s);
    }
    QCOMPARE(fixture.scanner.statusText(),
             kHeader + kScanning + u"\r\n/home/u/.wine/system.reg does not exist.\r\n"_s +
                 summary(0));
    QCOMPARE(fixture.scanner.resultsCaption(), caption(0));
}

// The root is closed as in the test before, but noRegistry is filled as well. Its text then takes
// the place of "Cannot open key.", and three codes give a single prompt. The note still goes to
// the status text.
void TestRegistryScanner::noRegistryAtAllIsToldOnce()
{
    Fixture fixture({u"a"_s, u"b"_s, u"c"_s});
    fixture.hives.opened[Root::LocalMachine] = false;
    fixture.hives.notes[Root::LocalMachine] = {
        u"No Wine registry: /home/u/.wine is not a folder."_s};
    fixture.hives.noRegistry = u"No Wine prefix was found at /home/u/.wine."_s;
    QVERIFY(fixture.scan());
    QCOMPARE(fixture.prompts.shown.size(), 1); // once, not once per code
    QCOMPARE(fixture.prompts.shown.at(0).title, u"Search Registry Keys"_s);
    QCOMPARE(fixture.prompts.shown.at(0).text, u"No Wine prefix was found at /home/u/.wine."_s);
    QCOMPARE(fixture.scanner.statusText(),
             kHeader + kScanning + u"\r\nNo Wine registry: /home/u/.wine is not a folder.\r\n"_s +
                 summary(0));
    QCOMPARE(fixture.scanner.resultsCaption(), caption(0));
}

void TestRegistryScanner::scanRunsOffTheCallingThread()
{
    // The registry is read on a worker thread; the window's thread only sees signals.
    class ThreadNoting final : public RegistryHives {
    public:
        // Notes the calling thread, which is why readOn is mutable: this method is const. The test
        // looks at readOn after scanFinished has arrived.
        Listing subKeys(Root, const std::atomic_bool *) const override
        {
            readOn = QThread::currentThread();
            // An opened root with one key; "Key" contains the code "k" once case is ignored, so
            // the scan has one result to show.
            return {true, {u"Key"_s}, {}, {}};
        }
        DeleteOutcome deleteSubKey(Root, const QString &) override { return {}; }
        mutable QThread *readOn = nullptr;
    } hives;
    ScriptedPrompts prompts;
    RegistryScanner scanner(hives, prompts, [](QStringList &out, QString *) {
        out = {u"k"_s};
        return true;
    });
    scanner.load();
    QSignalSpy scanning(&scanner, &RegistryScanner::scanningChanged);
    QSignalSpy finished(&scanner, &RegistryScanner::scanFinished);
    scanner.startRegistryScan();
    // Busy from the moment the first call returns, before the event loop has run. The second call
    // below meets this state.
    QVERIFY(scanner.isScanning());
    scanner.startRegistryScan(); // a second click while busy starts nothing
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    QCOMPARE(finished.size(), 1);
    // Null would mean that the registry was not read at all, so both conditions are needed.
    QVERIFY(hives.readOn && hives.readOn != QThread::currentThread());
    QCOMPARE(scanning.size(), 2);
    QCOMPARE(scanning.at(0).first().toBool(), true);
    QCOMPARE(scanning.at(1).first().toBool(), false);
    QCOMPARE(scanner.results(), QStringList{u"Key"_s});
}

// Both codes find the same two keys, so BadKey stands in rows 0 and 2 and OtherBad in rows 1 and
// 3. Deleting either row of a key must delete it once in the registry and take both of its rows
// from the list.
void TestRegistryScanner::deleteSelectedKey()
{
    Fixture fixture({u"bad"_s, u"BAD"_s}, {u"Software"_s, u"BadKey"_s, u"OtherBad"_s});
    QVERIFY(fixture.scan());
    QCOMPARE(fixture.scanner.results(),
             (QStringList{u"BadKey"_s, u"OtherBad"_s, u"BadKey"_s, u"OtherBad"_s}));
    QSignalSpy reset(&fixture.scanner, &RegistryScanner::resultsReset);
    fixture.scanner.deleteRegistryProblem(2);
    QCOMPARE(fixture.hives.deleted, QStringList{u"HKEY_LOCAL_MACHINE\\BadKey"_s});
    // Both listings of the key go; the caption follows, the summary stays the scan's.
    QCOMPARE(fixture.scanner.results(), (QStringList{u"OtherBad"_s, u"OtherBad"_s}));
    QCOMPARE(reset.size(), 1);
    QCOMPARE(fixture.scanner.resultsCaption(), caption(2));
    QCOMPARE(fixture.scanner.summary(), summary(4));
    // The status line ends the key's path with a backslash, while the path recorded by the fake
    // has none.
    QVERIFY(fixture.scanner.statusText().endsWith(
        u"\r\nRegistry key deleted: HKEY_LOCAL_MACHINE\\BadKey\\"_s));

    // Gone already (deleted elsewhere): it leaves the list too.
    fixture.hives.keys[Root::LocalMachine].removeAll(u"OtherBad"_s);
    // Row 0 is now the first OtherBad. Its key was taken out of the fake directly, so the scanner
    // learns that it is gone from the answer to its own delete.
    fixture.scanner.deleteRegistryProblem(0);
    QVERIFY(fixture.scanner.results().isEmpty());
    QVERIFY(fixture.scanner.statusText().endsWith(
        u"\r\nRegistry key already gone: HKEY_LOCAL_MACHINE\\OtherBad\\"_s));
}

void TestRegistryScanner::deleteWithNothingSelected()
{
    Fixture fixture({u"a"_s}, {u"Alpha"_s});
    QVERIFY(fixture.scan());
    const QString before = fixture.scanner.statusText();
    // With one result in the list, -1 is no selection, 1 is the first row past the end and 5 lies
    // further out. Each is turned away before the hives are asked.
    for (int row : {-1, 1, 5}) {
        fixture.scanner.deleteRegistryProblem(row);
        QVERIFY(fixture.hives.deleted.isEmpty());
        QCOMPARE(fixture.scanner.results(), QStringList{u"Alpha"_s});
    }
    QCOMPARE(
        fixture.scanner.statusText(),
        before +
            QString(
                u"\r\nNo registry key selected: click a search result first, then Delete Registry Problem."_s)
                .repeated(3));
    QVERIFY(fixture.prompts.shown.isEmpty());
}

// The outcome is stored as an int and turned back into a Deletion by deleteRefused().
void TestRegistryScanner::deleteRefused_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("detail");
    QTest::newRow("protected")
        << int(Deletion::Protected)
        << u"HKEY_LOCAL_MACHINE\\Software\\ holds a whole part of the registry and cannot be deleted."_s;
    QTest::newRow("wine running") << int(Deletion::RegistryBusy)
                                  << u"Wine is running in /p and would undo the change."_s;
    QTest::newRow("write failed") << int(Deletion::Failed)
                                  << u"/p/system.reg cannot be written: No space left on device"_s;
}

void TestRegistryScanner::deleteRefused()
{
    QFETCH(int, result);
    QFETCH(QString, detail);
    Fixture fixture({u"o"_s}, {u"Software"_s, u"Foo"_s});
    QVERIFY(fixture.scan());
    fixture.hives.refusal = {Deletion(result), detail};
    fixture.scanner.deleteRegistryProblem(0);
    // The attempt did reach the hives, so the refusal is theirs and not a check made by the
    // scanner beforehand. After it, list and caption must be as the scan left them.
    QCOMPARE(fixture.hives.deleted.size(), 1);
    QCOMPARE(fixture.scanner.results(), (QStringList{u"Software"_s, u"Foo"_s}));
    QCOMPARE(fixture.scanner.resultsCaption(), caption(2));
    QVERIFY(fixture.scanner.statusText().endsWith(u"\r\nRegistry key not deleted: "_s + detail));
}

void TestRegistryScanner::loadAndUnload()
{
    Fixture fixture({u"one"_s, u"two"_s}, {u"One"_s});
    QCOMPARE(fixture.loads, 1);
    QCOMPARE(fixture.scanner.registryCodeList(), (QStringList{u"one"_s, u"two"_s}));
    QCOMPARE(fixture.scanner.searchBranch(), Root::LocalMachine);
    QCOMPARE(RegistryScanner::branchNames(),
             (QStringList{u"HKEY_LOCAL_MACHINE"_s, u"HKEY_USERS"_s}));
    // Mode 0 is the one mode with a name here, although RegistrySearch::matches() also knows mode
    // 1.
    QCOMPARE(RegistryScanner::modeNames(), QStringList{u"Portion"_s});
    QCOMPARE(fixture.scanner.SearchMode(), 0);
    QVERIFY(!fixture.scanner.MatchCase());
    QVERIFY(fixture.scanner.FindWhat().isEmpty());
    QCOMPARE(fixture.scanner.statusText(), kHeader);

    // Index 1 of branchNames() is HKEY_USERS, so the next scan reads Root::Users.
    fixture.scanner.selectBranch(1);
    fixture.scanner.setMatchCase(true);
    fixture.hives.keys[Root::Users] = {u".Default"_s, u"S-1-5-21-0-0-0-1000"_s};
    // The new code would match the second key, which ends in 1000. An empty result therefore shows
    // that the scan kept to "one" and "two".
    fixture.databaseCodes = {u"1000"_s};
    QVERIFY(fixture.scan());
    QCOMPARE(fixture.scanner.results(), QStringList{}); // the codes are the ones loaded before
    fixture.scanner.unload();
    QVERIFY(fixture.scanner.registryCodeList().isEmpty());
    QVERIFY(fixture.scanner.results().isEmpty());
    QVERIFY(!fixture.scanner.isLoaded());

    // Loading again reads the database afresh and starts from the first branch.
    fixture.scanner.load();
    // From here on, the code list has to be the new one, and the branch and match-case choices
    // made before unload() must be back at their defaults.
    QCOMPARE(fixture.loads, 2);
    QCOMPARE(fixture.scanner.registryCodeList(), QStringList{u"1000"_s});
    QCOMPARE(fixture.scanner.searchBranch(), Root::LocalMachine);
    QVERIFY(!fixture.scanner.MatchCase());
}

// The loader fills in part of a list, sets an error and returns false. The return value decides:
// the partial list is dropped and the error text goes to the status box. It needs its own scanner,
// as Fixture's loader succeeds each time.
void TestRegistryScanner::codesThatCannotBeLoaded()
{
    FakeRegistryHives hives;
    ScriptedPrompts prompts;
    RegistryScanner scanner(hives, prompts, [](QStringList &out, QString *error) {
        out = {u"partial"_s};
        *error = u"RegBase.mdb is damaged."_s;
        return false;
    });
    scanner.load();
    QVERIFY(scanner.registryCodeList().isEmpty());
    QCOMPARE(scanner.statusText(),
             kHeader + u"\r\nThe registry codes could not be loaded: RegBase.mdb is damaged."_s);
}

void TestRegistryScanner::clearStatusBox()
{
    Fixture fixture({u"a"_s}, {u"Alpha"_s});
    QVERIFY(fixture.scan());
    QSignalSpy changed(&fixture.scanner, &RegistryScanner::statusTextChanged);
    fixture.scanner.clearStatusBox();
    QCOMPARE(fixture.scanner.statusText(), kHeader);
    // One signal for the whole change, so a view is told once.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(fixture.scanner.results(), QStringList{u"Alpha"_s}); // the results stay
}

// No GUI application is made; the event loop that wait() runs is enough. The include below is
// needed because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestRegistryScanner)
#include "tst_registry_scanner.moc"
