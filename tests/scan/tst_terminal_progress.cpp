#include "terminal_progress.h"

#include <QBuffer>
#include <QtTest>

using namespace brindle;
using namespace Qt::StringLiterals;

class TerminalProgressTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lineFor_data();
    void lineFor();
    void rewritesInPlace();
};

void TerminalProgressTest::lineFor_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("line");

    QTest::newRow("everything fits")
        << u"/home/ann/Downloads/"_s << qint64(7400) << 80
        << u"0:07  1234 files looked at, 2 found  /home/ann/Downloads/"_s;
    QTest::newRow("folder cut at its start")
        << u"/home/ann/Downloads/deep/folder/"_s << qint64(65000) << 52
        << u"1:05  1234 files looked at, 2 found  ...eep/folder/"_s;
    QTest::newRow("hours") << u"/"_s << qint64(3723000) << 80
                           << u"1:02:03  1234 files looked at, 2 found  /"_s;
    QTest::newRow("control characters shown as ?")
        << u"/tmp/\x1b[2J\u0085x\n/"_s << qint64(0) << 80
        << u"0:00  1234 files looked at, 2 found  /tmp/?[2J?x?/"_s;
    // Each of these takes two columns.
    QTest::newRow("wide characters") << u"/\u6587\u4ef6\u5939/"_s << qint64(0) << 44
                                     << u"0:00  1234 files looked at, 2 found  ...\u5939/"_s;
    QTest::newRow("no room for the folder")
        << u"/home/"_s << qint64(0) << 38 << u"0:00  1234 files looked at, 2 found"_s;
    QTest::newRow("no room for the counts")
        << u"/home/"_s << qint64(0) << 20 << u"...oked at, 2 found"_s;
}

void TerminalProgressTest::lineFor()
{
    QFETCH(QString, folder);
    QFETCH(qint64, elapsedMs);
    QFETCH(int, columns);
    QFETCH(QString, line);
    const QString shown = TerminalProgress::lineFor({1234, 2, folder, elapsedMs}, columns);
    QCOMPARE(shown, line);
    // The terminal's last column stays free: a line that fills it would wrap.
    QVERIFY(TerminalProgress::displayWidth(shown) < columns);
}

void TerminalProgressTest::rewritesInPlace()
{
    QBuffer terminal;
    terminal.open(QIODevice::WriteOnly);
    TerminalProgress progress(terminal);
    progress.show({100, 0, u"/a/long/folder/"_s, 0}, 80);
    progress.show({200, 1, u"/b/"_s, 0}, 80);
    progress.clear();
    progress.clear(); // nothing shown: nothing written
    const QByteArray first = "\r0:00  100 files looked at, 0 found  /a/long/folder/";
    const QByteArray second = "\r0:00  200 files looked at, 1 found  /b/";
    // The second line blanks what the first left beyond it; clearing blanks the rest.
    QCOMPARE(terminal.data(), first + second + QByteArray(first.size() - second.size(), ' ') +
                                  '\r' + QByteArray(second.size() - 1, ' ') + '\r');
}

QTEST_GUILESS_MAIN(TerminalProgressTest)
#include "tst_terminal_progress.moc"
