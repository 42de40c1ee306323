/*
 * Feeds rows of protection states to ProtectionSummary and checks two answers for each: the text
 * lines to show and whether the protection counts as weakened. lines_data() fills the table and Qt
 * Test calls lines() once for each row. Both work from one fixed moment, so the ages never depend
 * on the real date.
 */
#include "program/protection_summary.h"

#include <QTest>

using brindle::ProtectionSummary;
using namespace Qt::StringLiterals;

// What the tray icon says of the protection.
class TestProtectionSummary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lines_data();
    void lines();
};

void TestProtectionSummary::lines_data()
{
    const QDateTime now(QDate(2027, 1, 3), QTime(9, 30));
    QTest::addColumn<ProtectionSummary>("summary");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("weakened");
    QTest::newRow("all on, definitions of this morning")
        << ProtectionSummary{true, true, QDateTime(now.date(), QTime(0, 5)), std::nullopt}
        << QStringList{u"Active Agent: On"_s, u"Firewall: On"_s, u"Definitions: from today"_s}
        << false;
    // Yesterday late in the evening is one day, though fewer than 24 hours ago.
    QTest::newRow("yesterday evening")
        << ProtectionSummary{true, false, QDateTime(QDate(2027, 1, 2), QTime(23, 50)), std::nullopt}
        << QStringList{u"Active Agent: On"_s, u"Firewall: Off"_s, u"Definitions: 1 day old"_s}
        << true;
    // From 1 December to 3 January is 31 + 2 = 33 days.
    QTest::newRow("weeks old, agent off")
        << ProtectionSummary{false, true, QDateTime(QDate(2026, 12, 1), QTime(12, 0)), std::nullopt}
        << QStringList{u"Active Agent: Off"_s, u"Firewall: On"_s, u"Definitions: 33 days old"_s}
        << true;
    // 1 February is 29 days ahead of `now`; the text stays that of today instead of a negative
    // age.
    QTest::newRow("dated ahead of the clock")
        << ProtectionSummary{true, true, QDateTime(QDate(2027, 2, 1), QTime(8, 0)), std::nullopt}
        << QStringList{u"Active Agent: On"_s, u"Firewall: On"_s, u"Definitions: from today"_s}
        << false;
    QTest::newRow("no definitions")
        << ProtectionSummary{true, true, QDateTime(), std::nullopt}
        << QStringList{u"Active Agent: On"_s, u"Firewall: On"_s, u"Definitions: not found"_s}
        << true;
    // The last value is optional: nullopt above gives no guard line, while false adds one in
    // second place and alone makes this row weakened.
    QTest::newRow("with the on-access guard, off")
        << ProtectionSummary{true, true, now, false}
        << QStringList{u"Active Agent: On"_s, u"On-access guard: Off"_s, u"Firewall: On"_s,
                       u"Definitions: from today"_s}
        << true;
}

void TestProtectionSummary::lines()
{
    QFETCH(ProtectionSummary, summary);
    QFETCH(QStringList, expected);
    QFETCH(bool, weakened);
    // The same moment as `now` in lines_data(); change both together.
    QCOMPARE(summary.lines(QDateTime(QDate(2027, 1, 3), QTime(9, 30))), expected);
    QCOMPARE(summary.weakened(), weakened);
}

QTEST_GUILESS_MAIN(TestProtectionSummary)
#include "tst_protection_summary.moc"
