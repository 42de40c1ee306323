#pragma once

#include "core/settings_schema.h"

#include <QString>

#include <array>

namespace brindle {

// The three IP blacklists. Each has its own file in the program folder and
// its own suffix after the count on the Firewall page.
enum class BlacklistCategory { Microsoft, Spyware, BanksCorporations };

inline constexpr std::array<BlacklistCategory, 3> kAllBlacklists = {
    BlacklistCategory::Microsoft, BlacklistCategory::Spyware, BlacklistCategory::BanksCorporations};

// The order in which a poll goes through the lists: a connection on two lists
// is dropped and logged for the Spyware list first.
inline constexpr std::array<BlacklistCategory, 3> kPollOrder = {
    BlacklistCategory::Spyware, BlacklistCategory::Microsoft, BlacklistCategory::BanksCorporations};

inline QString blacklistFileName(BlacklistCategory category)
{
    switch (category) {
    case BlacklistCategory::Microsoft:
        return settings_schema::microsoftBlacklist.name();
    case BlacklistCategory::Spyware:
        return settings_schema::spywareBlacklist.name();
    case BlacklistCategory::BanksCorporations:
        break;
    }
    return settings_schema::banksBlacklist.name();
}

// Follows the count, with a blank on either side.
inline QString blacklistCountSuffix(BlacklistCategory category)
{
    switch (category) {
    case BlacklistCategory::Microsoft:
        return QStringLiteral(" (Microsoft) ");
    case BlacklistCategory::Spyware:
        return QStringLiteral(" (Spyware) ");
    case BlacklistCategory::BanksCorporations:
        break;
    }
    return QStringLiteral(" (Banks/Corporations) ");
}

inline int blacklistIndex(BlacklistCategory category)
{
    return int(category);
}

} // namespace brindle
