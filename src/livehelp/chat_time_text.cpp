#include "livehelp/chat_time_text.h"

namespace brindle::ChatTimeText {

namespace {

QString longTimeFormatWithoutZone(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    // A zone name ("t", "tt", ...) is not part of a time of day.
    qsizetype zone;
    while ((zone = format.indexOf(QLatin1Char('t'))) >= 0) {
        qsizetype end = zone;
        while (end < format.size() && format.at(end) == u't')
            ++end;
        format.remove(zone, end - zone);
    }
    return format.trimmed();
}

QString withPlainBlanks(QString text)
{
    for (QChar &c : text) {
        if (c.isSpace())
            c = QLatin1Char(' ');
    }
    return text;
}

} // namespace

QString timeOfDay(const QTime &time, const QLocale &locale)
{
    return withPlainBlanks(locale.toString(time, longTimeFormatWithoutZone(locale)));
}

QString clock(const QDateTime &now, const QLocale &locale)
{
    return withPlainBlanks(locale.toString(now.date(), QLocale::ShortFormat)) +
           QStringLiteral("\r\n") + timeOfDay(now.time(), locale);
}

int msecsToNextSecond(const QTime &time)
{
    return 1000 - time.msec();
}

} // namespace brindle::ChatTimeText
