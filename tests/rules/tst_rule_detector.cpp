// The rules of a signatures folder as libyara compiles and matches them:
// what a rule matches and the words it gives, a file with an error beside a
// good one, a change of a rules file, and the bytes of no file of their own.
#include "rule_files.h"
#include "rules/rule_detector.h"
#include "rules/rule_folder.h"
#include "support/temp_program_folder.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <thread>
#include <vector>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

const QByteArray kTwoRules = R"(
rule PlainWords
{
    meta:
        author = "the tests"
        description = "A letter that asks for money"
    strings:
        $ask = "send the money" nocase
    condition:
        $ask
}

rule HexAndCount
{
    strings:
        $mark = { 4D 5A ?? 00 }
        $word = "payload"
    condition:
        $mark at 0 and #word >= 2
}
)";

} // namespace

class RuleDetectorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aRuleMatchesWhatItDescribes_data();
    void aRuleMatchesWhatItDescribes();
    void aFileWithAnErrorIsToldAndTheOthersStillLoad();
    void aChangedRulesFileIsCompiledAgainOnlyThen();
    void bytesOfNoFileOfTheirOwnAreMatchedToo();
    void manyThreadsMatchWithOneSetAtOnce();
};

void RuleDetectorTest::aRuleMatchesWhatItDescribes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("rule"); // empty: none matches
    QTest::addColumn<QString>("description");

    QTest::newRow("words, any case") << QByteArray("Please SEND THE MONEY today") << u"PlainWords"_s
                                     << u"A letter that asks for money"_s;
    QTest::newRow("hex at 0, twice a word")
        << bytesOf("MZ\x90\x00 payload and payload") << u"HexAndCount"_s << QString();
    QTest::newRow("hex at 0, the word once")
        << bytesOf("MZ\x90\x00 one payload only") << QString() << QString();
    QTest::newRow("hex not at 0") << bytesOf("xMZ\x90\x00 payload payload") << QString()
                                  << QString();
    QTest::newRow("nothing") << QByteArray() << QString() << QString();
}

void RuleDetectorTest::aRuleMatchesWhatItDescribes()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, rule);
    QFETCH(QString, description);
    TempProgramFolder folder;
    writeRules(folder.path(), u"letters.yar"_s, kTwoRules);
    const RuleFolder::Load load = RuleFolder::load(folder.path());
    QVERIFY2(load.statusLines.isEmpty(), qPrintable(load.statusLines.join(u'\n')));
    QCOMPARE(load.rules->size(), std::size_t(2));

    const std::optional<quint32> finding = load.rules->match(content);
    QVERIFY(finding);
    if (rule.isEmpty()) {
        QCOMPARE(*finding, 0u);
        return;
    }
    QVERIFY(*finding != 0);
    const RuleDetector detector(load.rules);
    const Detection detection =
        detector.detectionOf(FoundName{u"letter.txt"_s, "letter.txt", "/letter.txt"}, *finding, 0);
    const ProblemDetail words = detector.words(detection);
    QCOMPARE(words.problemName, rule);
    QCOMPARE(words.problemType, u"Rule match"_s);
    QVERIFY2(words.description.contains(u"letters.yar"_s), qPrintable(words.description));
    if (!description.isEmpty())
        QVERIFY2(words.description.startsWith(description), qPrintable(words.description));
    QCOMPARE(std::get<RuleMatch>(detection.evidence).description, description);
}

