// A kind of detection defined here alone, to show that adding one to the
// scan's list is all it takes: a detector by file size is reported, printed
// by brindle-scan, told in a notice, remembered by the agent's memory and
// found again by the removal.
#include "program/detection_notices.h"
#include "results/instance_finder.h"
#include "results/protected_paths.h"
#include "scan/detector.h"
#include "scan_output.h"
#include "support/event_deadline.h"
#include "support/hash_list_files.h"
#include "support/recording_notifications.h"
#include "support/scan_fixture.h"
#include "support/tree_builder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

constexpr quint64 kOddSize = 4321;

// Every file of one size is a problem; its content is never read, but its
// status is, on the walk's listing threads, and each look is counted.
class SizeDetector final : public Detector {
public:
    bool readsFiles() const override { return true; }
    quint64 serial() const override { return 7; }
    bool wantsSize(quint64 size) const override { return size == kOddSize; }
    std::optional<quint32> inspect(int, const char *, const SeenFile &,
                                   const FileRead &) const override
    {
        looks.fetch_add(1);
        return 1;
    }
    Detection detectionOf(const FoundName &found, quint32, quint64 size) const override
    {
        ContentSignature rule;
        rule.name = u"Odd.Size"_s;
        rule.listFile = u"size rule"_s;
        rule.size = size;
        return Detection{found, {}, ContentMatch{rule}, {}};
    }
    ProblemDetail words(const Detection &detection) const override
    {
        return ProblemDetail{detection.found.name, u"Odd.Size"_s, u"Size match"_s, u"Low"_s,
                             u"Its size is %1 bytes."_s.arg(kOddSize)};
    }
    InstanceRule instanceRule(const Detection &) const override
    {
        return ContentInstances{kOddSize,
                                [](int, const char *, const SeenFile &, const std::atomic<bool> &) {
                                    return std::optional(true);
                                }};
    }

    mutable std::atomic<int> looks{0};
};

bool agentPass(ScanEngine &engine, const QString &location)
{
    QSignalSpy finished(&engine, &ScanEngine::finished);
    return engine.startAgentPass(location) && finished.wait(deadlineMs());
}

} // namespace

class DetectorRecipeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aDetectorAddedToTheListIsAKindLikeAnyOther();
};

void DetectorRecipeTest::aDetectorAddedToTheListIsAKindLikeAnyOther()
{
    ScanFixture fixture;
    writeScanDatabases(fixture.folder.path(), {}, {}, u"pelltower9"_s);
    // The hash lists come first in the list; the new kind reads after them.
    writeHashList(fixture.signatureFolder(), u"eicar.hsb"_s,
                  hsbLine(eicarTestFile(), "EICAR-Test-File"));
    const auto detector = std::make_shared<SizeDetector>();
    fixture.engine->addDetector(detector);
    RecordingNotifications notifications;
    const DetectionNotices notices(*fixture.engine, notifications);
    const QString location = fixture.makeLocation(u"home"_s, {"Documents/readme.txt"});
    // The agent's first passes set its watches, so that what a later pass
    // looks at in the folder is trusted while it stays as it is.
    QVERIFY(agentPass(*fixture.engine, location));
    QVERIFY(agentPass(*fixture.engine, location));
    QCOMPARE(fixture.report.rowCount(), 0);
    TreeBuilder tree(location);
    tree.file("Documents/odd.bin", QByteArray(kOddSize, 'o'));
    tree.file("Documents/even.bin", QByteArray(kOddSize + 1, 'e'));
    tree.file("Documents/sample.com", eicarTestFile());
    const QByteArray oddPath = QFile::encodeName(location) + "/Documents/odd.bin";

    // The report, in the detector's words, beside the hash list's find.
    QVERIFY(agentPass(*fixture.engine, location));
    QCOMPARE(fixture.report.rowCount(), 2);
    const int oddRow = fixture.report.row(0).found.rawPath == oddPath ? 0 : 1;
    QCOMPARE(fixture.report.row(1 - oddRow).problem.problemName, u"EICAR-Test-File"_s);
    const Detection row = fixture.report.row(oddRow);
    QCOMPARE(row.found.rawPath, oddPath);
    QCOMPARE(row.problem.problemName, u"Odd.Size"_s);
    QCOMPARE(row.problem.problemType, u"Size match"_s);
    QCOMPARE(row.problem.severity, u"Low"_s);
    QCOMPARE(row.problem.description, u"Its size is 4321 bytes."_s);
    QCOMPARE(detector->looks.load(), 1);

    // A notice, which counts it.
    QCOMPARE(notifications.notices.size(), 1);
    QCOMPARE(notifications.notices.last().summary, u"Brindle found 2 problems"_s);
    const QByteArray firstPath = fixture.engine->detectionList().entries().first().found.rawPath;
    QVERIFY(notifications.notices.last().body.contains(QFile::decodeName(firstPath)));

    // brindle-scan's row and JSON line.
    QCOMPARE(scan_output::detectionRow(row, true),
             "odd.bin\tOdd.Size\tSize match\tLow\tIts size is 4321 bytes.\t" + oddPath + '\n');
    const QJsonObject json = QJsonDocument::fromJson(scan_output::detectionJson(row)).object();
    QCOMPARE(json.value("path"_L1).toString(), QFile::decodeName(oddPath));
    QCOMPARE(json.value("problem_name"_L1).toString(), u"Odd.Size"_s);
    QCOMPARE(json.value("detected_by"_L1).toString(), u"content"_s);

    // The agent's memory: later passes find it again without looking at the
    // file again.
    for (int pass = 0; pass < 3; ++pass) {
        QVERIFY(agentPass(*fixture.engine, location));
        QCOMPARE(fixture.engine->detectionList().size(), 2);
        QCOMPARE(fixture.engine->detectionList().entries().at(oddRow).found.rawPath, oddPath);
    }
    QCOMPARE(fixture.report.rowCount(), 2);
    QCOMPARE(detector->looks.load(), 1);
    QCOMPARE(notifications.notices.size(), 1);

    // The removal finds it again, with another file of its size elsewhere,
    // by its detector's rule and not by its name.
    tree.file("elsewhere/other.dat", QByteArray(kOddSize, 'x'));
    tree.file("elsewhere/odd.bin", "not the size");
    PosixDirectoryWalker walker;
    const ProtectedPaths none;
    const std::atomic<bool> cancel{false};
    const QList<Instance> instances = InstanceFinder(walker, none).find({location}, {row}, cancel);
    QStringList found;
    for (const Instance &instance : instances)
        found.append(QFile::decodeName(instance.file.path));
    found.sort();
    QCOMPARE(found,
             (QStringList{QFile::decodeName(oddPath), location + u"/elsewhere/other.dat"_s}));
}

QTEST_GUILESS_MAIN(DetectorRecipeTest)
#include "tst_detector_recipe.moc"
