/*
 * Checks how a status log gets from the box to a file. chooseFolder() asks for a folder through
 * the prompts and tidies both the title and the answer. StatusLog::save() asks for its folder the
 * same way, names the file after the clock's day, writes the box's text and then adds a line about
 * the outcome to the box. The last folder is carried from one save to the next, so the order of
 * saves matters. Scripted prompts, a fake clock and a temporary folder take the place of user,
 * time and disk.
 */
#include "core/folder_chooser.h"
#include "core/status_log.h"
#include "support/fake_clock.h"
#include "support/scripted_prompts.h"
#include "support/temp_program_folder.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;
using brindle::StatusBox;
using brindle::StatusLog;
using brindle::test::FakeClock;
using brindle::test::ScriptedPrompts;
using brindle::test::TempProgramFolder;

class TestStatusLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chooseFolder_data();
    void chooseFolder();
    void chooseFolderPassesTitleAndStart_data();
    void chooseFolderPassesTitleAndStart();
    void fileName_data();
    void fileName();
    void savesTheBoxAndRemembersTheFolder();
    void aTrimmedBoxIsSavedAsItShows();
    void cancelForgetsTheFolder();
    void unwritableFolderIsReported();
};

void TestStatusLog::chooseFolder_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("result");
    // The root is the one path here that keeps its trailing separator.
    QTest::newRow("root") << u"/"_s << u"/"_s;
    QTest::newRow("folder") << u"/var/log"_s << u"/var/log"_s;
    QTest::newRow("trailing separator dropped") << u"/var/log/"_s << u"/var/log"_s;
    // The doubled separator and the "/./" both go, besides the separator at the end.
    QTest::newRow("doubled separators") << u"/var//log/./"_s << u"/var/log"_s;
    QTest::newRow("network mount") << u"/mnt/server/share"_s << u"/mnt/server/share"_s;
    QTest::newRow("cancel") << QString() << QString();
}

void TestStatusLog::chooseFolder()
{
    QFETCH(QString, answer);
    QFETCH(QString, result);
    ScriptedPrompts prompts;
    // For a cancel the queue stays empty, which the scripted prompts answer like a closed dialog.
    if (!answer.isEmpty())
        prompts.folderAnswers.enqueue(answer);
    QCOMPARE(brindle::chooseFolder(prompts, QString(), QString()), result);
}

// The titles mark a keyboard accelerator with "&"; the dialog shows them
// without the marks.
void TestStatusLog::chooseFolderPassesTitleAndStart_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::newRow("status log")
        << u"&Select a folder location for the Antivirus status log to be saved."_s
        << u"Select a folder location for the Antivirus status log to be saved."_s;
    QTest::newRow("scan location")
        << u"&Select A Location To Scan: Here you can scan network drives and folders."_s
        << u"Select A Location To Scan: Here you can scan network drives and folders."_s;
    QTest::newRow("mark inside") << u"Save the &log"_s << u"Save the log"_s;
    QTest::newRow("doubled stands for one") << u"Fish && Chips"_s << u"Fish & Chips"_s;
    // Read from the left: the first two give one "&", the third is a mark and is dropped.
    QTest::newRow("doubled, then a mark") << u"&&&Save"_s << u"&Save"_s;
    QTest::newRow("mark at the end") << u"Save&"_s << u"Save"_s;
    QTest::newRow("no marks") << u"Pick one"_s << u"Pick one"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestStatusLog::chooseFolderPassesTitleAndStart()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);
    ScriptedPrompts prompts;
    // No answer is queued, so this is a cancel; only what the dialog was asked to show counts.
    brindle::chooseFolder(prompts, u"/srv/data"_s, title);
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown.at(0).kind, u"folder"_s);
    QCOMPARE(prompts.shown.at(0).title, shown);
    QCOMPARE(prompts.shown.at(0).initialFolder, u"/srv/data"_s);
}

void TestStatusLog::fileName_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("path");
    // The root already ends in a separator, so no second one is put before the name.
    QTest::newRow("root") << u"/"_s << QDate(2008, 8, 12) << u"/2008-08-12log.txt"_s;
    QTest::newRow("folder") << u"/home/user/Logs"_s << QDate(2008, 8, 12)
                            << u"/home/user/Logs/2008-08-12log.txt"_s;
    QTest::newRow("folder ending in separator")
        << u"/home/user/Logs/"_s << QDate(2008, 2, 13) << u"/home/user/Logs/2008-02-13log.txt"_s;
    QTest::newRow("late in the year")
        << u"/tmp"_s << QDate(2026, 12, 31) << u"/tmp/2026-12-31log.txt"_s;
}

void TestStatusLog::fileName()
{
    QFETCH(QString, folder);
    QFETCH(QDate, day);
    QFETCH(QString, path);
    // The date is written year first with two-digit month and day, and "log.txt" follows without a
    // separator.
    QCOMPARE(StatusLog::filePathFor(folder, day), path);
}

