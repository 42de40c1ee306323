// The status box's text widget follows the box line for line, through its
// trims too.
#include "core/status_box.h"
#include "core/windows/status_box_view.h"
#include "support/event_deadline.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

using namespace Qt::StringLiterals;
using brindle::StatusBox;
using brindle::StatusBoxView;

namespace {

QString shown(const StatusBoxView &view)
{
    // toPlainText() parts blocks with a bare line feed, the box with CR LF.
    return view.toPlainText().replace(u'\n', u"\r\n"_s);
}

// A box with lines enough to be trimmed once more by the next one, in a view
// on screen.
bool fillShown(StatusBox &box, StatusBoxView &view, qsizetype lines)
{
    view.resize(400, 200);
    view.show();
    // Positions and the scroll range are only meaningful once the view is laid out on screen.
    if (!QTest::qWaitForWindowExposed(&view, brindle::test::deadlineMs()))
        return false;
    for (qsizetype i = 0; i < lines; ++i)
        box.append(u"line %1"_s.arg(i));
    return true;
}

} // namespace

class TestStatusBoxView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsWhatTheBoxHolds();
    void aReaderScrolledBackKeepsHisPlace();
    void aReaderAtTheTopSeesTheHeaderAndTheNote();
};

void TestStatusBoxView::showsWhatTheBoxHolds()
{
    StatusBox box;
    StatusBoxView view(u"Text10"_s, box, Qt::AlignHCenter);
    for (int i = 0; i < 2 * StatusBox::kScrollback; ++i) {
        if (i % 7 == 3)
            box.appendText(u" and more"_s);
        else if (i % 11 == 5)
            box.appendText(u"\r\ntold line %1"_s.arg(i));
        else
            box.append(u"line %1"_s.arg(i));
    }
    QVERIFY(box.trimmedCount() > 0);
    QCOMPARE(shown(view), box.text());
    box.clearToFirewallHeader();
    QCOMPARE(shown(view), box.text());
    // 5100 lines after the clear, enough to trim again under the firewall header.
    for (int i = 0; i < StatusBox::kScrollback + StatusBox::kTrimBatch; ++i)
        box.appendAndScroll(u"line %1"_s.arg(i));
    QCOMPARE(shown(view), box.text());
}

void TestStatusBoxView::aReaderScrolledBackKeepsHisPlace()
{
    StatusBox box;
    StatusBoxView view(u"Text10"_s, box, Qt::AlignHCenter);
    // 5099 lines, so the next one trims.
    QVERIFY(fillShown(box, view, StatusBox::kScrollback + StatusBox::kTrimBatch - 1));
    QScrollBar *bar = view.verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    // The text at a fixed point is remembered, not the scroll value: when 100 lines above go, the
    // value has to move for the reader to see the same line.
    const QString read = view.cursorForPosition(QPoint(10, 10)).block().text();
    box.append(u"the line that makes the box trim"_s);
    QCOMPARE(box.trimmedCount(), StatusBox::kTrimBatch);
    QCOMPARE(view.cursorForPosition(QPoint(10, 10)).block().text(), read);
}

void TestStatusBoxView::aReaderAtTheTopSeesTheHeaderAndTheNote()
{
    StatusBox box;
    StatusBoxView view(u"Text10"_s, box, Qt::AlignHCenter);
    QVERIFY(fillShown(box, view, StatusBox::kScrollback));
    // The view followed the newest lines; the reader goes back to the top.
    QScrollBar *bar = view.verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());
    bar->setValue(0);
    for (int i = 0; i < 2 * StatusBox::kScrollback; ++i)
        box.append(u"more %1"_s.arg(i));
    QVERIFY(box.trimmedCount() > 0);
    // For a reader at the top, keeping the place means staying at 0 while the lines under the
    // header change.
    QCOMPARE(bar->value(), 0);
    const QTextBlock top = view.cursorForPosition(QPoint(10, 5)).block();
    QCOMPARE(top.text(), StatusBox::header());
    QVERIFY(top.next().text().contains(u"earlier lines were removed"_s));
}

QTEST_MAIN(TestStatusBoxView)
#include "tst_status_box_view.moc"
