/*
 * Formats times and dates through GeneralDate and works out the wait until the clock text next
 * changes.
 */
#include "livehelp/chat_time_text.h"

#include "core/general_date.h"

namespace brindle::ChatTimeText {

QString timeOfDay(const QTime &time, const QLocale &locale)
{
    return GeneralDate::longTime(time, locale);
}

QString clock(const QDateTime &now, const QLocale &locale)
{
    return GeneralDate::shortDate(now.date(), locale) + QStringLiteral("\r\n") +
           timeOfDay(now.time(), locale);
}

int msecsToNextSecond(const QTime &time)
{
    // At 250 ms past the second the result is 750; exactly on a second it is a full 1000, not 0.
    return 1000 - time.msec();
}

} // namespace brindle::ChatTimeText
