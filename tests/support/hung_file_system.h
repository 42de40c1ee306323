#pragma once

#include "support/required_input.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace brindle::test {

// A FUSE file system that hangs, served by tests/support/hung_file_system.py
// (python3-fusepy) in a folder of the test's own: one call never answers
// while the server runs, as on a dead network server. Its folder "stuck"
// holds "stuck.exe" of kStuckSize bytes; beside it lies "free.exe". The
// server ends, and the hung call fails, when this object goes, or when the
// test process ends, whichever way, or at the latest after a few minutes.
class HungFileSystem {
public:
    // LargeRead: a read of a large file that hangs beside another large
    // file that answers, so that both are read side by side.
    enum class Hang { Read, LargeRead, Listing, Status };
    static constexpr int kStuckSize = 4099;
    static constexpr int kLargeStuckSize = 2 * 1024 * 1024 + 1;

    explicit HungFileSystem(Hang hang);
    ~HungFileSystem();
    HungFileSystem(const HungFileSystem &) = delete;
    HungFileSystem &operator=(const HungFileSystem &) = delete;

    // Empty when the file system is mounted, else why not.
    const QString &whyNotMounted() const { return m_whyNot; }
    // Whether the failure is a fact of the machine (no /dev/fuse, not root)
    // rather than a missing package.
    bool machineCannot() const { return m_machineCannot; }
    QByteArray mountPoint() const { return QFile::encodeName(m_dir.path() + u"/fs"); }

    // Waits until a caller is stuck in the hanging call; false at the deadline.
    bool waitUntilHung();
    // Whether the hung call still waits for its answer.
    bool stillHung() const { return m_server.state() == QProcess::Running; }
    // Ends the server: the hung call fails, the mount goes. Waits for that.
    void end();

private:
    bool waitForLine(const QByteArray &line);

    const Hang m_hang;
    QTemporaryDir m_dir;
    QProcess m_server;
    QByteArray m_output;
    QString m_whyNot;
    bool m_machineCannot = false;
};

} // namespace brindle::test

// Skips without FUSE (or the package serving it), failing in CI where
// scripts/install-deps.sh installs it, unless the machine itself cannot.
#define BRINDLE_REQUIRE_HUNG_FILE_SYSTEM(fileSystem)                                               \
    do {                                                                                           \
        if ((fileSystem).whyNotMounted().isEmpty())                                                \
            break;                                                                                 \
        const QString message = QStringLiteral("no FUSE file system could be served: ") +          \
                                (fileSystem).whyNotMounted();                                      \
        if (!(fileSystem).machineCannot() && brindle::test::runningInCi())                         \
            QFAIL(qPrintable(QStringLiteral("missing in CI (CI=true): ") + message));              \
        QSKIP(qPrintable(message));                                                                \
    } while (false)
