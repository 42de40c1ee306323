#pragma once

#include "support/private_network.h"
#include "support/required_input.h"

#include <QByteArray>
#include <QString>

namespace brindle::test {

// A mount namespace of the test's own: the process moves into a new one in
// which every mount is private, so that what the test mounts there (a tmpfs,
// a bind mount, a loop disk), even over a system folder, is seen by no other
// process, and goes with the test. Call enter() from the main thread before
// the test starts any thread (initTestCase).
class PrivateMounts {
public:
    // Empty when the process is in a namespace of its own, else why it is not.
    static QString enter();

    // Each empty on success, else what failed.
    static QString mountTmpfs(const QByteArray &folder);
    static QString bindMount(const QByteArray &from, const QByteArray &to);
    // A small ext4 image of the test's own (mkfs.ext4), mounted through a
    // loop device: a disk file system, which the drive list counts.
    static QString mountDiskImage(const QByteArray &image, const QByteArray &folder);
    // Takes a mount of the test's away again (lazily: whatever is open stays
    // usable until closed), so that its folder can be removed.
    static void unmount(const QByteArray &folder);
};

} // namespace brindle::test

// For a test that must mount (bind mounts, disks): skips when the process may
// not make a namespace (not root), and when it may but could not, skips on a
// developer's machine and fails in CI.
#define BRINDLE_REQUIRE_PRIVATE_MOUNTS(whyNot)                                                     \
    do {                                                                                           \
        if ((whyNot).isEmpty())                                                                    \
            break;                                                                                 \
        if (!brindle::test::PrivateNetwork::mayEnter())                                            \
            QSKIP("a mount namespace of the test's own needs CAP_SYS_ADMIN: run the test as "      \
                  "root");                                                                         \
        const QString message =                                                                    \
            QStringLiteral("no mount namespace of the test's own could be made: ") + (whyNot);     \
        if (brindle::test::runningInCi())                                                          \
            QFAIL(qPrintable(QStringLiteral("missing in CI (CI=true): ") + message));              \
        QSKIP(qPrintable(message));                                                                \
    } while (false)
