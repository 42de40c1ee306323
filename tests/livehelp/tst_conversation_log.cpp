#include "core/attention_sink.h"
#include "livehelp/conversation_log.h"
#include "support/fake_clock.h"
#include "support/scripted_prompts.h"
#include "support/temp_program_folder.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;
using brindle::ConversationLog;
using brindle::test::FakeClock;
using brindle::test::ScriptedPrompts;
using brindle::test::TempProgramFolder;

namespace {

class RecordingAttention final : public brindle::AttentionSink {
public:
    void showAttention(const QString &message) override { messages.append(message); }
    QStringList messages;
};

} // namespace

class TestConversationLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void savesPlainTextWithCrLf();
    void sameDayOverwritesAndStartsWhereTheLastWent();
    void cancelSavesNothingAndForgetsTheFolder();
    void unwritableFolderIsNotReportedAsSaved();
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
    QCOMPARE(attention.messages, QStringList{u"Live Help Conversation Log Saved To "_s + logs});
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
    QCOMPARE(attention.messages.size(), 1);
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
    QCOMPARE(attention.messages.size(), 1);
    QVERIFY(attention.messages.at(0).startsWith(
        u"Live Help Conversation Log could not be saved to "_s + temp.filePath(u"gone"_s)));
    QCOMPARE(temp.read(u"gone"_s), "not a folder"_ba);
}

QTEST_GUILESS_MAIN(TestConversationLog)
#include "tst_conversation_log.moc"
