#include "firewall/firewall_texts.h"

namespace brindle::firewall_texts {

namespace {

// The first character of a format that joins two of its fields: neither a
// field letter, a quote nor a blank.
QChar firstSeparator(const QString &format, QChar fallback)
{
    // The first match stands for all separators of the format: "dd/MM/yyyy" gives '/' and "HH:mm"
    // gives ':'. The fallback is for a format that has none.
    for (const QChar c : format) {
        if (!c.isLetter() && c != u'\'' && c != u' ')
            return c;
    }
    return fallback;
}

QString twoDigits(int value)
{
    // Pads with a zero on the left: 7 becomes "07", 12 stays "12".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString addressText(const IpAddress &address)
{
    if (!address.isIpv4())
        return QString::fromLatin1(address.ipv6Text());
    // Written by hand: a poll forms this text for every connection, and
    // QString::arg() would cost more than the rest of the poll together.
    const auto value = std::uint32_t(address.low);
    // Four parts of up to three digits and three dots make 15 characters. There is no terminator,
    // so the length is passed on below.
    char16_t text[15];
    int length = 0;
    // Starts with the highest byte, which is the first part of the written address.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const uint part = (value >> shift) & 0xff;
        if (part >= 100)
            text[length++] = char16_t(u'0' + part / 100);
        // Tests the whole part, not the digit, so that an inner zero is kept: 105 gives 1, then
        // 105 / 10 % 10 = 0, then 5.
        if (part >= 10)
            text[length++] = char16_t(u'0' + part / 10 % 10);
        text[length++] = char16_t(u'0' + part % 10);
        if (shift > 0)
            text[length++] = u'.';
    }
    return QString(reinterpret_cast<const QChar *>(text), length);
}

QChar dateSeparator(const QLocale &locale)
{
    return firstSeparator(locale.dateFormat(QLocale::ShortFormat), u'/');
}

QChar timeSeparator(const QLocale &locale)
{
    return firstSeparator(locale.timeFormat(QLocale::ShortFormat), u':');
}

QString timeOfDay(const QTime &time, const QLocale &locale)
{
    // The long format names the time zone; the time of a connection needs
    // only the clock, with its seconds.
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Taking the zone letters out of "HH:mm:ss t" leaves a blank at the end, which trimmed()
    // removes.
    format.remove(QLatin1Char('t'));
    return locale.toString(time, format.trimmed());
}

QString viewLine(const QString &clockText, const QString &address, const TcpRow &row)
{
    // The line break comes first, so lines can be appended one after another with nothing between
    // them, and the text does not end in an empty line.
    return QStringLiteral("\r\n") + clockText + QStringLiteral(" - ") + address +
           QStringLiteral("  -------- TCP Protocol") +
           QStringLiteral("-----------------------------") + QString::number(row.socket.remotePort);
}

QString disconnectionLine(const QString &entry, const QDateTime &when, const QLocale &locale)
{
    const QString d = dateSeparator(locale);
    const QString t = timeSeparator(locale);
    const QDate day = when.date();
    const QTime clock = when.time();
    // Day, month and year keep this order in every locale; only the separators differ. Day 5 of
    // month 3 begins "05/03/" with a slash, and a year below 1000 is filled up to four digits.
    // Here the line break comes last.
    return entry + QStringLiteral(" has been Disconnected at ") + twoDigits(day.day()) + d +
           twoDigits(day.month()) + d + QString::number(day.year()).rightJustified(4, u'0') + u' ' +
           twoDigits(clock.hour()) + t + twoDigits(clock.minute()) + t + twoDigits(clock.second()) +
           QStringLiteral("\r\n");
}

QString refusalLine(const QString &entry, const QString &reason)
{
    return entry + QStringLiteral(" could not be Disconnected: ") + reason + QStringLiteral("\r\n");
}

QString lacksRightReason()
{
    return QStringLiteral("this program lacks the right to end connections "
                          "(run it with CAP_NET_ADMIN)");
}

QString lacksRightNotice()
{
    // Adds the full stop itself, since the reason is a clause without one.
    return QStringLiteral("Blacklisted connections cannot be disconnected: ") + lacksRightReason() +
           u'.';
}

namespace {

// " (detail)", or nothing when there is no detail.
QString inParentheses(const QString &detail)
{
    return detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + u')';
}

} // namespace

QString helperFailureNotice(const QString &reason)
{
    return QStringLiteral("Blacklisted connections cannot be disconnected: ") + reason +
           QStringLiteral(". Click Firewall to try again.");
}

QString helperMissing(const QString &helperPath)
{
    return QStringLiteral("the helper ") + helperPath + QStringLiteral(" is missing");
}

QString helperPasswordNotGiven()
{
    return QStringLiteral("the administrator's password was not given");
}

QString helperNotAllowed(const QString &launcherError)
{
    // The launcher may have printed nothing; then the sentence ends without parentheses.
    return QStringLiteral("the helper was not allowed to run") + inParentheses(launcherError);
}

// Serves both an exit before the greeting and one in the middle of a batch.
QString helperStopped(const QString &errorLine)
{
    return QStringLiteral("the helper stopped") + inParentheses(errorLine);
}

// One text for a wrong greeting, an unreadable or surplus answer and an overlong line.
QString helperMisbehaved()
{
    return QStringLiteral("the helper gave an answer this program does not understand");
}

QString launcherNotStarted(const QString &launcher)
{
    return launcher + QStringLiteral(" could not be started");
}

QString helperSpanLimit(qsizetype limit)
{
    return QStringLiteral("the loaded blacklists name more separate ranges than the helper holds "
                          "(at most ") +
           QString::number(limit) + QStringLiteral(")");
}

// Goes into the outcome of a single connection, not into failed(): the helper stays in use after
// it.
QString helperRejectedRequest(const QString &reason)
{
    return QStringLiteral("the helper rejected the request") + inParentheses(reason);
}

QString notUnderstoodLine(const QString &fileName, qsizetype count)
{
    // The singular needs its own sentence because verb and pronoun change with it. A count of 0
    // would still give a plural sentence, so the caller decides whether there is anything to say.
    if (count == 1)
        return QStringLiteral("1 entry of ") + fileName +
               QStringLiteral(" is neither an IP address nor a range; it matches no connection.");
    return QString::number(count) + QStringLiteral(" entries of ") + fileName +
           QStringLiteral(" are neither IP addresses nor ranges; they match no connection.");
}

QString unreadableListLine(const QString &fileName, const QString &problem)
{
    // The problem text ends the line as it is given; no full stop is added.
    return QStringLiteral("The blacklist ") + fileName + QStringLiteral(" could not be read: ") +
           problem;
}

} // namespace brindle::firewall_texts
