#include "platform/linux/instance_beacon.h"
#include "support/event_deadline.h"
#include "support/temp_program_folder.h"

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

private:
    QThread m_thread;
    InstanceBeacon *m_beacon;
    bool m_listening = false;
    std::atomic<int> m_shown{0};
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

QTEST_GUILESS_MAIN(TestInstanceBeacon)
#include "tst_instance_beacon.moc"
