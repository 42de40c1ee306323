// Detection by YARA rules through the scans: a manual scan's rows, the
// Active Agent's passes as a rules file changes, the removal's search for
// the files a rule matches, and brindle-scan's rows and JSON, with Debian's
// yara as the oracle of which files the rules match.
#include "../scan/scan_tool_run.h"
#include "platform/linux/posix_directory_walker.h"
#include "results/instance_finder.h"
#include "rule_files.h"
#include "rules/rule_detector.h"
#include "support/event_deadline.h"
#include "support/hash_list_files.h"
#include "support/scan_fixture.h"
#include "support/tree_builder.h"

#include <QDir>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <sys/inotify.h>
#include <unistd.h>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

// Runs two YARA rules through the scan engine in process, and through brindle-scan as a process of
// its own, over small trees of files written on the spot. RuleFixture holds the engine with a rule
// detector: a test writes files under a location, runs a scan or pass to its end, then reads the
// report or the engine's detection list. buildTree gives four files that match and four that do
// not, and several tests rely on those counts. OpenWatch shows whether a pass read a file or
// answered without opening it, so it has to be set up after the file is written and before the
// pass.
const QByteArray kRules = R"(
rule AsksForMoney
{
    meta:
        description = "A letter that asks for money"
    strings:
        $ask = "send the money" nocase
    condition:
        $ask
}

rule MarkedPayload
{
    strings:
        $mark = { 4D 5A ?? 00 }
        $word = "payload" wide ascii
    condition:
        $mark at 0 and $word
}
)";

// Tells whether a file was opened since it was last asked.
class OpenWatch {
public:
    // The watch is on a file that must already exist. Non-blocking, so that reading an empty queue
    // returns at once and ends the loop in opensSinceAsked() instead of hanging the test.
    explicit OpenWatch(const QString &path) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Closes too, so that two opens in a row are not merged into one event.
        inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE_NOWRITE);
    }
    ~OpenWatch() { ::close(m_fd); }
    bool openedSinceAsked() const { return opensSinceAsked() > 0; }
    // Reading takes the events out of the kernel's queue, so each call counts only the opens since
    // the call before, although the method is const. openedSinceAsked() drains the queue in the
    // same way.
    int opensSinceAsked() const
    {
        // Aligned because the bytes are read in place as inotify_event.
        alignas(inotify_event) char events[4096];
        int opens = 0;
        ssize_t got = 0;
        while ((got = ::read(m_fd, events, sizeof events)) > 0) {
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(events + at);
                opens += (event->mask & IN_OPEN) ? 1 : 0;
                // Events vary in length: `len` bytes of name follow the fixed part, so a step of
                // the fixed size alone could land inside an event.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return opens;
    }

private:
    int m_fd;
};

// The definitions and the ignore list are written empty, so no row comes from a file's name. The
// detector is given the folder before letters.yar is there, which works because it compiles at a
// refresh and not when it is made.
struct RuleFixture {
    RuleFixture()
    {
        writeScanDatabases(scan.folder.path(), {}, {}, u"pelltower9"_s);
        scan.engine->addDetector(std::make_shared<RuleDetector>(scan.signatureFolder()));
        writeRules(scan.signatureFolder(), u"letters.yar"_s, kRules);
    }
    bool manualScan(const QString &location)
    {
        QSignalSpy finished(scan.engine.get(), &ScanEngine::finished);
        // A start that is refused gives false at once, without waiting out the deadline. The wait
        // runs the event loop, and false also means that the scan did not finish in time.
        return scan.engine->startManualScan({location}) && finished.wait(deadlineMs());
    }
    bool agentPass(const QString &location)
    {
        QSignalSpy finished(scan.engine.get(), &ScanEngine::finished);
        return scan.engine->startAgentPass(location) && finished.wait(deadlineMs());
    }
    QList<Detection> rows() const
    {
        QList<Detection> detections;
        for (int i = 0; i < scan.report.rowCount(); ++i)
            detections.append(scan.report.row(i));
        return detections;
    }
    // Raw path bytes, to compare directly with the paths yara prints; a file with several rows
    // counts once.
    QSet<QByteArray> detectedPaths() const
    {
        QSet<QByteArray> paths;
        for (const Detection &row : rows())
            paths.insert(row.found.rawPath);
        return paths;
    }
    ScanFixture scan;
};

