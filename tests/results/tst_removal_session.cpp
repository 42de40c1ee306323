#include "removal_fixture.h"
#include "support/event_deadline.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

// Uses lstat so that a link in the last place counts as itself, even when its target is gone.
// Links in the folders leading there are still followed. Folders count as existing, and so does
// anything else with a name; any lstat error reads as absent.
bool exists(const QString &path)
{
    struct stat status {};
    return lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// Compared as a whole line. The tests expect it once for a removal, however many files went, and
// not at all when nothing was deleted.
const QString kDeleted = u"Detected file has been deleted."_s;

// A file that cannot be opened and an empty file both give an empty array, so this can only prove
// content when the expected bytes are not empty, such as "one" and "two" below.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QtTest runs each private slot as a test, and runs a slot with a _data partner once for every
// row. There are no members and no init or cleanup: the fixture is a local of each test, so
// nothing carries over from one test or row to the next.
class TestRemovalSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void searchListsAndSaysSo();
    void searchingAgainListsEachInstanceOnce();
    void noDrivesKeepsThePreviousRoots();
    void searchWaitsForTheDisks();
    void closedWindowStartsAfresh();
    void deleteAllDeletesUnprotectedAndSearchesAgain();
    void aContentRowDeletesThatContentOnly_data();
    void aContentRowDeletesThatContentOnly();
    void deleteAllAnsweredNoChangesNothing();
    void deleteAllOnAnEmptyList();
    void deleteSingleNeedsAPick();
    void deleteSingleAndTheStalePick();
    void failuresAreToldOnePerFile();
    void clipboardTextIsEveryEntryWithCrLf();
    void removalKeepsInTheQuarantine_data();
    void removalKeepsInTheQuarantine();
    void aFileTheQuarantineCannotTakeIsDeleted();
    void aContentRowIsKeptWithItsSignature();
    void folderSwappedForALinkAfterTheSearch_data();
    void folderSwappedForALinkAfterTheSearch();
};

void TestRemovalSession::searchListsAndSaysSo()
{
    RemovalFixture f;
    f.drive1.file("a/virus.exe");
    f.drive3.file("VIRUS.EXE");
    f.drive2.file("spy.dll");
    f.results.tick(u"virus.exe"_s);
    f.results.tick(u"spy.dll"_s);
    QSignalSpy status(f.session.get(), &RemovalSession::statusLineChanged);
    QSignalSpy searching(f.session.get(), &RemovalSession::searchingChanged);
    // The checks below read the list and the signal counts straight away, so they rely on search()
    // coming back only after the search has ended.
    QVERIFY(f.search());
    // Entries are grouped by ticked row first and by drive second: both virus.exe hits, from
    // drives 1 and 3, come before spy.dll from drive 2. Names match without regard to case, while
    // the listed path keeps the spelling found on disk.
    QCOMPARE(f.listed(),
             (QStringList{f.drive1.root() + u"/a/virus.exe"_s, f.drive3.root() + u"/VIRUS.EXE"_s,
                          f.drive2.root() + u"/spy.dll"_s}));
    // With several rows ticked, the current problem is the last one, not the first.
    QCOMPARE(f.session->currentProblem(), u"spy.dll"_s);
    QCOMPARE(f.session->driveRootList(), f.drives.roots);
    // Two changes for a whole search: the "please wait" line, then the outcome. Only the spy still
    // holds the first, since statusLine() has moved on by now.
    QCOMPARE(status.count(), 2);
    QCOMPARE(status.at(0).at(0).toString(),
             u"Searching for ALL Instances of the selected problem, please wait."_s);
    QCOMPARE(f.session->statusLine(), u"ALL instances found, ready for deletion process."_s);
    QCOMPARE(searching.count(), 2);
    // A search fills the list but picks nothing; a pick needs selectInstance().
    QVERIFY(f.session->selectedInstance().file.path.isEmpty());
}