// An unterminated string on line 3 of one file, which the lexer meets at the
// end of that line (yara itself says line 4): that file is told, with its
// line, and left out; the other file's rules match as they would alone.
void RuleDetectorTest::aFileWithAnErrorIsToldAndTheOthersStillLoad()
{
    TempProgramFolder folder;
    writeRules(folder.path(), u"broken.yar"_s,
               "rule Broken\n{\n    strings: $a = \"no end\n    condition: $a\n}\n");
    writeRules(folder.path(), u"letters.yara"_s, kTwoRules);
    writeRules(folder.path(), u"notes.txt"_s, "rule NotRules { condition: true }\n");

    const RuleFolder::Load load = RuleFolder::load(folder.path());
    QCOMPARE(load.statusLines.size(), 1);
    const QString line = load.statusLines.first();
    QCOMPARE(line, u"Rules file broken.yar not loaded: line 4: unterminated string."_s);
    QCOMPARE(load.rules->size(), std::size_t(2));
    QCOMPARE(load.rules->rule(0).rulesFile, u"letters.yara"_s);
    QCOMPARE(load.rules->match("send the money"), std::optional<quint32>(1));
}

// The detector compiles at its first refresh and again only when a rules
// file changed, was added or was taken out; its serial follows the rules.
void RuleDetectorTest::aChangedRulesFileIsCompiledAgainOnlyThen()
{
    TempProgramFolder folder;
    RuleDetector detector(folder.path());
    QVERIFY(!detector.readsFiles());
    writeRules(folder.path(), u"letters.yar"_s, kTwoRules);

    QCOMPARE(detector.refresh(), std::optional<QStringList>(QStringList()));
    QVERIFY(detector.readsFiles());
    QVERIFY(detector.judgesContent());
    const quint64 first = detector.serial();
    QVERIFY(first != 0);
    QCOMPARE(detector.refresh(), std::nullopt);
    QCOMPARE(detector.serial(), first);

    writeRules(folder.path(), u"letters.yar"_s,
               "rule Other { strings: $a = \"other words\" condition: $a }\n");
    QVERIFY(detector.refresh());
    QVERIFY(detector.serial() != first);
    const std::atomic<bool> stop(false);
    const FileRead noScan{stop, {}, nullptr};
    QCOMPARE(detector.inspectContent("send the money", noScan), std::optional<quint32>(0));
    QCOMPARE(detector.inspectContent("some other words", noScan), std::optional<quint32>(1));

    QVERIFY(QFile::remove(QDir(folder.path()).filePath(u"letters.yar"_s)));
    QVERIFY(detector.refresh());
    QVERIFY(!detector.readsFiles());
    QCOMPARE(detector.serial(), 0u);
}

void RuleDetectorTest::bytesOfNoFileOfTheirOwnAreMatchedToo()
{
    TempProgramFolder folder;
    writeRules(folder.path(), u"letters.yar"_s, kTwoRules);
    const RuleDetector detector(RuleFolder::load(folder.path()).rules);
    const std::atomic<bool> stop(false);
    const FileRead read{stop, "/archive.zip/", nullptr};
    QCOMPARE(detector.inspectContent("please send the money", read), std::optional<quint32>(1));
    QCOMPARE(detector.inspectContent("a kind letter", read), std::optional<quint32>(0));
    // With no rules, no bytes are asked for.
    const RuleDetector none(std::make_shared<const RuleSet>());
    QVERIFY(!none.judgesContent());
    QVERIFY(!none.wantsSize(10));
}

// More threads than libyara 3 let share a set (its YR_MAX_THREADS), each
// matching over and over: every answer is the one a lone match gives.
void RuleDetectorTest::manyThreadsMatchWithOneSetAtOnce()
{
    TempProgramFolder folder;
    writeRules(folder.path(), u"letters.yar"_s, kTwoRules);
    const std::shared_ptr<const RuleSet> rules = RuleFolder::load(folder.path()).rules;
    const QByteArray asking = QByteArray(200000, 'x') + "send the money";
    const QByteArray payload = bytesOf("MZ\x90\x00 payload and payload");
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 40; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                const bool first = (t + i) % 2 == 0;
                const std::optional<quint32> found = rules->match(first ? asking : payload);
                if (found != std::optional<quint32>(first ? 1 : 2))
                    ++wrong;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(wrong.load(), 0);
}

QTEST_GUILESS_MAIN(RuleDetectorTest)
#include "tst_rule_detector.moc"