// A small tree of files some rule matches and files none does, of every size
// from empty up.
void buildTree(const QString &root)
{
    TreeBuilder tree(root);
    tree.file("Documents/letter.txt", "Dear friend, please SEND THE MONEY by Friday.\n");
    tree.file("Documents/kind letter.txt", "Dear friend, thank you for the flowers.\n");
    // bytesOf keeps the NUL that ends the hex string; a plain C string would stop before it and
    // the rule could not match.
    tree.file("Downloads/setup.exe", bytesOf("MZ\x90\x00 the payload follows"));
    // Matches through the `wide` form of the word, each letter followed by a NUL. The last \0 is
    // written out because bytesOf drops only the literal's own terminator.
    tree.file("Downloads/wide.bin", bytesOf("MZ\x01\x00") + bytesOf("p\0a\0y\0l\0o\0a\0d\0"));
    // Holds both strings of MarkedPayload, but the mark is at offset 1, so `$mark at 0` fails.
    tree.file("Downloads/almost.exe", bytesOf("xMZ\x90\x00 payload"));
    tree.file("Downloads/empty", {});
    // The words begin at offset 300000, so a scan that judged only the start of a file would miss
    // this one.
    tree.file("deep/a/b/c/note", QByteArray(300000, 'x') + "send the money" + QByteArray(10, 'y'));
    tree.file("deep/a/b/c/big", QByteArray(400000, 'z'));
}

// yara -r RULES DIR: the files it says a rule matches.
QSet<QByteArray> yaraMatches(const QString &rules, const QString &root)
{
    QProcess yara;
    yara.start(u"yara"_s, {u"-r"_s, rules, root});
    // A yara that fails or runs too long gives an empty set, so the caller has to check the size
    // before comparing.
    if (!yara.waitForFinished(deadlineMs(60000)) || yara.exitCode() != 0)
        return {};
    QSet<QByteArray> paths;
    for (const QByteArray &line : yara.readAllStandardOutput().split('\n')) {
        // A line is the rule's name, a space and the path. Cutting at the first space keeps a path
        // with spaces whole, as in "Documents/kind letter.txt"; the empty piece after the last
        // newline has no space and is skipped.
        const qsizetype space = line.indexOf(' ');
        if (space > 0)
            paths.insert(line.mid(space + 1));
    }
    return paths;
}

} // namespace

class RuleScansTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aRuleMatchIsAReportRow();
    void theScanMatchesTheFilesYaraMatches();
    void aChangedRulesFileCountsFromTheNextPass();
    void theRemovalFindsTheFilesTheRuleMatches();
    void aFileTheHashListsAndTheRulesBothWantIsReadOnce();
    void brindleScanPrintsRuleRowsAndJson();
};

void RuleScansTest::aRuleMatchIsAReportRow()
{
    RuleFixture f;
    // A second rules file that cannot compile: the scan has to report it and still match with
    // letters.yar.
    writeRules(f.scan.signatureFolder(), u"broken.yara"_s, "rule {\n");
    const QString location = f.scan.makeLocation(u"home"_s, {});
    buildTree(location);
    QVERIFY(f.manualScan(location));

    QVERIFY2(f.scan.statusLines().contains(
                 u"Rules file broken.yara not loaded: line 1: syntax error."_s),
             qPrintable(f.scan.statusLines().join(u'\n')));
    // Keyed by bare file name, which works because no two files of the tree share one. A missing
    // name gives a default Detection, so the comparisons below fail.
    QHash<QString, Detection> byName;
    for (const Detection &row : f.rows())
        byName.insert(row.fileName(), row);
    const Detection letter = byName.value(u"letter.txt"_s);
    QCOMPARE(letter.problem.problemName, u"AsksForMoney"_s);
    QCOMPARE(letter.problem.problemType, u"Rule match"_s);
    QCOMPARE(letter.problem.severity, u"High"_s);
    QCOMPARE(letter.problem.description,
             u"A letter that asks for money (the rule AsksForMoney of the rules file "
             "letters.yar)"_s);
    const Detection setup = byName.value(u"setup.exe"_s);
    QCOMPARE(setup.problem.problemName, u"MarkedPayload"_s);
    // MarkedPayload has no description in its meta, so the row falls back to a sentence that names
    // the rule and its file.
    QCOMPARE(setup.problem.description,
             u"Its content matches the rule MarkedPayload of the rules file letters.yar."_s);
    QCOMPARE(QSet<QString>(byName.keyBegin(), byName.keyEnd()),
             (QSet<QString>{u"letter.txt"_s, u"setup.exe"_s, u"wide.bin"_s, u"note"_s}));
}

