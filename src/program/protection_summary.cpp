#include "program/protection_summary.h"

namespace brindle {

namespace {

QString onOff(bool on)
{
    return on ? QStringLiteral("On") : QStringLiteral("Off");
}

QString definitionsAge(const QDateTime &date, const QDateTime &now)
{
    if (!date.isValid())
        return QStringLiteral("Definitions: not found");
    // Counted in calendar days of the local clock; a date ahead of the clock
    // (a file from another machine) counts as today's.
    const qint64 days = date.date().daysTo(now.date());
    if (days <= 0)
        return QStringLiteral("Definitions: from today");
    if (days == 1)
        return QStringLiteral("Definitions: 1 day old");
    return QStringLiteral("Definitions: %1 days old").arg(days);
}

} // namespace

QStringList ProtectionSummary::lines(const QDateTime &now) const
{
    QStringList lines{QStringLiteral("Active Agent: ") + onOff(activeAgentOn)};
    if (onAccessGuardOn)
        lines.append(QStringLiteral("On-access guard: ") + onOff(*onAccessGuardOn));
    lines.append(QStringLiteral("Firewall: ") + onOff(firewallOn));
    lines.append(definitionsAge(definitionsDate, now));
    return lines;
}

bool ProtectionSummary::weakened() const
{
    return !activeAgentOn || !firewallOn || !definitionsDate.isValid() || onAccessGuardOn == false;
}

} // namespace brindle
