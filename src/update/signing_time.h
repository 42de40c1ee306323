#pragma once

#include <QString>

#include <optional>

namespace brindle {

class SettingsStore;

// When the installed definitions were signed, and what that time tells: how
// old the server's newest definitions are, and the date the Main page and
// the updater show for the database.
class SigningTime {
public:
    static constexpr int kDefaultStaleDays = 14;

    explicit SigningTime(const SettingsStore &settings);

    // The signed time of the database the one-file road installed
    // (DefinitionsSigned.txt); nullopt when none is kept.
    std::optional<qint64> ofInstalledDatabase() const;
    // The days since `signedAt` when they are more than the setting allows
    // (UpdateStaleDays.txt, 14 unless it says otherwise); nullopt otherwise.
    std::optional<qint64> daysOldBeyondLimit(qint64 signedAt) const;

    // Dates the database file by when its publisher signed it, not by when
    // it happened to arrive here.
    static void dateDatabase(const QString &databasePath, qint64 signedAt);

private:
    const SettingsStore &m_settings;
};

} // namespace brindle
