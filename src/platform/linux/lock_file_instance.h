#pragma once

#include "platform/single_instance.h"

#include <QLockFile>
#include <QString>

namespace brindle {

// "Is another copy running?" answered with a lock file. A copy that crashed
// leaves a stale lock, which QLockFile recognises by its process id and takes over.
class LockFileInstance final : public SingleInstance {
public:
    explicit LockFileInstance(const QString &lockFilePath);

    // The lock of a program folder: one running copy per folder, whoever
    // starts it.
    static QString lockFilePathIn(const QString &programFolder);

    bool claim() override;
    // Gives the lock up before the end, for a program that ends without
    // its destructors.
    void release() { m_lock.unlock(); }

    // After a refused claim: true when another running copy holds the lock,
    // false when the lock could not be made at all (a folder that cannot be
    // written, for one).
    bool heldByAnotherCopy() const;

private:
    QLockFile m_lock;
};

} // namespace brindle
