#include "scan/report_model.h"
#include "scan/scan_texts.h"
#include "support/event_deadline.h"
#include "support/scan_fixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

Detection detectionOf(const QString &name, const QByteArray &rawName = {})
{
    const QByteArray raw = rawName.isEmpty() ? name.toUtf8() : rawName;
    return Detection{FoundName{name, raw, "/found/" + raw},
                     ProblemDetail{name, u"Problem "_s + name, u"Worm"_s, u"High"_s, u"d"_s},
                     DetectionMethod::ByName};
}

void tickAs(ReportModel &report, int row, bool ticked)
{
    const QModelIndex box = report.index(row, ReportModel::FileName);
    QVERIFY(report.flags(box).testFlag(Qt::ItemIsUserCheckable));
    QVERIFY(report.setData(box, ticked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
}

bool isTicked(const ReportModel &report, int row)
{
    return report.index(row, 0).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
}

} // namespace

// The scan report: rows, their ticks and the CheckedProblemList in the order
// ticked, the removal of ticked rows, and what the removal reads from it.
class ReportModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void columnsAndRows();
    void ticksKeepTheirOrder_data();
    void ticksKeepTheirOrder();
    void takingTickedRowsKeepsTheOthers();
    void theRemovalReadsTheBytesOfTickedRows();
    void followsTheScans();
    void repeatedRowsStopAtTheBound();
};

