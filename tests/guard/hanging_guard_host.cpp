// A guard whose verdicts never come, in a process of its own, for the test
// that kills the guard while opens wait for it. Guards the mount of its one
// argument; says "guarding" once the mark is set and "holding" each time a
// verdict starts waiting; ends when killed.
#include "guard/open_guard.h"
#include "hanging_detector.h"

#include <QByteArray>

#include <cstdio>

#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    auto detector = std::make_shared<brindle::test::HangingDetector>();
    detector->entered = [] {
        std::fputs("holding\n", stdout);
        std::fflush(stdout);
    };
    brindle::GuardSettings settings;
    settings.budget = std::chrono::hours(1);
    brindle::OpenGuard guard(brindle::OpenVerdict({{}, {detector}, {}, {}}), settings, {});
    if (!guard.start({QByteArray(argv[1])}).isEmpty())
        return 1;
    std::fputs("guarding\n", stdout);
    std::fflush(stdout);
    for (;;)
        ::pause();
}
