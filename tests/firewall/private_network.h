#pragma once

#include "support/required_input.h"

#include <QString>

namespace brindle::test {

// A network namespace of the test's own, so that a test may end every
// connection to ::1 or to 127.0.0.1 without touching a single connection of
// the machine it runs on: the calling thread moves into a new namespace whose
// loopback device is up (127.0.0.1/8 and ::1), and the threads and processes
// it starts afterwards are there too. Call it from the main thread before the
// test starts any (initTestCase).
class PrivateNetwork {
public:
    // Empty when the thread is in a namespace of its own, else why it is not.
    static QString enter();
    // Whether this process holds CAP_SYS_ADMIN, the right to make a network
    // namespace: without it not being able to is a fact of the machine.
    static bool mayEnter();
};

} // namespace brindle::test

// For a test that must run in its own namespace (it ends connections by
// address): skips when the process may not make one (not root), and when it
// may but could not, skips on a developer's machine and fails in CI.
#define BRINDLE_REQUIRE_PRIVATE_NETWORK(whyNot)                                                    \
    do {                                                                                           \
        if ((whyNot).isEmpty())                                                                    \
            break;                                                                                 \
        if (!brindle::test::PrivateNetwork::mayEnter())                                            \
            QSKIP("a network namespace of the test's own needs CAP_SYS_ADMIN: run the test as "    \
                  "root");                                                                         \
        const QString message =                                                                    \
            QStringLiteral("no network namespace of the test's own could be made: ") + (whyNot);   \
        if (brindle::test::runningInCi())                                                          \
            QFAIL(qPrintable(QStringLiteral("missing in CI (CI=true): ") + message));              \
        QSKIP(qPrintable(message));                                                                \
    } while (false)
