#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace brindle {

// The chat's texts of the time of day, in the user's locale.
namespace ChatTimeText {

// The time in the locale's long time format without a time zone ("2:05:33 PM").
// Every kind of blank becomes a plain one, so the text survives the single-byte wire.
QString timeOfDay(const QTime &time, const QLocale &locale = QLocale::system());

// The clock box: the short date, CR LF, and the time of day.
QString clock(const QDateTime &now, const QLocale &locale = QLocale::system());

// Milliseconds from now until the next whole second, at least 1.
int msecsToNextSecond(const QTime &time);

} // namespace ChatTimeText

} // namespace brindle