void TestRemovalSession::searchingAgainListsEachInstanceOnce()
{
    RemovalFixture f;
    f.drive1.file("virus.exe");
    f.drive2.file("x/virus.exe");
    f.results.tick(u"virus.exe"_s);
    QVERIFY(f.search());
    const QStringList first = f.listed();
    QCOMPARE(first.size(), 2);

    // A second request while the first search runs starts nothing.
    QSignalSpy finished(f.session.get(), &RemovalSession::searchFinished);
    // The spy above is made after the first search, so it counts only what these two calls cause.
    f.session->searchInstances();
    f.session->searchInstances();
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    // The first wait consumes the one expected end. This one must run out its 300 ms, because a
    // second search that had merely been queued would end in that time and make the count 2.
    QVERIFY(!finished.wait(300));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(f.listed(), first);
}

void TestRemovalSession::noDrivesKeepsThePreviousRoots()
{
    RemovalFixture f;
    f.drive1.file("virus.exe");
    f.results.tick(u"virus.exe"_s);
    const QStringList roots = f.drives.roots;
    // Cleared before any search, so there are no earlier roots to fall back on: the user is told,
    // and the search still ends, with an empty list.
    f.drives.roots.clear();
    QVERIFY(f.search());
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.prompts.shown.first().text, u"No Drives were found!"_s);
    QCOMPARE(f.prompts.shown.first().icon, Prompts::Icon::Error);
    QVERIFY(f.listed().isEmpty());
    QCOMPARE(f.session->statusLine(),
             u"All instances of selected problem have been deleted.  :)"_s);

    f.drives.roots = roots;
    QVERIFY(f.search());
    QCOMPARE(f.listed().size(), 1);
    // Now a search with real roots has gone before. Clearing the drives again leaves the session
    // with those roots, and the file on the first drive is found through them.
    f.drives.roots.clear();
    QVERIFY(f.search());
    QCOMPARE(f.session->driveRootList(), roots);
    QCOMPARE(f.listed().size(), 1);
}

// The search is one of the program's disk jobs: while another job holds the
// disks it waits, says so, and starts by itself as soon as they are free; it
// gives them back when it ends.
void TestRemovalSession::searchWaitsForTheDisks()
{
    RemovalFixture f;
    f.drive1.file("virus.exe");
    f.results.tick(u"virus.exe"_s);
    QSignalSpy started(&f.diskJobs, &DiskJobCoordinator::jobStarted);
    QSignalSpy ended(&f.diskJobs, &DiskJobCoordinator::jobEnded);
    // Another job must hold the disks before the search asks for them, otherwise the search would
    // start at once and never wait.
    QCOMPARE(f.diskJobs.request(DiskJob::AgentPass, {}), DiskJobCoordinator::Outcome::Started);

    QSignalSpy finished(f.session.get(), &RemovalSession::searchFinished);
    f.session->searchInstances();
    // Waiting is a part of searching, not a state beside it: both flags are true until the disks
    // come free.
    QVERIFY(f.session->isWaiting());
    QVERIFY(f.session->isSearching()); // the buttons wait with it
    QCOMPARE(f.session->statusLine(), RemovalSession::waitingText());
    f.session->searchInstances();       // asked again (the window came to the front): still one
    QVERIFY(f.statusLines().isEmpty()); // the window says it, not the status box

    // Nothing calls searchInstances() after this. Giving up the disks is what starts the queued
    // search.
    f.diskJobs.end(DiskJob::AgentPass);
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    QCOMPARE(f.listed().size(), 1);
    // Both spies were set before the first request, so the two starts are AgentPass and then one
    // RemovalSearch. A repeated request that had been queued twice would make it three.
    QCOMPARE(started.count(), 2);
    QCOMPARE(started.last().first().value<DiskJob>(), DiskJob::RemovalSearch);
    QCOMPARE(ended.last().first().value<DiskJob>(), DiskJob::RemovalSearch);
    // A search that kept the disks after ending would block every later disk job.
    QVERIFY(!f.diskJobs.isBusy());
    QCOMPARE(f.session->statusLine(), u"ALL instances found, ready for deletion process."_s);
}

