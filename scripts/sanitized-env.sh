# Sourced by scripts/test.sh and scripts/stress-tests.sh: the environment in
# which the sanitized tests run (build-asan). Run from the checkout's top.

# The first report ends the test with a failure; leaks are reported at exit.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"
# Unoptimised and sanitized, two tests at a time on a busy machine, everything
# takes several times longer: every wait of the tests for another thread or
# process gets a deadline four times as long (tests/support/event_deadline.h).
export BRINDLE_TEST_TIME_SCALE=4
# QtTest's own watchdog ends a test function after five minutes; the
# sanitized run's limit of a whole test is twenty (cmake/Brindle.cmake).
export QTEST_FUNCTION_TIMEOUT=1200000