// Debian's yara over the same tree with the same rules file: the same files.
void RuleScansTest::theScanMatchesTheFilesYaraMatches()
{
    if (QStandardPaths::findExecutable(u"yara"_s).isEmpty())
        QSKIP("needs Debian's yara, the oracle");
    RuleFixture f;
    const QString location = f.scan.makeLocation(u"home"_s, {});
    buildTree(location);
    const QSet<QByteArray> expected =
        yaraMatches(QDir(f.scan.signatureFolder()).filePath(u"letters.yar"_s), location);
    // Without this check, a failed yara run and a scan that found nothing would agree as two empty
    // sets.
    QCOMPARE(expected.size(), 4);
    QVERIFY(f.manualScan(location));
    QCOMPARE(f.detectedPaths(), expected);
}

// A rules file edited between two passes: the next pass judges every file
// by the new rules, read again once; an unchanged file is then not read again.
void RuleScansTest::aChangedRulesFileCountsFromTheNextPass()
{
    RuleFixture f;
    const QString location = f.scan.makeLocation(u"home"_s, {});
    buildTree(location);
    QVERIFY(f.agentPass(location));
    // A second pass over unchanged files and rules must keep the four names on the list.
    QVERIFY(f.agentPass(location));
    QCOMPARE(f.scan.engine->detectionList().names().size(), 4);

    const QString kind = location + u"/Documents/kind letter.txt"_s;
    // Set only after the first two passes, so that their reads are not counted.
    const OpenWatch opened(kind);
    writeRules(f.scan.signatureFolder(), u"letters.yar"_s,
               "rule Flowers { strings: $a = \"flowers\" condition: $a }\n");
    QVERIFY(f.agentPass(location));
    // The four earlier names must leave the list too, since none of those files holds the word
    // "flowers".
    QCOMPARE(f.scan.engine->detectionList().names(), QStringList{u"kind letter.txt"_s});
    // This also empties the queue, so the check after the loop sees only opens made by the two
    // later passes.
    QVERIFY(opened.openedSinceAsked());
    for (int pass = 0; pass < 2; ++pass) {
        QVERIFY(f.agentPass(location));
        QCOMPARE(f.scan.engine->detectionList().names(), QStringList{u"kind letter.txt"_s});
    }
    QVERIFY(!opened.openedSinceAsked());
}

// The removal looks for the files the rule of the row matches, of any size
// under the limit, whatever their names; not for files another rule matches.
void RuleScansTest::theRemovalFindsTheFilesTheRuleMatches()
{
    RuleFixture f;
    const QString location = f.scan.makeLocation(u"home"_s, {});
    buildTree(location);
    // 21 bytes, against 300024 for deep/a/b/c/note: the same rule must find both, though neither
    // size nor name is that of letter.txt.
    TreeBuilder(location).file("elsewhere/copy", "and do send the money");
    QVERIFY(f.manualScan(location));
    QList<Detection> asking;
    for (const Detection &row : f.rows()) {
        if (row.fileName() == u"letter.txt"_s)
            asking.append(row);
    }
    // Only the row of letter.txt is handed to the finder. The note and the copy have rows of their
    // own but must be found again from the rule; setup.exe and wide.bin match the other rule and
    // must stay out.
    QCOMPARE(asking.size(), 1);

    PosixDirectoryWalker walker;
    const ProtectedPaths protectedPaths;
    const std::atomic<bool> cancel(false);
    QSet<QByteArray> found;
    for (const Instance &instance :
         InstanceFinder(walker, protectedPaths).find({location}, asking, cancel))
        found.insert(instance.file.path);
    const QByteArray root = QFile::encodeName(location);
    QCOMPARE(found, (QSet<QByteArray>{root + "/Documents/letter.txt", root + "/deep/a/b/c/note",
                                      root + "/elsewhere/copy"}));
}