// Closing the removal window discards its lists: a waiting search does not
// start, and the next window starts empty.
void TestRemovalSession::closedWindowStartsAfresh()
{
    RemovalFixture f;
    f.drive1.file("virus.exe");
    f.results.tick(u"virus.exe"_s);
    QVERIFY(f.search());
    f.session->selectInstance(0);
    QCOMPARE(f.session->currentProblem(), u"virus.exe"_s);

    // Discarding drops the list, the current problem, the pick and the status line together, so no
    // pick can outlive the list it came from.
    f.session->discard();
    QVERIFY(f.listed().isEmpty());
    QVERIFY(f.session->currentProblem().isEmpty());
    QVERIFY(f.session->selectedInstance().file.path.isEmpty());
    QVERIFY(f.session->statusLine().isEmpty());

    // Second half: with the disks held by a scan, the next search can only queue, which gives
    // discard() a pending request to withdraw.
    QCOMPARE(f.diskJobs.request(DiskJob::ManualScan, {}), DiskJobCoordinator::Outcome::Started);
    f.session->searchInstances();
    QVERIFY(f.session->isWaiting());
    f.session->discard();
    QVERIFY(!f.session->isSearching());
    QVERIFY(!f.diskJobs.isWaiting(DiskJob::RemovalSearch));
    QSignalSpy finished(f.session.get(), &RemovalSession::searchFinished);
    // This would start a search that was still queued. The disks being free right after it shows
    // that no search took them.
    f.diskJobs.end(DiskJob::ManualScan);
    QVERIFY(!f.diskJobs.isBusy());
    QCOMPARE(finished.count(), 0);
}

void TestRemovalSession::deleteAllDeletesUnprotectedAndSearchesAgain()
{
    RemovalFixture f;
    f.drive1.file("virus.exe");
    f.drive2.file("deep/er/Virus.exe");
    f.drive2.file("Windows/virus.exe");
    f.drive3.file("program/virus.exe"); // the program folder
    f.results.tick(u"virus.exe"_s);
    f.results.tick(u"virus.exe"_s); // ticked twice: listed twice, deleted once
    QVERIFY(f.search());
    // Two deletable files times two ticks make four entries. The copies below Windows and in the
    // program folder are protected and never reach the list, which is also why they survive the
    // deletion.
    QCOMPARE(f.listed().size(), 4);

    f.prompts.yesNoAnswers.enqueue(true);
    QSignalSpy finished(f.session.get(), &RemovalSession::searchFinished);
    QSignalSpy status(f.session.get(), &RemovalSession::statusLineChanged);
    // The prompt is asked and answered inside this call, so the prompt's text can be checked
    // before any event loop runs.
    f.session->deleteAllInstances();
    QCOMPARE(f.prompts.shown.last().title, u"Deleting Detected Files"_s);
    QCOMPARE(f.prompts.shown.last().text,
             u"Attention, you are about to delete detected files off of your computer, proceed "
             "with caution. Dunmarrow takes NO reponsibility for any usage of this program. Do "
             "you want to proceed with with deleting multiple files from your computer?"_s);
    // The first line after the answer; the search that follows soon replaces it, so it is read
    // from the spy.
    QCOMPARE(status.at(0).at(0).toString(), u"ALL instances of selected problem deleted. :)"_s);
    QVERIFY(finished.wait(brindle::test::deadlineMs()));

    QVERIFY(!exists(f.drive1.root() + u"/virus.exe"_s));
    QVERIFY(!exists(f.drive2.root() + u"/deep/er/Virus.exe"_s));
    QVERIFY(exists(f.drive2.root() + u"/Windows/virus.exe"_s));
    QVERIFY(f.listed().isEmpty());
    // One line for two files, and no "no longer exists" line for the doubled entries: the second
    // entry of a path already deleted is not tried as a new file.
    QCOMPARE(f.statusLines(), QStringList{kDeleted});
    QCOMPARE(f.session->statusLine(),
             u"All instances of selected problem have been deleted.  :)"_s);
}

// The same scenario runs for both hash kinds, as the kind must not change which files are found.
void TestRemovalSession::aContentRowDeletesThatContentOnly_data()
{
    QTest::addColumn<HashKind>("kind");
    QTest::newRow("SHA-256") << HashKind::Sha256;
    QTest::newRow("MD5") << HashKind::Md5;
}

