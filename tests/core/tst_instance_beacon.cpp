#include "platform/linux/instance_beacon.h"
#include "platform/path_text.h"
#include "support/event_deadline.h"
#include "support/temp_program_folder.h"

#include <QLocalSocket>
#include <QMutex>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;
using brindle::InstanceBeacon;
using brindle::test::TempProgramFolder;

namespace {

// The copy that runs already. It answers on a thread of its own, as a
// separate process would, while the test's thread makes the blocking call.
class RunningCopy {
public:
    explicit RunningCopy(const QString &programFolder) : m_beacon(new InstanceBeacon(programFolder))
    {
        m_beacon->moveToThread(&m_thread);
        QObject::connect(
            m_beacon, &InstanceBeacon::showRequested, m_beacon, [this] { ++m_shown; },
            Qt::DirectConnection);
        QObject::connect(
            m_beacon, &InstanceBeacon::scanRequested, m_beacon,
            [this](const QStringList &paths) {
                const QMutexLocker lock(&m_mutex);
                m_scans.append(paths);
            },
            Qt::DirectConnection);
        m_thread.start();
        QMetaObject::invokeMethod(
            m_beacon, [this] { m_listening = m_beacon->listen(); }, Qt::BlockingQueuedConnection);
    }
    ~RunningCopy()
    {
        QMetaObject::invokeMethod(
            m_beacon, [this] { delete m_beacon; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        // The bare enumerator Forever is 0 and would pick the overload that
        // takes milliseconds: a wait of no time at all.
        m_thread.wait(QDeadlineTimer(QDeadlineTimer::Forever));
    }
    bool listening() const { return m_listening; }
    int timesShown() const { return m_shown; }
    QList<QStringList> scans() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_scans;
    }

private:
    QThread m_thread;
    InstanceBeacon *m_beacon;
    bool m_listening = false;
    std::atomic<int> m_shown{0};
    mutable QMutex m_mutex;
    QList<QStringList> m_scans;
};

} // namespace

class TestInstanceBeacon : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void secondStartReachesTheCopyOnTheSameFolder();
    void nothingAnswersWithoutARunningCopy();
    void copyOnAnotherFolderIsNotReached();
    void socketOfACrashedCopyIsReplaced();
    void secondStartHandsOverPathsToScan_data();
    void secondStartHandsOverPathsToScan();
    void malformedScanRequestIsNotAnswered_data();
    void malformedScanRequestIsNotAnswered();

private:
    TempProgramFolder m_runtime; // stands in for the user's runtime folder
};

