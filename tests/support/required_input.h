#pragma once

#include <QTest>

namespace brindle::test {

// True when the tests run in CI (the environment has CI=true), where every
// input a test needs is put in place by scripts/install-deps.sh and the build.
inline bool runningInCi()
{
    return qEnvironmentVariable("CI").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace brindle::test

// For a check whose input (a fixture, a tool, a built program) may be absent
// on a developer's machine: skips the test with `reason` there, but fails it in
// CI, so that a moved folder or a missing package cannot quietly turn the
// check into a skip. Not for facts of the machine (running as root, a missing
// capability), which are skips everywhere.
#define BRINDLE_SKIP_UNLESS_CI(reason)                                                             \
    do {                                                                                           \
        if (brindle::test::runningInCi())                                                          \
            QFAIL("missing in CI (CI=true), where it must be present: " reason);                   \
        QSKIP(reason);                                                                             \
    } while (false)