void TestRemovalSession::aContentRowDeletesThatContentOnly()
{
    QFETCH(HashKind, kind);
    RemovalFixture f;
    const QByteArray sample = "the content a hash list names";
    const QByteArray other = "the content nobody ever named";
    // Guards the samples themselves. If the lengths differed, size alone could tell the two
    // setup.exe files apart and the test would no longer prove that the content is compared.
    QCOMPARE(other.size(), sample.size());
    f.drive1.file("setup.exe", sample);
    f.drive2.file("setup.exe", other);           // the same name, the same size, other content
    f.drive2.file("x/renamed.bin", sample);      // the same content under another name
    f.drive2.file("y/longer.bin", sample + "!"); // the content and more
    f.drive3.file("program/setup.exe", sample);  // the program folder
    f.drive1.file("virus.exe", other);           // a name row keeps its name search
    f.results.tickContent(u"setup.exe"_s, sample, kind);
    f.results.tick(u"virus.exe"_s);
    QVERIFY(f.search());
    // The content row ignores names: it takes drive 1's setup.exe and renamed.bin, and leaves
    // drive 2's setup.exe (same size, other bytes), longer.bin (one byte more) and the protected
    // copy. The name row still finds virus.exe, whatever it holds.
    QCOMPARE(f.listed(),
             (QStringList{f.drive1.root() + u"/setup.exe"_s, f.drive2.root() + u"/x/renamed.bin"_s,
                          f.drive1.root() + u"/virus.exe"_s}));
    QVERIFY(!f.session->instances().first().isFolder);

    f.prompts.yesNoAnswers.enqueue(true);
    QSignalSpy finished(f.session.get(), &RemovalSession::searchFinished);
    f.session->deleteAllInstances();
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    QVERIFY(!exists(f.drive1.root() + u"/setup.exe"_s));
    QVERIFY(!exists(f.drive2.root() + u"/x/renamed.bin"_s));
    QVERIFY(!exists(f.drive1.root() + u"/virus.exe"_s));
    // The three files that were not listed are still there: deletion works from the list and does
    // not look for the ticked name again.
    QVERIFY(exists(f.drive2.root() + u"/setup.exe"_s));
    QVERIFY(exists(f.drive2.root() + u"/y/longer.bin"_s));
    QVERIFY(exists(f.drive3.root() + u"/program/setup.exe"_s));
    QCOMPARE(f.statusLines(), QStringList{kDeleted});
    QVERIFY(f.listed().isEmpty());
}

void TestRemovalSession::deleteAllAnsweredNoChangesNothing()
{
    RemovalFixture f;
    f.drive1.file("virus.exe");
    f.results.tick(u"virus.exe"_s);
    QVERIFY(f.search());
    // No answer was queued. After a No, the session neither deletes nor searches again, so the old
    // list stays as it was.
    f.session->deleteAllInstances(); // the script answers No
    QVERIFY(exists(f.drive1.root() + u"/virus.exe"_s));
    QCOMPARE(f.listed().size(), 1);
    QVERIFY(f.statusLines().isEmpty());
    QVERIFY(!f.session->isSearching());
}

void TestRemovalSession::deleteAllOnAnEmptyList()
{
    RemovalFixture f;
    f.results.tick(u"virus.exe"_s);
    QVERIFY(f.search());
    // The question is asked even with nothing listed, and a Yes still leads to a new search;
    // without it the wait below would time out.
    f.prompts.yesNoAnswers.enqueue(true);
    QSignalSpy finished(f.session.get(), &RemovalSession::searchFinished);
    f.session->deleteAllInstances();
    QVERIFY(finished.wait(brindle::test::deadlineMs())); // searched again
    // One line, and it does not claim a deletion.
    QCOMPARE(f.statusLines().size(), 1);
    QVERIFY(f.statusLines().first() != kDeleted);
}

void TestRemovalSession::deleteSingleNeedsAPick()
{
    RemovalFixture f;
    f.drive1.file("virus.exe");
    // Refused calls start no search, so there is nothing to wait for here.
    f.session->deleteSingleInstance(); // no search yet: no CurrentProblem
    f.results.tick(u"virus.exe"_s);
    QVERIFY(f.search());
    f.session->deleteSingleInstance(); // searched, but nothing picked
    const QString pickFirst = u"Before  the antivirus and antispyware scanner can delete files, "
                              "you need to click on the ones you would like to delete."_s;
    // One message per refused call and no yes/no question in between: the pick is checked before
    // the user is asked to confirm.
    QCOMPARE(f.prompts.shown.size(), 2);
    for (const ScriptedPrompts::Shown &shown : f.prompts.shown)
        QCOMPARE(shown.text, pickFirst);
    QVERIFY(exists(f.drive1.root() + u"/virus.exe"_s));
}

