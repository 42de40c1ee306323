#include "core/attention_sink.h"
#include "livehelp/chat_lines.h"
#include "livehelp/conversation_log.h"
#include "livehelp/conversation_record.h"
#include "support/fake_clock.h"
#include "support/recording_attention.h"
#include "support/scripted_prompts.h"
#include "support/temp_program_folder.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;
using brindle::ChatLine;
using brindle::ConversationLog;
using brindle::ConversationRecord;
using brindle::test::FakeClock;
using brindle::test::RecordingAttention;
using brindle::test::ScriptedPrompts;
using brindle::test::TempProgramFolder;

namespace {

ChatLine lineOf(const QString &name, const QString &text)
{
    return brindle::chat_lines::chatMessageLine(name, text, u"Bob"_s);
}

// The record of lines "ann: 0" to "ann: <count - 1>".
void appendNumbered(ConversationRecord &record, int count)
{
    for (int i = 0; i < count; ++i)
        record.append(lineOf(u"ann"_s, QString::number(i)));
}

} // namespace

class TestConversationLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void savesPlainTextWithCrLf();
    void sameDayOverwritesAndStartsWhereTheLastWent();
    void cancelSavesNothingAndForgetsTheFolder();
    void unwritableFolderIsNotReportedAsSaved();
    void recordKeepsEveryLineWithinItsBound();
    void recordPastItsBoundSaysWhatItDropped_data();
    void recordPastItsBoundSaysWhatItDropped();
    void recordIsEmptiedWithTheConversation();
};

void TestConversationLog::savesPlainTextWithCrLf()
{
    TempProgramFolder temp;
    const QString logs = temp.makeFolder(u"Logs"_s);
    ScriptedPrompts prompts;
    prompts.folderAnswers.enqueue(logs);
    FakeClock clock(QDateTime(QDate(2008, 2, 13), QTime(10, 0)));
    RecordingAttention attention;
    ConversationLog log(prompts, clock, attention);
    QCOMPARE(log.save(u"> Connected!\nBob: hi Ünal\n"_s), logs + u"/2008-02-13log.txt"_s);
    QCOMPARE(temp.read(u"Logs/2008-02-13log.txt"_s),
             "> Connected!\r\nBob: hi \xc3\x9cnal\r\n\r\n"_ba);
    QCOMPARE(attention.shown, QStringList{u"Live Help Conversation Log Saved To "_s + logs});
    // The dialog shows the title without its accelerator mark.
    QCOMPARE(ConversationLog::dialogTitle(),
             u"&Select a folder location for the Live Help Conversation Log."_s);
    QCOMPARE(prompts.shown.at(0).title,
             u"Select a folder location for the Live Help Conversation Log."_s);
    QCOMPARE(log.logFolder(), logs);
}

void TestConversationLog::sameDayOverwritesAndStartsWhereTheLastWent()
{
    TempProgramFolder temp;
    const QString logs = temp.makeFolder(u"Logs"_s);
    ScriptedPrompts prompts;
    prompts.folderAnswers.enqueue(logs + u"/"_s);
    prompts.folderAnswers.enqueue(logs);
    FakeClock clock;
    RecordingAttention attention;
    ConversationLog log(prompts, clock, attention);
    QVERIFY(!log.save(u"first\n"_s).isEmpty());
    clock.advanceSeconds(3600);
    QVERIFY(!log.save(u"second\n"_s).isEmpty());
    QCOMPARE(prompts.shown.at(1).initialFolder, logs);
    QCOMPARE(QDir(logs).entryList(QDir::Files | QDir::Hidden), QStringList{u"2008-08-12log.txt"_s});
    QCOMPARE(temp.read(u"Logs/2008-08-12log.txt"_s), "second\r\n\r\n"_ba);
}

