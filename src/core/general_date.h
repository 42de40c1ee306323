#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace brindle {

// The system's general date-and-time form, as the Main page and the updater
// show the date of the definitions: the locale's short date and its long
// time, seconds included. Every kind of blank in them becomes a plain one.
namespace GeneralDate {

// The short date ("8/12/08").
QString shortDate(const QDate &date, const QLocale &locale = QLocale::system());

// The long time without the time zone that Qt's long form adds ("9:05:07 AM").
QString longTime(const QTime &time, const QLocale &locale = QLocale::system());

// The short date, a blank and the long time ("8/12/08 9:05:07 AM"), of the
// date and time as `when` holds them.
QString dateAndTime(const QDateTime &when, const QLocale &locale = QLocale::system());

} // namespace GeneralDate

} // namespace brindle