void TestRemovalSession::deleteSingleAndTheStalePick()
{
    RemovalFixture f;
    f.drive1.file("virus.exe");
    f.drive2.file("virus.exe");
    f.results.tick(u"virus.exe"_s);
    QVERIFY(f.search());
    // Two entries give the valid indexes 0 and 1. A wrong index must leave the pick empty rather
    // than choose a neighbour.
    f.session->selectInstance(5); // out of range: nothing
    QVERIFY(f.session->selectedInstance().file.path.isEmpty());
    f.session->selectInstance(1);
    const QString picked = f.drive2.root() + u"/virus.exe"_s;
    QCOMPARE(f.session->selectedInstance().text, picked);

    f.prompts.yesNoAnswers.enqueue(true);
    QSignalSpy finished(f.session.get(), &RemovalSession::searchFinished);
    f.session->deleteSingleInstance();
    QCOMPARE(f.prompts.shown.last().text,
             u"Attention, you are about to delete detected files off of your computer, proceed "
             "with caution. Dunmarrow takes NO reponsibility for any usage of this program Do you "
             "want to proceed with with deleting virus.exe?"_s);
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    QVERIFY(!exists(picked));
    QVERIFY(exists(f.drive1.root() + u"/virus.exe"_s));
    QCOMPARE(f.statusLines(), QStringList{kDeleted});
    QCOMPARE(f.soundOutput.played, QStringList{u"eradicated.WAV"_s});
    // The search after the deletion has rebuilt the list, leaving only the copy on the first
    // drive.
    QCOMPARE(f.listed(), QStringList{f.drive1.root() + u"/virus.exe"_s});
    // The pick still names the deleted path.
    QCOMPARE(f.session->selectedInstance().text, picked);

    // Deleting it again is told as a failure, not as a deletion.
    f.prompts.yesNoAnswers.enqueue(true);
    // The pick is a copy of the entry, not an index into the list. If it were an index, this call
    // would go for whatever now stands at that place.
    f.session->deleteSingleInstance();
    // The same spy serves both deletions, since wait() waits for a new signal and does not count
    // the earlier one.
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    QCOMPARE(f.statusLines().size(), 2);
    QCOMPARE(f.statusLines().last(),
             u"Detected file could not be deleted: "_s + picked + u" (it no longer exists)"_s);
    // Still the one sound from the first deletion; a failed one plays none.
    QCOMPARE(f.soundOutput.played.size(), 1);
}

void TestRemovalSession::failuresAreToldOnePerFile()
{
    RemovalFixture f;
    // A folder with a matching name is listed like a file, but the deletion refuses it.
    f.drive1.folder("virus.exe");
    f.drive2.file("virus.exe");
    f.drive3.file("virus.exe");
    f.results.tick(u"virus.exe"_s);
    QVERIFY(f.search());
    QCOMPARE(f.listed().size(), 3);
    // Gone since the search.
    QCOMPARE(::unlink(QFile::encodeName(f.drive3.root() + u"/virus.exe"_s).constData()), 0);
    f.prompts.yesNoAnswers.enqueue(true);
    QSignalSpy finished(f.session.get(), &RemovalSession::searchFinished);
    f.session->deleteAllInstances();
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    QVERIFY(exists(f.drive1.root() + u"/virus.exe"_s));
    QVERIFY(!exists(f.drive2.root() + u"/virus.exe"_s));
    // Failures come first, in list order (drive 1, then drive 3), each with its path and reason.
    // The shared success line closes the report because drive 2's file did go.
    QCOMPARE(f.statusLines(),
             (QStringList{u"Detected file could not be deleted: "_s + f.drive1.root() +
                              u"/virus.exe (it is a folder)"_s,
                          u"Detected file could not be deleted: "_s + f.drive3.root() +
                              u"/virus.exe (it no longer exists)"_s,
                          kDeleted}));
}

void TestRemovalSession::clipboardTextIsEveryEntryWithCrLf()
{
    RemovalFixture f;
    // Nothing listed gives no text at all, not a lone line break.
    QCOMPARE(f.session->clipboardText(), QString());
    f.drive1.file("virus.exe");
    f.drive2.file("virus.exe");
    f.results.tick(u"virus.exe"_s);
    QVERIFY(f.search());
    // The line break ends every entry, the last one included, so two entries give two CR LF pairs.
    QCOMPARE(f.session->clipboardText().toUtf8(),
             QFile::encodeName(f.drive1.root()) + "/virus.exe\r\n" +
                 QFile::encodeName(f.drive2.root()) + "/virus.exe\r\n");
}

