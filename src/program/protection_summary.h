#pragma once

#include <QDateTime>
#include <QStringList>

#include <optional>

namespace brindle {

// The protection at a glance, as the tray icon shows it: what guards the
// machine now and how old the definitions are.
struct ProtectionSummary {
    bool activeAgentOn = false;
    bool firewallOn = false;
    QDateTime definitionsDate; // invalid when no definitions were found
    // The on-access guard's state once a guard is installed; empty without one.
    std::optional<bool> onAccessGuardOn;

    // One line each: "Active Agent: On", "Firewall: Off", "Definitions: 3
    // days old", and "On-access guard: On" when a guard exists.
    QStringList lines(const QDateTime &now) const;
    // Something that should guard the machine does not.
    bool weakened() const;
};

} // namespace brindle
