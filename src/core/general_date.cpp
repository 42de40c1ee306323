#include "core/general_date.h"

namespace brindle::GeneralDate {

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

// Locales may set a narrow or no-break space before "AM"; the texts go into
// single-byte files and wire frames, where a plain blank is what fits.
QString withPlainBlanks(QString text)
{
    for (QChar &c : text) {
        if (c.isSpace())
            c = QLatin1Char(' ');
    }
    return text;
}

} // namespace

QString shortDate(const QDate &date, const QLocale &locale)
{
    return withPlainBlanks(locale.toString(date, QLocale::ShortFormat));
}

QString longTime(const QTime &time, const QLocale &locale)
{
    return withPlainBlanks(locale.toString(time, longTimeFormatWithoutZone(locale)));
}

QString dateAndTime(const QDateTime &when, const QLocale &locale)
{
    return shortDate(when.date(), locale) + u' ' + longTime(when.time(), locale);
}

} // namespace brindle::GeneralDate