// Each button has its own way to the deletion, so both are put through the swap.
void TestRemovalSession::folderSwappedForALinkAfterTheSearch_data()
{
    QTest::addColumn<bool>("single");
    QTest::newRow("Delete Individual File") << true;
    QTest::newRow("Delete ALL Infections") << false;
}

// Between the search and the deletion the found file's folder becomes a link
// to another folder holding a file of the same name: that file must stay.
void TestRemovalSession::folderSwappedForALinkAfterTheSearch()
{
    QFETCH(bool, single);
    RemovalFixture f;
    f.results.tick(u"virus.exe"_s);
    // Only the first drive is searched. The file on the second can then be reached through the
    // link alone, and the list holds exactly one entry.
    f.drives.roots = {f.drive1.root()};
    f.drive2.file("other/virus.exe", "keep");
    const QByteArray found = f.drive1.rawRoot() + "/found";
    const QByteArray aside = f.drive1.rawRoot() + "/aside";
    const QByteArray victim = f.drive2.rawRoot() + "/other/virus.exe";
    const QByteArray other = f.drive2.rawRoot() + "/other";
    const QByteArray asideFile = aside + "/virus.exe";
    // The fixture lives through every round. Each one begins by removing the link left at "found"
    // (unlink takes the link, not its target; in the first round there is none) and making a real
    // folder there again.
    for (int round = 0; round < 25; ++round) {
        ::unlink(found.constData());
        f.drive1.file("found/virus.exe");
        QVERIFY(f.search());
        QCOMPARE(f.listed().size(), 1);
        f.session->selectInstance(0);
        // Done after the search, so the listed path stays the same text but now leads through the
        // link to the second drive's file. The clean-up at the end of the round matters here:
        // rename fails onto a folder that is not empty.
        QCOMPARE(::rename(found.constData(), aside.constData()), 0);
        QCOMPARE(::symlink(other.constData(), found.constData()), 0);

        f.prompts.yesNoAnswers.enqueue(true);
        QSignalSpy finished(f.session.get(), &RemovalSession::searchFinished);
        single ? f.session->deleteSingleInstance() : f.session->deleteAllInstances();
        QVERIFY(finished.wait(brindle::test::deadlineMs()));
        // Neither file may go: not the one the link leads to, nor the one that was found, which
        // now lies under "aside". The session reports a failure instead of following either.
        QVERIFY(exists(QFile::decodeName(victim)));
        QVERIFY(exists(QFile::decodeName(asideFile)));
        QVERIFY(f.statusLines().last().startsWith(u"Detected file could not be deleted: "_s));
        // Status lines gather over the rounds, so this covers every round so far, not just the
        // latest.
        QVERIFY(!f.statusLines().contains(kDeleted));
        ::unlink(asideFile.constData());
        ::rmdir(aside.constData());
    }
}

void TestRemovalSession::removalKeepsInTheQuarantine_data()
{
    QTest::addColumn<bool>("all");
    QTest::newRow("Delete ALL Infections") << true;
    QTest::newRow("Delete Individual File") << false;
}

