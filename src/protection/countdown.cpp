/*
 * Lowers a count held as text; tick() stops the timer on reaching "0", so "1" ends there, while
 * "0" goes to "-1" and keeps falling.
 */
#include "protection/countdown.h"

#include "protection/countdown_text.h"

namespace brindle {

bool Countdown::tick()
{
    m_text = countdownMinusOne(m_text);
    if (m_text != u"0")
        return false;
    m_running = false;
    return true;
}

bool Countdown::restart(const QString &seconds)
{
    if (seconds.isEmpty())
        return false;
    m_text = seconds;
    m_running = true;
    return true;
}

} // namespace brindle
