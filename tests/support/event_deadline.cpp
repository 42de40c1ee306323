#include "support/event_deadline.h"

#include <limits>

namespace brindle::test {

int timeScale()
{
    bool ok = false;
    const int scale = qEnvironmentVariableIntValue("BRINDLE_TEST_TIME_SCALE", &ok);
    return ok && scale >= 1 ? scale : 1;
}

int deadlineMs(int baseMs)
{
    const qint64 scaled = qint64(baseMs) * timeScale();
    return int(qMin<qint64>(scaled, std::numeric_limits<int>::max()));
}

} // namespace brindle::test
