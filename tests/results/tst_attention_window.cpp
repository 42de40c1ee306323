/*
 * Shows messages through AttentionWindowSink::showAttention and inspects the window that appears.
 * A message that arrives while the window is open replaces its text, and one that comes after a
 * close builds a new window. The helpers look widgets up by object name or accessible name, so
 * changing those strings in the window breaks these tests. The window counts cover the whole
 * application, so a window that outlived the sink of an earlier test would be counted too.
 */
#include "results/windows/attention_window.h"
#include "results/windows/attention_window_sink.h"
#include "support/event_deadline.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;
using brindle::AttentionWindow;
using brindle::AttentionWindowSink;

namespace {

// Hidden top-level widgets are in Qt's list as well, so a window that was closed but not yet
// destroyed still counts.
QList<QWidget *> attentionWindows()
{
    QList<QWidget *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == u"Attention"_s)
            found << widget;
    }
    return found;
}

// A missing label gives a null string, which then fails the comparison with the expected message
// instead of crashing the test.
QString shownMessage(QWidget *window)
{
    auto *label = window->findChild<QLabel *>(u"Label1"_s);
    return label ? label->text() : QString();
}

// Matches the accessible name rather than a caption; null when no button carries it.
QAbstractButton *okButton(QWidget *window)
{
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->accessibleName() == u"Press OK"_s)
            return button;
    }
    return nullptr;
}

} // namespace

class TestAttentionWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void looksAsDescribed();
    void secondMessageReplacesTheFirst();
    void closingDestroysAndTheNextMessageMakesAFreshWindow_data();
    void closingDestroysAndTheNextMessageMakesAFreshWindow();
};

void TestAttentionWindow::looksAsDescribed()
{
    AttentionWindowSink sink;
    sink.showAttention(u"A scheduled scan has begun."_s);
    AttentionWindow *window = sink.window();
    QVERIFY(window);
    // Positions are compared further down, so the window has to be on screen and laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(window, brindle::test::deadlineMs()));
    QCOMPARE(window->windowTitle(), u"Attention"_s);
    QVERIFY(window->windowFlags().testFlag(Qt::Tool));
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    // Equal minimum and maximum sizes mean that the user can't resize the window.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QVERIFY(!window->isModal());

    QStringList texts;
    for (QLabel *label : window->findChildren<QLabel *>())
        texts << label->text();
    QVERIFY(texts.contains(u"Attention!"_s));
    auto *message = window->findChild<QLabel *>(u"Label1"_s);
    QVERIFY(message && message->wordWrap());

    // The button sits at the lower right, below the message.
    QAbstractButton *ok = okButton(window);
    QVERIFY(ok);
    // Both rectangles are mapped into window coordinates; the widgets' own positions are relative
    // to their parents and could not be compared directly.
    const QRect okRect(ok->mapTo(window, QPoint(0, 0)), ok->size());
    const QRect messageRect(message->mapTo(window, QPoint(0, 0)), message->size());
    QVERIFY(okRect.top() > messageRect.bottom());
    QVERIFY(okRect.right() > window->width() / 2);
}

void TestAttentionWindow::secondMessageReplacesTheFirst()
{
    AttentionWindowSink sink;
    sink.showAttention(u"A scheduled scan has begun."_s);
    // A QPointer goes null if the window is destroyed, so a sink that built a second window could
    // not pass by comparing a stale address.
    QPointer<AttentionWindow> first = sink.window();
    sink.showAttention(u"Autoscan  is already engaged, you must turn off autoscan before running "
                       "a single scan."_s);
    QCOMPARE(attentionWindows().size(), 1);
    QCOMPARE(sink.window(), first.data());
    QVERIFY(first->isVisible());
    QCOMPARE(shownMessage(first),
             u"Autoscan  is already engaged, you must turn off autoscan before running a single "
             "scan."_s);
}

void TestAttentionWindow::closingDestroysAndTheNextMessageMakesAFreshWindow_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("Press OK") << true;
    QTest::newRow("close box") << false;
}

void TestAttentionWindow::closingDestroysAndTheNextMessageMakesAFreshWindow()
{
    QFETCH(bool, byButton);
    AttentionWindowSink sink;
    sink.showAttention(u"first"_s);
    QPointer<AttentionWindow> first = sink.window();
    QVERIFY(QTest::qWaitForWindowExposed(first, brindle::test::deadlineMs()));
    if (byButton)
        QTest::mouseClick(okButton(first), Qt::LeftButton);
    else
        first->close();
    // Null here means destroyed, not just hidden. The two checks below depend on that having
    // happened.
    BRINDLE_TRY_VERIFY(first.isNull());
    QVERIFY(!sink.window());
    QCOMPARE(attentionWindows().size(), 0);

    sink.showAttention(u"second"_s);
    QVERIFY(sink.window());
    QVERIFY(sink.window()->isVisible());
    QCOMPARE(attentionWindows().size(), 1);
    QCOMPARE(shownMessage(sink.window()), u"second"_s);
}

QTEST_MAIN(TestAttentionWindow)
#include "tst_attention_window.moc"
