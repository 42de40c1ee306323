#include "scan/content_detection.h"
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
                     NameMatch{}};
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
    void contentRowsShowTheirSignatureAndTickApart();
    void followsTheScans();
    void rowToolTipIsTheWholePath_data();
    void rowToolTipIsTheWholePath();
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
    QStringList taken;
    for (const Detection &detection : report.takeCheckedRows())
        taken.append(detection.found.name);
    QCOMPARE(taken, (QStringList{u"r2.exe"_s, u"r4.exe"_s}));
    QCOMPARE(removed.count(), 2);
    QCOMPARE(report.fileNames(), (QStringList{u"r1.exe"_s, u"r3.exe"_s, u"r5.exe"_s}));
    QVERIFY(!report.anyChecked());
    // The CheckedProblemList is the caller's to trim, one entry per name moved.
    QCOMPARE(report.checkedNames(), (QStringList{u"r4.exe"_s, u"r2.exe"_s}));
    report.forgetCheckedProblem(detectionOf(u"r2.exe"_s));
    report.forgetCheckedProblem(detectionOf(u"unknown.exe"_s));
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
    QCOMPARE(report.checkedProblems().at(0).found.rawName, QByteArray("bad\xfe.exe"));
    QCOMPARE(report.checkedProblems().at(1).found.rawName, QByteArray("bad\xff.exe"));
    QCOMPARE(report.row(0).found.rawPath, QByteArray("/found/bad\xff.exe"));
}

void ReportModelTest::contentRowsShowTheirSignatureAndTickApart()
{
    ContentSignature signature;
    signature.name = u"EICAR-Test-File"_s;
    signature.listFile = u"eicar.hsb"_s;
    signature.digest =
        QByteArray::fromHex("275a021bbfb6489e54d471899f7db9d1663fc695ec2fe2a2c4538aabf651fd0f");
    signature.size = 68;
    ReportModel report;
    report.appendRow(detectionOf(u"setup.exe"_s));
    report.appendRow(
        contentDetection(FoundName{u"setup.exe"_s, "setup.exe", "/d/setup.exe"}, signature));
    signature.name.clear();
    report.appendRow(contentDetection(FoundName{u"a.bin"_s, "a.bin", "/d/a.bin"}, signature));
    QStringList cells;
    for (int column = 0; column < report.columnCount(); ++column)
        cells.append(report.index(1, column).data().toString());
    QCOMPARE(cells,
             (QStringList{u"setup.exe"_s, u"EICAR-Test-File"_s, u"Content match"_s, u"High"_s,
                          u"Its content matches the hash list eicar.hsb: SHA-256 "
                          u"275a021bbfb6489e54d471899f7db9d1663fc695ec2fe2a2c4538aabf651fd0f"
                          u", 68 bytes."_s,
                          QString()}));
    QCOMPARE(report.index(2, ReportModel::ProblemName).data().toString(), u"Unknown"_s);
    QVERIFY(std::holds_alternative<ContentMatch>(report.row(1).evidence));

    // One name, two problems: unticking the content row keeps the name row's.
    tickAs(report, 0, true);
    tickAs(report, 1, true);
    tickAs(report, 1, false);
    QCOMPARE(report.checkedProblems().size(), 1);
    QVERIFY(std::holds_alternative<NameMatch>(report.checkedProblems().at(0).evidence));
    tickAs(report, 1, true);
    tickAs(report, 0, false);
    QCOMPARE(report.checkedProblems().size(), 1);
    QVERIFY(std::holds_alternative<ContentMatch>(report.checkedProblems().at(0).evidence));
    QCOMPARE(report.checkedProblems().at(0).contentSignature()->size, 68u);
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
    // The agent's pass adds no second row for the file the report holds.
    QCOMPARE(report.fileNames(), (QStringList{u"virus.exe"_s}));
    QVERIFY(isTicked(report, 0));
    QCOMPARE(report.checkedNames(), QStringList{u"virus.exe"_s});
    runToEnd(true);
    QCOMPARE(report.fileNames(), QStringList{u"virus.exe"_s});
    QVERIFY(report.checkedNames().isEmpty());
    QVERIFY(!report.anyChecked());
}

void ReportModelTest::rowToolTipIsTheWholePath_data()
{
    QTest::addColumn<QByteArray>("rawPath");
    QTest::addColumn<QString>("toolTip");
    const QString pre = u"<p style='white-space:pre'>"_s;
    QTest::newRow("plain") << QByteArray("/home/ann/Downloads/virus.exe")
                           << pre + u"/home/ann/Downloads/virus.exe</p>"_s;
    // Markup in a name stays text.
    QTest::newRow("looks like markup") << QByteArray("/tmp/<img src=x>&amp;.exe")
                                       << pre + u"/tmp/&lt;img src=x&gt;&amp;amp;.exe</p>"_s;
    QTest::newRow("not UTF-8") << QByteArray("/tmp/bad\xff.exe")
                               << pre + u"/tmp/bad\uFFFD.exe</p>"_s;
    QTest::newRow("no file behind the name") << QByteArray() << QString();
}

void ReportModelTest::rowToolTipIsTheWholePath()
{
    QFETCH(QByteArray, rawPath);
    QFETCH(QString, toolTip);
    ReportModel report;
    report.appendRow(Detection{FoundName{u"virus.exe"_s, "virus.exe", rawPath}, {}, {}});
    for (int column = 0; column < report.columnCount(); ++column)
        QCOMPARE(report.index(0, column).data(Qt::ToolTipRole).toString(), toolTip);
    // The header's tool tips are the whole titles.
    QCOMPARE(report.headerData(ReportModel::ProblemType, Qt::Horizontal, Qt::ToolTipRole),
             QVariant(u"Type of Problem"_s));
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
