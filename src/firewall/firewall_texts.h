#pragma once

#include "platform/tcp_table.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace brindle {

// The texts the connection blocker shows: captions, the lines of the
// connection view and the lines it adds to the firewall status box.
namespace firewall_texts {

inline QString statusOn()
{
    return QStringLiteral("Firewall status: ON");
}
inline QString statusOff()
{
    return QStringLiteral("Firewall status: OFF");
}
inline QString pageTurnedOn()
{
    return QStringLiteral("Firewall is Turned ON");
}
inline QString pageTurnedOff()
{
    return QStringLiteral("Firewall is Turned OFF");
}
// What the Firewall page shows before the blocker is first switched.
inline QString pageInitial()
{
    return QStringLiteral("Firewall is turned ON");
}
inline QString boxTurnedOn()
{
    return QStringLiteral("Firewall is turned ON");
}
inline QString boxTurnedOff()
{
    return QStringLiteral("Firewall is turned OFF");
}
inline QString tableUnavailable()
{
    return QStringLiteral("Unable to Access TCP Table");
}
inline QString entriesUnavailable()
{
    return QStringLiteral("Unable to Access TCP Table Entries");
}
inline QString messageTitle()
{
    return QStringLiteral("Brindle Firewall");
}

// The text of an address as the connection view shows it: dotted decimal
// for an IPv4 address (an IPv4-mapped one included), else the IPv6 address
// as inet_ntop writes it, without brackets.
QString addressText(const IpAddress &address);

// The locale's separators between the parts of a date and of a time of day.
QChar dateSeparator(const QLocale &locale);
QChar timeSeparator(const QLocale &locale);
// The time of day in the locale's own format, seconds included.
QString timeOfDay(const QTime &time, const QLocale &locale);

// CR LF, the time, the address and the remote port: one line of the view.
// An IPv6 address takes the IPv4 address's place; the hyphens between it and
// the port keep its colons apart from the port.
QString viewLine(const QString &clockText, const QString &address, const TcpRow &row);
// The entry as stored, the day and time, then CR LF.
QString disconnectionLine(const QString &entry, const QDateTime &when, const QLocale &locale);
// Said once per connection when the system refused to end it.
QString refusalLine(const QString &entry, const QString &reason);
QString lacksRightReason();
// Said once per run when the blocker is turned on without that right.
QString lacksRightNotice();
// Said once when the helper that ends connections for the program cannot be
// used, with one of the reasons below; the blocker tries it again when it is
// turned on again.
QString helperFailureNotice(const QString &reason);
QString helperMissing(const QString &helperPath);
QString helperPasswordNotGiven();
QString helperNotAllowed(const QString &launcherError);
QString helperStopped(const QString &errorLine);
QString helperMisbehaved();
QString launcherNotStarted(const QString &launcher);
// Why no connection was handed to the helper: the lists name more separate
// ranges than it holds.
QString helperSpanLimit(qsizetype limit);
// Why a connection could not be ended when the helper rejected the request.
QString helperRejectedRequest(const QString &reason);
// Said once for each load of a list that holds entries naming neither an
// address nor a range, with how many.
QString notUnderstoodLine(const QString &fileName, qsizetype count);
// Said when a blacklist file cannot be read.
QString unreadableListLine(const QString &fileName, const QString &problem);

} // namespace firewall_texts

} // namespace brindle