void TestStatusLog::savesTheBoxAndRemembersTheFolder()
{
    TempProgramFolder temp;
    const QString logs = temp.makeFolder(u"Logs"_s);
    ScriptedPrompts prompts;
    // The trailing separator has to be gone from lastFolder() and from the path below.
    prompts.folderAnswers.enqueue(logs + u"/"_s);
    prompts.folderAnswers.enqueue(logs);
    FakeClock clock; // 12 August 2008
    StatusBox box;
    box.append(u"Scanning Complete, Results are below"_s);
    StatusLog log(prompts, clock, box);

    const QString expectedPath = logs + u"/2008-08-12log.txt"_s;
    // The file is the box's text plus a closing CR LF, which the box itself doesn't hold.
    const QByteArray expectedBytes =
        "++----STATUS BOX----++\r\nScanning Complete, Results are below\r\n";
    QCOMPARE(log.save(), expectedPath);
    QCOMPARE(temp.read(u"Logs/2008-08-12log.txt"_s), expectedBytes);
    // Here the CR LF that ends expectedBytes doubles as the break before the new line. The message
    // is added after writing, so it isn't in this file.
    QCOMPARE(box.text(),
             QString::fromUtf8(expectedBytes) + u"Status log saved to"_s + expectedPath);
    QCOMPARE(log.lastFolder(), logs);
    QCOMPARE(prompts.shown.at(0).title,
             u"Select a folder location for the Antivirus status log to be saved."_s);
    QCOMPARE(prompts.shown.at(0).initialFolder, QString());

    // The second save starts where the first one went and replaces the day's file.
    clock.set(QDateTime(QDate(2008, 8, 12), QTime(18, 0)));
    // Six in the evening of the same day gives the same path, as the name holds only the date.
    QCOMPARE(log.save(), expectedPath);
    QCOMPARE(prompts.shown.at(1).initialFolder, logs);
    // The second file ends with the message of the first save, which was in the box by then.
    QVERIFY(temp.read(u"Logs/2008-08-12log.txt"_s)
                .endsWith(QByteArray(expectedPath.toUtf8() + "\r\n")));
    // Hidden files are listed too, so a temporary file left behind would show.
    QCOMPARE(QDir(logs).entryList(QDir::Files | QDir::Hidden), QStringList{u"2008-08-12log.txt"_s});
}

// The log holds what the box shows: its header, the line that says how many
// earlier lines went, and the lines it keeps.
void TestStatusLog::aTrimmedBoxIsSavedAsItShows()
{
    TempProgramFolder temp;
    ScriptedPrompts prompts;
    prompts.folderAnswers.enqueue(temp.path());
    FakeClock clock;
    StatusBox box;
    for (int i = 1; i <= StatusBox::kScrollback + StatusBox::kTrimBatch; ++i)
        box.append(u"line %1"_s.arg(i));
    StatusLog log(prompts, clock, box);
    QVERIFY(!log.save().isEmpty());
    // Splitting at the line feed leaves the carriage return on each line, so the expected values
    // carry it.
    const QList<QByteArray> lines = temp.read(u"2008-08-12log.txt"_s).split('\n');
    QCOMPARE(lines.at(0), "++----STATUS BOX----++\r");
    QCOMPARE(lines.at(1), StatusBox::trimmedLine(StatusBox::kTrimBatch).toUtf8() + '\r');
    QCOMPARE(lines.at(2),
             QByteArray("line ") + QByteArray::number(StatusBox::kTrimBatch + 1) + '\r');
    // 5003 in numbers: header, note, 5000 kept lines and the empty end.
    QCOMPARE(lines.size(),
             2 + StatusBox::kScrollback + 1); // and the empty rest after the last CR LF
}

void TestStatusLog::cancelForgetsTheFolder()
{
    TempProgramFolder temp;
    ScriptedPrompts prompts;
    prompts.folderAnswers.enqueue(temp.path());
    prompts.folderAnswers.enqueue(QString()); // cancel
    FakeClock clock;
    StatusBox box;
    StatusLog log(prompts, clock, box);

    QVERIFY(!log.save().isEmpty());
    const QString textAfterFirst = box.text();
    // A cancelled save returns an empty path, adds nothing to the box and clears the folder
    // remembered from the first save.
    QVERIFY(log.save().isEmpty());
    QCOMPARE(log.lastFolder(), QString());
    QCOMPARE(box.text(), textAfterFirst);
    log.save(); // the script is empty: another cancel
    // The third dialog starts from nothing again, not from the first save's folder.
    QCOMPARE(prompts.shown.at(2).initialFolder, QString());
}

void TestStatusLog::unwritableFolderIsReported()
{
    TempProgramFolder temp;
    // A path that is never created, so writing there has to fail.
    const QString gone = temp.filePath(u"removed-meanwhile"_s);
    ScriptedPrompts prompts;
    prompts.folderAnswers.enqueue(gone);
    FakeClock clock;
    StatusBox box;
    StatusLog log(prompts, clock, box);

    QVERIFY(log.save().isEmpty());
    QVERIFY(box.text().contains(u"Status log could not be saved to "_s + gone +
                                u"/2008-08-12log.txt"_s));
    QVERIFY(!box.text().contains(u"Status log saved to"_s));
    // save() must not make the missing folder itself.
    QVERIFY(!temp.exists(u"removed-meanwhile"_s));
    // Unlike a cancel, a failed write keeps the folder that was chosen.
    QCOMPARE(log.lastFolder(), gone);
}

QTEST_GUILESS_MAIN(TestStatusLog)
#include "tst_status_log.moc"