void ReportModelTest::columnsAndRows()
{
    ReportModel report;
    QCOMPARE(report.columnCount(), 6);
    QStringList titles;
    for (int column = 0; column < report.columnCount(); ++column)
        titles.append(report.headerData(column, Qt::Horizontal).toString());
    QCOMPARE(titles, (QStringList{u"Problem Filename"_s, u"Problem Name"_s, u"Type of Problem"_s,
                                  u"Severity"_s, u"Description of Problem"_s, u"Action Taken"_s}));
    QSignalSpy inserted(&report, &QAbstractItemModel::rowsInserted);
    report.appendRow(detectionOf(u"b.exe"_s));
    report.appendRow(detectionOf(u"a.exe"_s));
    QCOMPARE(inserted.count(), 2);
    // Rows stay in the order added: no sorting.
    QCOMPARE(report.fileNames(), (QStringList{u"b.exe"_s, u"a.exe"_s}));
    QCOMPARE(report.index(1, ReportModel::ProblemName).data().toString(), u"Problem a.exe"_s);
    QVERIFY(report.index(1, ReportModel::ActionTaken).data().toString().isEmpty());
    // Only the first column has a box, and nothing is edited in place.
    QVERIFY(!report.flags(report.index(0, 1)).testFlag(Qt::ItemIsUserCheckable));
    QVERIFY(!report.flags(report.index(0, 0)).testFlag(Qt::ItemIsEditable));
    QVERIFY(!report.setData(report.index(0, 1), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(!report.setData(report.index(0, 0), u"renamed"_s, Qt::EditRole));
}

void ReportModelTest::ticksKeepTheirOrder_data()
{
    QTest::addColumn<QList<int>>("toggles"); // rows whose box is flipped, in order
    QTest::addColumn<QStringList>("checked");
    QTest::newRow("tick, untick, tick again") << QList<int>{0, 0, 0} << QStringList{u"a.exe"_s};
    QTest::newRow("two rows of one name")
        << QList<int>{0, 2} << QStringList{u"a.exe"_s, u"a.exe"_s};
    QTest::newRow("order ticked") << QList<int>{1, 0} << QStringList{u"b.exe"_s, u"a.exe"_s};
    // Unticking a row takes out the first entry of its name, wherever it stands.
    QTest::newRow("untick the later row of a name")
        << QList<int>{0, 1, 2, 2} << QStringList{u"b.exe"_s, u"a.exe"_s};
    QTest::newRow("nothing ticked") << QList<int>{} << QStringList{};
}

void ReportModelTest::ticksKeepTheirOrder()
{
    QFETCH(QList<int>, toggles);
    ReportModel report;
    for (const char *name : {"a.exe", "b.exe", "a.exe"})
        report.appendRow(detectionOf(QString::fromLatin1(name)));
    QSignalSpy changed(&report, &QAbstractItemModel::dataChanged);
    for (int row : toggles)
        tickAs(report, row, !isTicked(report, row));
    QTEST(report.checkedNames(), "checked");
    QCOMPARE(changed.count(), toggles.size());
    QCOMPARE(report.anyChecked(), !report.checkedNames().isEmpty());
    // Setting a tick the box already has changes nothing.
    tickAs(report, 1, isTicked(report, 1));
    QCOMPARE(changed.count(), toggles.size());
}

void ReportModelTest::takingTickedRowsKeepsTheOthers()
{
    ReportModel report;
    for (int row = 1; row <= 5; ++row)
        report.appendRow(detectionOf(u"r%1.exe"_s.arg(row)));
    tickAs(report, 3, true);
    tickAs(report, 1, true);
    QSignalSpy removed(&report, &QAbstractItemModel::rowsRemoved);
    // Report order, not the order ticked.
    QCOMPARE(report.takeCheckedRows(), (QStringList{u"r2.exe"_s, u"r4.exe"_s}));
    QCOMPARE(removed.count(), 2);
    QCOMPARE(report.fileNames(), (QStringList{u"r1.exe"_s, u"r3.exe"_s, u"r5.exe"_s}));
    QVERIFY(!report.anyChecked());
    // The CheckedProblemList is the caller's to trim, one entry per name moved.
    QCOMPARE(report.checkedNames(), (QStringList{u"r4.exe"_s, u"r2.exe"_s}));
    report.forgetCheckedProblem(u"r2.exe"_s);
    report.forgetCheckedProblem(u"unknown.exe"_s);
    QCOMPARE(report.checkedNames(), QStringList{u"r4.exe"_s});
    QVERIFY(report.takeCheckedRows().isEmpty());
}

void ReportModelTest::theRemovalReadsTheBytesOfTickedRows()
{
    ReportModel report;
    // Two names that decode alike: the removal must search each by its own bytes.
    report.appendRow(detectionOf(u"bad\uFFFD.exe"_s, "bad\xff.exe"));
    report.appendRow(detectionOf(u"bad\uFFFD.exe"_s, "bad\xfe.exe"));
    tickAs(report, 1, true);
    tickAs(report, 0, true);
    QCOMPARE(report.checkedProblems().size(), 2);
    QCOMPARE(report.checkedProblems().at(0).rawName, QByteArray("bad\xfe.exe"));
    QCOMPARE(report.checkedProblems().at(1).rawName, QByteArray("bad\xff.exe"));
    QCOMPARE(report.row(0).found.rawPath, QByteArray("/found/bad\xff.exe"));
}

// A manual scan empties the report and its ticks; an Active Agent pass adds
// its rows after the ticked ones.
void ReportModelTest::followsTheScans()
{
    ScanFixture fixture; // its report follows its engine
    writeScanDatabases(fixture.folder.path(), {{u"virus.exe"_s, u"Virus"_s, {}, {}, {}}}, {},
                       u"pelltower9"_s);
    fixture.engine->setDefinitionList({u"virus.exe"_s});
    const QString location = fixture.makeLocation(u"c"_s, {"sub/virus.exe"});
    QSignalSpy finished(fixture.engine.get(), &ScanEngine::finished);
    const auto runToEnd = [&](bool manual) {
        const qsizetype before = finished.count();
        QVERIFY(manual ? fixture.engine->startManualScan({location})
                       : fixture.engine->startAgentPass(location));
        QVERIFY(finished.count() > before || finished.wait(brindle::test::deadlineMs()));
    };
    runToEnd(true);
    ReportModel &report = fixture.report;
    QCOMPARE(report.fileNames(), QStringList{u"virus.exe"_s});
    QCOMPARE(report.row(0).found.rawPath, QFile::encodeName(location) + "/sub/virus.exe");
    tickAs(report, 0, true);
    runToEnd(false);
    QCOMPARE(report.fileNames(), (QStringList{u"virus.exe"_s, u"virus.exe"_s}));
    QVERIFY(isTicked(report, 0));
    QCOMPARE(report.checkedNames(), QStringList{u"virus.exe"_s});
    runToEnd(true);
    QCOMPARE(report.fileNames(), QStringList{u"virus.exe"_s});
    QVERIFY(report.checkedNames().isEmpty());
    QVERIFY(!report.anyChecked());
}

// Up to the bound the report takes a row for every detection it is given, as
// the agent's passes give them; beyond it only rows for detections it does not
// hold, and it says so once.
void ReportModelTest::repeatedRowsStopAtTheBound()
{
    ReportModel report;
    QSignalSpy heldBack(&report, &ReportModel::repeatsHeldBack);
    const Detection repeated = detectionOf(u"virus.exe"_s);
    for (int pass = 0; pass < ReportModel::kRowBound; ++pass)
        QVERIFY(report.appendRow(repeated));
    QCOMPARE(report.rowCount(), ReportModel::kRowBound);
    QCOMPARE(heldBack.count(), 0);

    QVERIFY(!report.appendRow(repeated));
    QVERIFY(!report.appendRow(repeated));
    QCOMPARE(report.rowCount(), ReportModel::kRowBound);
    QCOMPARE(heldBack.count(), 1);
    // A file found anew is reported, also one of a known name elsewhere.
    QVERIFY(report.appendRow(detectionOf(u"worm.exe"_s)));
    Detection elsewhere = repeated;
    elsewhere.found.rawPath = "/other/virus.exe";
    QVERIFY(report.appendRow(elsewhere));
    QVERIFY(!report.appendRow(elsewhere));
    QCOMPARE(report.rowCount(), ReportModel::kRowBound + 2);

    // Rows that leave the report make room for repeats again, up to the bound.
    for (int row = 0; row < 3; ++row)
        tickAs(report, row, true);
    QCOMPARE(report.takeCheckedRows().size(), 3);
    QVERIFY(report.appendRow(repeated));
    QVERIFY(!report.appendRow(repeated));
    QCOMPARE(report.rowCount(), ReportModel::kRowBound);
    QCOMPARE(heldBack.count(), 1);
    // An emptied report tells again when it next holds rows back.
    report.clear();
    for (int pass = 0; pass <= ReportModel::kRowBound; ++pass)
        report.appendRow(repeated);
    QCOMPARE(heldBack.count(), 2);
}

QTEST_GUILESS_MAIN(ReportModelTest)
#include "tst_report_model.moc"
