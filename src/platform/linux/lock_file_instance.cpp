#include "platform/linux/lock_file_instance.h"

#include <QDir>

namespace brindle {

LockFileInstance::LockFileInstance(const QString &lockFilePath) : m_lock(lockFilePath)
{
    // A lock is stale only when its process is gone, never by age: the program
    // may well run for weeks.
    m_lock.setStaleLockTime(0);
}

QString LockFileInstance::lockFilePathIn(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("brindle.lock"));
}

bool LockFileInstance::claim()
{
    return m_lock.isLocked() || m_lock.tryLock(0);
}

bool LockFileInstance::heldByAnotherCopy() const
{
    return m_lock.error() == QLockFile::LockFailedError;
}

} // namespace brindle