// The hash lists want files of the EICAR file's size, the rules every file:
// each such file is opened once, hashed and matched in the same read.
void RuleScansTest::aFileTheHashListsAndTheRulesBothWantIsReadOnce()
{
    RuleFixture f;
    writeHashList(f.scan.signatureFolder(), u"eicar.hsb"_s,
                  hsbLine(eicarTestFile(), "EICAR-Test-File"));
    const QString location = f.scan.makeLocation(u"home"_s, {});
    QByteArray asking = "send the money";
    // Padded with spaces to exactly the size of the EICAR file, so that the hash list wants this
    // file as well as the rules.
    asking += QByteArray(eicarTestFile().size() - asking.size(), ' ');
    TreeBuilder tree(location);
    tree.file("eicar.com", eicarTestFile());
    tree.file("asking.txt", asking);
    // The right size but neither the hash nor a rule's words: it is read once and gives no row.
    tree.file("plain.txt", QByteArray(eicarTestFile().size(), 'p'));
    // The three watches come after the files are written, since opening a file to write it counts
    // as an open too.
    const OpenWatch eicar(location + u"/eicar.com"_s);
    const OpenWatch asks(location + u"/asking.txt"_s);
    const OpenWatch plain(location + u"/plain.txt"_s);
    QVERIFY(f.manualScan(location));

    QHash<QString, QString> typeByName;
    for (const Detection &row : f.rows())
        typeByName.insert(row.fileName(), row.problem.problemType);
    QCOMPARE(typeByName, (QHash<QString, QString>{{u"eicar.com"_s, u"Content match"_s},
                                                  {u"asking.txt"_s, u"Rule match"_s}}));
    QCOMPARE(eicar.opensSinceAsked(), 1);
    QCOMPARE(asks.opensSinceAsked(), 1);
    QCOMPARE(plain.opensSinceAsked(), 1);
}

// The tool is a separate process that takes its rules from the program folder, so letters.yar has
// to be in `signatures` before it starts.
void RuleScansTest::brindleScanPrintsRuleRowsAndJson()
{
    ScanSetup setup;
    writeRules(setup.program.path() + u"/signatures"_s, u"letters.yar"_s, kRules);
    TreeBuilder(setup.location).file("letter.txt", "send the money");

    const ToolRun rows = runTool(setup.arguments({}));
    QCOMPARE(rows.exitCode, 1);
    // QStringList::contains compares whole lines, so this fixes every field and the tabs between
    // them.
    QVERIFY2(rows.out.contains(u"letter.txt\tAsksForMoney\tRule match\tHigh\tA letter that asks "
                               "for money (the rule AsksForMoney of the rules file letters.yar)"_s),
             qPrintable(rows.out.join(u'\n')));

    const ToolRun json = runTool(setup.arguments({u"--json"_s}));
    QCOMPARE(json.exitCode, 1);
    // Stays empty when no detection line is printed, and then the comparisons below fail on empty
    // strings.
    QJsonObject detection;
    for (const QString &line : json.out) {
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        if (object.value(u"type"_s) == u"detection"_s)
            detection = object;
    }
    QCOMPARE(detection.value(u"detected_by"_s).toString(), u"rule"_s);
    QCOMPARE(detection.value(u"problem_type"_s).toString(), u"Rule match"_s);
    const QJsonObject rule = detection.value(u"rule"_s).toObject();
    QCOMPARE(rule.value(u"name"_s).toString(), u"AsksForMoney"_s);
    QCOMPARE(rule.value(u"rules_file"_s).toString(), u"letters.yar"_s);
}

// No GUI is needed, but the application object is: QSignalSpy::wait runs an event loop.
QTEST_GUILESS_MAIN(RuleScansTest)
#include "tst_rule_scans.moc"
