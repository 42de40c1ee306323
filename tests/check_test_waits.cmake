# Fails when a test waits for another thread or process with QtTest's fixed
# default (five seconds for QTRY_*, qWaitFor and window waits, QSignalSpy::wait
# and the QProcess and socket waits) or with a bare number of milliseconds
# instead of the scaled deadline of support/event_deadline.h. Waits that are
# meant to see nothing happen (a negated wait, qWait) are not looked at; a
# thread joined without a limit says so (QDeadlineTimer(QDeadlineTimer::Forever));
# the bare enumerator is 0 and selects wait(unsigned long), so it is refused.
file(GLOB_RECURSE sources "${SOURCE_DIR}/tests/*.h" "${SOURCE_DIR}/tests/*.cpp")
set(offenders "")
foreach(source IN LISTS sources)
  if(source MATCHES "/support/event_deadline\\.h$")
    continue()
  endif()
  file(STRINGS "${source}" hits REGEX
    "QTRY_[A-Z0-9_]+\\(|qWaitFor\\(|qWaitForWindow(Exposed|Active)\\([^,;]*;|(^|[^!a-zA-Z_])[a-zA-Z_]+(\\.|->)wait\\([0-9]*\\)|waitFor(Started|Finished|ReadyRead|Connected|BytesWritten)\\([0-9]*\\)|tryAcquire\\([0-9]+, *[0-9]+\\)|wait\\(QDeadlineTimer::Forever\\)")
  if(hits)
    list(APPEND offenders "${source}: ${hits}")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n" message)
  message(FATAL_ERROR "Waits without the scaled deadline (use brindle::test::deadlineMs(), "
                      "waitUntil or BRINDLE_TRY_*):\n${message}")
endif()
message(STATUS "every wait of the tests has the scaled deadline")
