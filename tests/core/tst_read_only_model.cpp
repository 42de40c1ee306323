/*
 * Checks the proxy ReadOnlyModel from both sides: what the source holds must show through it, and
 * what is attempted on it must not reach the source. The data functions feed one attempted change,
 * or one way of answering a request, at a time into the test of the same name. Each test builds
 * its own source first and hands it to the proxy by reference, so the source outlives the proxy.
 */
#include "core/windows/read_only_model.h"

#include <QListView>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QtTest>

using namespace brindle;
using namespace Qt::StringLiterals;

// A view shows a model through ReadOnlyModel: it reads the source as it is
// and changes nothing in it; a tick goes out as a request.
class TestReadOnlyModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsTheSourceAsItChanges();
    void changesNothing_data();
    void changesNothing();
    void tickIsARequest_data();
    void tickIsARequest();
};

void TestReadOnlyModel::showsTheSourceAsItChanges()
{
    QStringListModel source(QStringList{u"a"_s, u"b"_s});
    ReadOnlyModel shown(source);
    QListView view;
    view.setModel(&shown);
    QCOMPARE(shown.rowCount(), 2);
    QCOMPARE(shown.index(1, 0).data().toString(), u"b"_s);
    QCOMPARE(shown.flags(shown.index(0, 0)), source.flags(source.index(0, 0)));
    // setStringList() resets the source while a view is attached, so the row count must fall from
    // 2 to 1 through the proxy too.
    source.setStringList({u"c"_s});
    QCOMPARE(shown.rowCount(), 1);
    QCOMPARE(shown.index(0, 0).data().toString(), u"c"_s);
}

void TestReadOnlyModel::changesNothing_data()
{
    using Change = std::function<bool(QAbstractItemModel &)>;
    QTest::addColumn<Change>("change");
    QTest::newRow("text") << Change(
        [](QAbstractItemModel &m) { return m.setData(m.index(0, 0), u"x"_s, Qt::EditRole); });
    QTest::newRow("item data") << Change([](QAbstractItemModel &m) {
        return m.setItemData(m.index(0, 0), {{Qt::DisplayRole, u"x"_s}});
    });
    QTest::newRow("cleared item") << Change(
        [](QAbstractItemModel &m) { return m.clearItemData(m.index(0, 0)); });
    QTest::newRow("rows inserted")
        << Change([](QAbstractItemModel &m) { return m.insertRows(0, 1); });
    QTest::newRow("rows removed") << Change(
        [](QAbstractItemModel &m) { return m.removeRows(0, 1); });
    // The destination counts rows before the move, so 2 means after the last row: on the source
    // itself this would turn a, b into b, a.
    QTest::newRow("rows moved") << Change(
        [](QAbstractItemModel &m) { return m.moveRows({}, 0, 1, {}, 2); });
    // sort() returns nothing, so the fixed false only satisfies the first check; the comparison of
    // the source's strings is what catches a sort to b, a.
    QTest::newRow("sorted") << Change([](QAbstractItemModel &m) {
        m.sort(0, Qt::DescendingOrder);
        return false;
    });
    QTest::newRow("dropped") << Change([](QAbstractItemModel &m) {
        // The caller owns what mimeData() returns, hence the delete after the drop.
        auto *mime = m.mimeData({m.index(1, 0)});
        const bool dropped = m.dropMimeData(mime, Qt::MoveAction, 0, 0, {});
        delete mime;
        return dropped;
    });
}

void TestReadOnlyModel::changesNothing()
{
    QFETCH(std::function<bool(QAbstractItemModel &)>, change);
    QStringListModel source(QStringList{u"a"_s, u"b"_s});
    ReadOnlyModel shown(source);
    QVERIFY(!change(shown));
    QCOMPARE(source.stringList(), (QStringList{u"a"_s, u"b"_s}));
}

void TestReadOnlyModel::tickIsARequest_data()
{
    QTest::addColumn<bool>("carriedOut"); // the owner of the source ticks it when asked
    QTest::newRow("carried out") << true;
    QTest::newRow("not carried out") << false;
}

void TestReadOnlyModel::tickIsARequest()
{
    QFETCH(bool, carriedOut);
    QStandardItemModel source;
    auto *checkable = new QStandardItem(u"file.exe"_s);
    checkable->setCheckable(true);
    checkable->setCheckState(Qt::Unchecked);
    source.appendRow(checkable);
    source.appendRow(new QStandardItem(u"plain"_s));
    ReadOnlyModel shown(source);
    QSignalSpy asked(&shown, &ReadOnlyModel::checkRequested);
    if (carriedOut)
        connect(&shown, &ReadOnlyModel::checkRequested, &source, [&](int row, bool checked) {
            source.item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        });

    // The result tells whether the box now has the asked state, not whether the request went out:
    // with nobody ticking the source it is false, yet one signal was sent.
    QCOMPARE(shown.setData(shown.index(0, 0), Qt::Checked, Qt::CheckStateRole), carriedOut);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first(), (QVariantList{0, true}));
    QCOMPARE(shown.index(0, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(),
             carriedOut ? Qt::Checked : Qt::Unchecked);
    // A cell without a box asks nothing.
    QVERIFY(!shown.setData(shown.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    // Still the one request from row 0.
    QCOMPARE(asked.size(), 1);
}

QTEST_MAIN(TestReadOnlyModel)
#include "tst_read_only_model.moc"