void TestConversationLog::cancelSavesNothingAndForgetsTheFolder()
{
    TempProgramFolder temp;
    ScriptedPrompts prompts;
    prompts.folderAnswers.enqueue(temp.path());
    FakeClock clock;
    RecordingAttention attention;
    ConversationLog log(prompts, clock, attention);
    QVERIFY(!log.save(u"a\n"_s).isEmpty());
    QVERIFY(log.save(u"b\n"_s).isEmpty()); // the chooser is cancelled
    QVERIFY(log.logFolder().isEmpty());
    QCOMPARE(attention.shown.size(), 1);
}

void TestConversationLog::unwritableFolderIsNotReportedAsSaved()
{
    TempProgramFolder temp;
    // A folder that vanished and left a file of its name behind.
    temp.write(u"gone"_s, "not a folder");
    ScriptedPrompts prompts;
    prompts.folderAnswers.enqueue(temp.filePath(u"gone"_s));
    FakeClock clock;
    RecordingAttention attention;
    ConversationLog log(prompts, clock, attention);
    QVERIFY(log.save(u"a\n"_s).isEmpty());
    QCOMPARE(attention.shown.size(), 1);
    QVERIFY(attention.shown.at(0).startsWith(
        u"Live Help Conversation Log could not be saved to "_s + temp.filePath(u"gone"_s)));
    QCOMPARE(temp.read(u"gone"_s), "not a folder"_ba);
}

void TestConversationLog::recordKeepsEveryLineWithinItsBound()
{
    // Far more lines than the conversation box keeps.
    ConversationRecord record;
    appendNumbered(record, 20000);
    record.append(lineOf(u"Bob"_s, u"bye"_s));
    QCOMPARE(record.droppedLines(), 0);
    const QStringList lines = record.logText().split(u'\n');
    QCOMPARE(lines.size(), 20002); // the last line feed leaves an empty rest
    QCOMPARE(lines.first(), u"ann: 0"_s);
    QCOMPARE(lines.at(19999), u"ann: 19999"_s);
    QCOMPARE(lines.at(20000), u"Bob: bye"_s);
    QCOMPARE(lines.last(), QString());
}

void TestConversationLog::recordPastItsBoundSaysWhatItDropped_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("kept");
    // "ann: n" of one digit is 7 characters with its line end, 14 bytes held.
    QTest::newRow("exactly full") << 10 << 10;
    QTest::newRow("one over") << 11 << 10;
    QTest::newRow("twice over") << 20 << 10;
}

void TestConversationLog::recordPastItsBoundSaysWhatItDropped()
{
    QFETCH(int, lines);
    QFETCH(int, kept);
    ConversationRecord record(140);
    for (int i = 0; i < lines; ++i)
        record.append(lineOf(u"ann"_s, QString::number(i % 10)));
    QCOMPARE(record.lineCount(), kept);
    QCOMPARE(record.droppedLines(), lines - kept);
    QVERIFY(record.heldBytes() <= 140);
    const QStringList logLines = record.logText().split(u'\n');
    if (lines == kept) {
        QCOMPARE(logLines.first(), u"ann: 0"_s);
        return;
    }
    QCOMPARE(logLines.first(),
             u"(The first %1 lines of this conversation are not in this log: it keeps the last "
             "140 bytes of a conversation.)"_s.arg(lines - kept));
    QCOMPARE(logLines.at(1), u"ann: "_s + QString::number((lines - kept) % 10));
    QCOMPARE(logLines.size(), kept + 2);

    // A line longer than the whole bound is kept on its own.
    record.append(lineOf(u"ann"_s, QString(200, u'x')));
    QCOMPARE(record.lineCount(), 1);
    QCOMPARE(record.droppedLines(), lines);
}

void TestConversationLog::recordIsEmptiedWithTheConversation()
{
    ConversationRecord record(140);
    appendNumbered(record, 15);
    record.clear();
    QCOMPARE(record.logText(), QString());
    record.append(lineOf(u"Bob"_s, u"again"_s));
    QCOMPARE(record.logText(), u"Bob: again\n"_s);
}

QTEST_GUILESS_MAIN(TestConversationLog)
#include "tst_conversation_log.moc"