void TestInstanceBeacon::initTestCase()
{
    QFile::setPermissions(m_runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
}

void TestInstanceBeacon::secondStartReachesTheCopyOnTheSameFolder()
{
    TempProgramFolder folder;
    RunningCopy running(folder.path());
    QVERIFY(running.listening());

    // The same folder, named another way.
    const InstanceBeacon secondStart(folder.path() + u"/."_s);
    QVERIFY(secondStart.callRunningCopy(brindle::test::deadlineMs()));
    QCOMPARE(running.timesShown(), 1);
    QVERIFY(secondStart.callRunningCopy(brindle::test::deadlineMs()));
    QCOMPARE(running.timesShown(), 2);
}

void TestInstanceBeacon::nothingAnswersWithoutARunningCopy()
{
    TempProgramFolder folder;
    QVERIFY(!InstanceBeacon(folder.path()).callRunningCopy(500));
}

void TestInstanceBeacon::copyOnAnotherFolderIsNotReached()
{
    TempProgramFolder folder;
    TempProgramFolder otherFolder;
    RunningCopy running(folder.path());
    QVERIFY(running.listening());

    QVERIFY(!InstanceBeacon(otherFolder.path()).callRunningCopy(500));
    QCOMPARE(running.timesShown(), 0);
}

void TestInstanceBeacon::socketOfACrashedCopyIsReplaced()
{
    TempProgramFolder folder;
    const QString socketPath = InstanceBeacon::socketPathFor(folder.path());
    QVERIFY(socketPath.startsWith(m_runtime.path()));
    {
        QFile leftOver(socketPath);
        QVERIFY(leftOver.open(QIODevice::WriteOnly));
    }
    RunningCopy running(folder.path());
    QVERIFY(running.listening());
    QVERIFY(InstanceBeacon(folder.path()).callRunningCopy(brindle::test::deadlineMs()));
}

void TestInstanceBeacon::secondStartHandsOverPathsToScan_data()
{
    QTest::addColumn<QList<QByteArray>>("paths");
    QTest::newRow("two paths") << QList<QByteArray>{"/home/u/Downloads/a.exe", "/home/u/Music"};
    // Names are bytes: not UTF-8, a newline, a blank, a leading dash.
    QTest::newRow("any bytes") << QList<QByteArray>{"/tmp/d\xff\xfe/x", "/tmp/line\nbreak",
                                                    "/tmp/ two  blanks", "/tmp/-display"};
    QTest::newRow("longest path") << QList<QByteArray>{
        QByteArray('/' + QByteArray(InstanceBeacon::kMaxPathBytes - 1, 'a'))};
}

void TestInstanceBeacon::secondStartHandsOverPathsToScan()
{
    QFETCH(QList<QByteArray>, paths);
    TempProgramFolder folder;
    RunningCopy running(folder.path());
    QVERIFY(running.listening());

    QVERIFY(InstanceBeacon(folder.path()).askRunningCopyToScan(paths, brindle::test::deadlineMs()));
    const QList<QStringList> scans = running.scans();
    QCOMPARE(scans.size(), 1);
    QList<QByteArray> received;
    for (const QString &path : scans.first())
        received.append(brindle::path_text::toBytes(path));
    QCOMPARE(received, paths);
    QCOMPARE(running.timesShown(), 1); // the window comes to the front as well
}

void TestInstanceBeacon::malformedScanRequestIsNotAnswered_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("relative path")
        << QByteArray("scan\n" + QByteArray("a.exe").toBase64() + "\n\n");
    QTest::newRow("not base64") << QByteArray("scan\n*not*base64*\n\n");
    QTest::newRow("path too long") << QByteArray(
        "scan\n" + QByteArray('/' + QByteArray(InstanceBeacon::kMaxPathBytes, 'a')).toBase64() +
        "\n\n");
    QTest::newRow("line without end") << QByteArray("scan\n" + QByteArray(20000, 'A'));
    QTest::newRow("unknown call") << QByteArray("format\n\n");
}

// A caller that does not speak the request as the program does gets no
// answer and starts no scan; the copy goes on answering the next caller.
void TestInstanceBeacon::malformedScanRequestIsNotAnswered()
{
    QFETCH(QByteArray, request);
    TempProgramFolder folder;
    RunningCopy running(folder.path());
    QVERIFY(running.listening());

    QLocalSocket socket;
    socket.connectToServer(InstanceBeacon::socketPathFor(folder.path()));
    QVERIFY(socket.waitForConnected(brindle::test::deadlineMs()));
    socket.write(request);
    while (socket.bytesToWrite() > 0)
        QVERIFY(socket.waitForBytesWritten(brindle::test::deadlineMs()));
    // The copy hangs up without a reply.
    while (socket.state() == QLocalSocket::ConnectedState)
        QVERIFY(socket.waitForDisconnected(brindle::test::deadlineMs()));
    QCOMPARE(socket.readAll(), QByteArray());
    QVERIFY(running.scans().isEmpty());

    QVERIFY(InstanceBeacon(folder.path()).callRunningCopy(brindle::test::deadlineMs()));
}

QTEST_GUILESS_MAIN(TestInstanceBeacon)
#include "tst_instance_beacon.moc"
