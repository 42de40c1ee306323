#pragma once

#include <QSignalSpy>
#include <QTest>

namespace brindle::test {

// How long a test waits for something that another thread or process brings
// about: a connection, a reply, a scan that ends, a child process that starts
// or exits. Every such wait ends as soon as its event has happened, so the
// deadline costs nothing when things work; it only bounds the wait for an
// event that never comes, and must not be what decides a test on a slow
// machine. It is long enough for an unsanitized build on a busy two-core
// machine; the environment value BRINDLE_TEST_TIME_SCALE (a whole factor)
// multiplies it for slower builds: scripts/test.sh sets it for the sanitized
// run.
inline constexpr int kEventDeadlineMs = 30000;

// The factor of BRINDLE_TEST_TIME_SCALE; 1 when it is unset or not a whole
// number of at least 1.
int timeScale();

// `baseMs` multiplied by the time scale. Tests pass the deadline of their
// event here rather than a bare number of milliseconds.
int deadlineMs(int baseMs = kEventDeadlineMs);

// Waits until `done()` holds, serving events meanwhile; false at the deadline.
template <typename Predicate> bool waitUntil(Predicate done, int baseMs = kEventDeadlineMs)
{
    return QTest::qWaitFor(done, deadlineMs(baseMs));
}

// Waits until `spy` has recorded at least `count` signals in all, the ones
// recorded before the call included; false at the deadline.
inline bool waitForSignals(QSignalSpy &spy, qsizetype count = 1, int baseMs = kEventDeadlineMs)
{
    return waitUntil([&] { return spy.size() >= count; }, baseMs);
}

} // namespace brindle::test

// Like QTRY_VERIFY and QTRY_COMPARE, with the scaled event deadline instead
// of QtTest's fixed five seconds, and without QtTest's waiting twice as long
// again after a time-out to say how long the wait should have been.
#define BRINDLE_TRY_VERIFY(expr)                                                                   \
    do {                                                                                           \
        if (!::brindle::test::waitUntil([&] { return bool(expr); }))                               \
            QVERIFY2(expr, "not so before the deadline");                                          \
    } while (false)
#define BRINDLE_TRY_COMPARE(actual, expected)                                                      \
    do {                                                                                           \
        (void)::brindle::test::waitUntil([&] { return bool((actual) == (expected)); });            \
        QCOMPARE(actual, expected);                                                                \
    } while (false)
