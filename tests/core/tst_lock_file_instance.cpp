#include "platform/linux/lock_file_instance.h"
#include "support/event_deadline.h"
#include "support/temp_program_folder.h"

#include <QProcess>
#include <QSysInfo>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using brindle::LockFileInstance;
using brindle::test::TempProgramFolder;

class TestLockFileInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondCopyIsRefusedUntilTheFirstEnds();
    void lockOfACrashedCopyIsTakenOver();
    void unwritableFolderIsNotMistakenForAnotherCopy();
};

void TestLockFileInstance::secondCopyIsRefusedUntilTheFirstEnds()
{
    TempProgramFolder folder;
    const QString lockPath = folder.filePath(u"brindle.lock"_s);
    auto first = std::make_unique<LockFileInstance>(lockPath);
    LockFileInstance second(lockPath);

    QVERIFY(first->claim());
    QVERIFY(first->claim()); // asking again does not lose the claim
    QVERIFY(!second.claim());
    QVERIFY(second.heldByAnotherCopy());
    first.reset();
    QVERIFY(second.claim());
}

void TestLockFileInstance::lockOfACrashedCopyIsTakenOver()
{
    // A process that has ended leaves its id in a lock it never removed.
    QProcess gone;
    gone.start(u"/bin/true"_s, {});
    QVERIFY(gone.waitForStarted(brindle::test::deadlineMs()));
    const qint64 deadPid = gone.processId();
    QVERIFY(gone.waitForFinished(brindle::test::deadlineMs()));

    TempProgramFolder folder;
    folder.write(u"brindle.lock"_s, QByteArray::number(deadPid) + "\n" +
                                        QCoreApplication::applicationName().toUtf8() + "\n" +
                                        QSysInfo::machineHostName().toUtf8() + "\n");
    LockFileInstance instance(folder.filePath(u"brindle.lock"_s));
    QVERIFY(instance.claim());
}

void TestLockFileInstance::unwritableFolderIsNotMistakenForAnotherCopy()
{
    TempProgramFolder folder;
    LockFileInstance instance(LockFileInstance::lockFilePathIn(folder.filePath(u"gone"_s)));
    QVERIFY(!instance.claim());
    QVERIFY(!instance.heldByAnotherCopy());
}

QTEST_GUILESS_MAIN(TestLockFileInstance)
#include "tst_lock_file_instance.moc"
