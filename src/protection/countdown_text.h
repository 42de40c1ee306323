#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>

namespace brindle {

// Countdowns are kept as the decimal text the user sees. A tick takes the number
// at the start of the text (blanks and a sign allowed before the digits) and
// lowers it by one; a text that does not start with a number counts as 0, so
// "Timer is OFF" becomes "-1" and then goes on falling without reaching zero.
QString countdownMinusOne(const QString &countdown);

} // namespace brindle
