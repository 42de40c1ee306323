/*
 * Checks the one-line progress display of a scan on a terminal, from the text of the line to the
 * exact bytes written. The table test passes fixed counts to lineFor and varies folder, elapsed
 * time and width. The other tests drive show and clear on a real device and compare everything it
 * received, carriage returns and blanking spaces included. The interrupt test does this in a
 * forked child, because the signal it raises has to end the process.
 */
#include "terminal_progress.h"

#include <QBuffer>
#include <QFile>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

using namespace brindle;
using namespace Qt::StringLiterals;

class TerminalProgressTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lineFor_data();
    void lineFor();
    void rewritesInPlace();
    void anInterruptBlanksTheLine_data();
    void anInterruptBlanksTheLine();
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
    // The line may take 51 of 52 columns. Time, counts and separators use 37, leaving 14 for the
    // folder: three dots and its last 11 characters. 65000 ms gives 1:05.
    QTest::newRow("folder cut at its start")
        << u"/home/ann/Downloads/deep/folder/"_s << qint64(65000) << 52
        << u"1:05  1234 files looked at, 2 found  ...eep/folder/"_s;
    QTest::newRow("hours") << u"/"_s << qint64(3723000) << 80
                           << u"1:02:03  1234 files looked at, 2 found  /"_s;
    // The escape, U+0085 and newline each become one question mark, so a folder's name cannot move
    // the cursor or break the line.
    QTest::newRow("control characters shown as ?")
        << u"/tmp/\x1b[2J\u0085x\n/"_s << qint64(0) << 80
        << u"0:00  1234 files looked at, 2 found  /tmp/?[2J?x?/"_s;
    // Each of these takes two columns.
    QTest::newRow("wide characters") << u"/\u6587\u4ef6\u5939/"_s << qint64(0) << 44
                                     << u"0:00  1234 files looked at, 2 found  ...\u5939/"_s;
    // Time and counts take 35 columns and the separator two more, which uses up the 37 allowed. No
    // folder is shown, and no trailing spaces either.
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
    // Both sizes include the carriage return, so it cancels out in the difference, 52 - 40 = 12
    // spaces. Clearing blanks only the 39 visible characters, hence the size less one.
    const QByteArray first = "\r0:00  100 files looked at, 0 found  /a/long/folder/";
    const QByteArray second = "\r0:00  200 files looked at, 1 found  /b/";
    // The second line blanks what the first left beyond it; clearing blanks the rest.
    QCOMPARE(terminal.data(), first + second + QByteArray(first.size() - second.size(), ' ') +
                                  '\r' + QByteArray(second.size() - 1, ' ') + '\r');
}

void TerminalProgressTest::anInterruptBlanksTheLine_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("Ctrl-C") << SIGINT;
    QTest::newRow("terminated") << SIGTERM;
}

// A child shows a line, then gets the signal: the line is blanked and the
// signal still ends the child, so its parent sees why it ended.
void TerminalProgressTest::anInterruptBlanksTheLine()
{
    QFETCH(int, signalNumber);
    int ends[2];
    QCOMPARE(::pipe(ends), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(ends[0]);
        // Unbuffered, since bytes still held in the process are lost when a signal ends it.
        QFile terminal;
        if (!terminal.open(ends[1], QIODevice::WriteOnly | QIODevice::Unbuffered))
            ::_exit(3);
        TerminalProgress progress(terminal);
        TerminalProgress::blankOnInterrupt(ends[1]);
        progress.show({100, 0, u"/home/"_s, 0}, 80);
        ::raise(signalNumber);
        ::_exit(4); // not reached: the signal ends the child
    }
    ::close(ends[1]);
    // The loop ends when read returns 0, which needs every write end closed: the parent's just
    // above, the child's by its death.
    QByteArray written;
    char chunk[256];
    for (ssize_t got; (got = ::read(ends[0], chunk, sizeof chunk)) > 0;)
        written.append(chunk, got);
    ::close(ends[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // A child that left through _exit with 3 or 4 ended normally and fails here.
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), signalNumber);
    const QByteArray line = "\r0:00  100 files looked at, 0 found  /home/";
    QCOMPARE(written, line + '\r' + QByteArray(line.size() - 1, ' ') + '\r');
}

QTEST_GUILESS_MAIN(TerminalProgressTest)
#include "tst_terminal_progress.moc"