// Both buttons take the files from their places into the quarantine, say so
// after the usual lines, and the quarantine gives each back.
void TestRemovalSession::removalKeepsInTheQuarantine()
{
    QFETCH(bool, all);
    RemovalFixture f;
    f.useQuarantine();
    f.drive1.file("virus.exe", "one");
    f.drive2.file("deep/Virus.exe", "two");
    f.results.tick(u"virus.exe"_s);
    QVERIFY(f.search());
    QCOMPARE(f.listed().size(), 2);
    // Index 1 is the file on the second drive. Only the single deletion uses the pick; deleting
    // all takes the whole list.
    f.session->selectInstance(1);
    f.prompts.yesNoAnswers.enqueue(true);
    QSignalSpy finished(f.session.get(), &RemovalSession::searchFinished);
    if (all)
        f.session->deleteAllInstances();
    else
        f.session->deleteSingleInstance();
    QVERIFY(finished.wait(brindle::test::deadlineMs()));

    // Deleting all keeps both files, deleting one keeps the picked file only. The 30 passed to
    // keptLine() is the number of days it names.
    const int kept = all ? 2 : 1;
    QCOMPARE(f.statusLines(), (QStringList{kDeleted, RemovalSession::keptLine(kept, 30)}));
    QVERIFY(f.statusLines().last().startsWith(u"Kept in the quarantine for 30 days: "_s +
                                              QString::number(kept) + u" file(s). "_s));
    QVERIFY(!exists(f.drive2.root() + u"/deep/Virus.exe"_s));
    // Gone when all were deleted, untouched when only the second drive's file was picked.
    QCOMPARE(exists(f.drive1.root() + u"/virus.exe"_s), !all);
    const auto items = f.quarantine->items();
    QCOMPARE(items.size(), kept);
    for (const auto &item : items) {
        // The ticked name is recorded, not the spelling on disk, so the kept Virus.exe also reads
        // "virus.exe".
        QCOMPARE(item.detection, u"by name: virus.exe"_s);
        QVERIFY(f.quarantine->restore(item.id).restored());
    }
    // Holds in both rows: the first file was either restored just now or never moved.
    QCOMPARE(contentOf(f.drive1.root() + u"/virus.exe"_s), QByteArray("one"));
    QCOMPARE(contentOf(f.drive2.root() + u"/deep/Virus.exe"_s), QByteArray("two"));
}

// Past the quarantine's bound the file is deleted as before, and a line says
// so; the kept line counts only what was kept.
void TestRemovalSession::aFileTheQuarantineCannotTakeIsDeleted()
{
    RemovalFixture f;
    QuarantineStore::Bounds bounds;
    // "small" takes 5 bytes and fits within 10; the other content takes 21 and would not fit even
    // in an empty quarantine.
    bounds.maxBytes = 10;
    f.useQuarantine(bounds);
    f.drive1.file("virus.exe", "small");
    f.drive2.file("virus.exe", "far too large to keep");
    f.results.tick(u"virus.exe"_s);
    QVERIFY(f.search());
    f.prompts.yesNoAnswers.enqueue(true);
    QSignalSpy finished(f.session.get(), &RemovalSession::searchFinished);
    f.session->deleteAllInstances();
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    QVERIFY(!exists(f.drive1.root() + u"/virus.exe"_s));
    QVERIFY(!exists(f.drive2.root() + u"/virus.exe"_s));
    // The line for the file that was not kept comes first, with path and reason, then the shared
    // success line, then a kept count of 1 rather than 2.
    QCOMPARE(f.statusLines(),
             (QStringList{u"Detected file could not be kept in the quarantine and was deleted: "_s +
                              f.drive2.root() + u"/virus.exe (the quarantine is full)"_s,
                          kDeleted, RemovalSession::keptLine(1, 30)}));
    QCOMPARE(f.quarantine->items().size(), 1);
}

// A file found by its content is kept with the signature it matched.
void TestRemovalSession::aContentRowIsKeptWithItsSignature()
{
    RemovalFixture f;
    f.useQuarantine();
    const QByteArray sample = "the content a hash list names";
    f.drive1.file("renamed.bin", sample);
    // The ticked name differs from the file's name, so only the content can lead to it.
    f.results.tickContent(u"setup.exe"_s, sample, HashKind::Sha256);
    QVERIFY(f.search());
    QCOMPARE(f.listed().size(), 1);
    f.prompts.yesNoAnswers.enqueue(true);
    QSignalSpy finished(f.session.get(), &RemovalSession::searchFinished);
    f.session->deleteAllInstances();
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    const auto items = f.quarantine->items();
    QCOMPARE(items.size(), 1);
    QVERIFY2(items.first().detection.startsWith(u"by content: "_s),
             qPrintable(items.first().detection));
    // The record carries the SHA-256 of the content as lower-case hex, worked out here afresh from
    // the sample instead of being read back from the ticked row.
    QVERIFY(items.first().detection.contains(
        QString::fromLatin1(QCryptographicHash::hash(sample, QCryptographicHash::Sha256).toHex())));
}

// Needs no display, yet supplies the application object whose event loop the spies' wait() calls
// depend on.
QTEST_GUILESS_MAIN(TestRemovalSession)
#include "tst_removal_session.moc"
