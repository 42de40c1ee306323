#pragma once

#include "core/setting_values.h"

#include <QString>

namespace brindle {

// The formats of the settings files: a one-value file holds a Value (see
// setting_values.h); a list file one entry per line; a plain-line file one
// unquoted line; a file of its own format is read and written by its owner.
struct SettingList {};
// A list file, and a one-value file, of paths: they keep the bytes of a name
// that is not UTF-8 (see platform/path_text.h).
struct PathList {};
struct PathValue {};
struct PlainLine {};
struct OwnFormat {};

// One settings file of the program folder and what it holds.
template <class Value> struct SettingKey {
    const char16_t *fileName;
    QString name() const { return QString::fromUtf16(fileName); }
};

// Every settings file of the program folder, each named here and nowhere
// else. The files stay as they are, byte for byte; the code reads them into
// the typed values named here.
namespace settings_schema {

// Application core.
inline constexpr SettingKey<QString> soundMode{u"audio.txt"}; // read by SoundMode
inline constexpr SettingKey<OnOff> autoscan{u"Autoscan.txt"};
inline constexpr SettingKey<PlainLine> lastScanTime{u"timestamp.txt"};
inline constexpr SettingKey<QString> databasePassword{u"DatabasePassword.txt"};

// Scan locations and the ignore list.
inline constexpr SettingKey<PathList> scanList{u"scanlist.txt"};
inline constexpr SettingKey<PathValue> defaultScanLocation{u"Scanlocation.txt"};
inline constexpr SettingKey<SettingList> ignoreList{u"AntiIgnore.txt"};
// Folders that no scan, agent pass or removal search enters (see
// ExcludedFolders): one path a line.
inline constexpr SettingKey<PathList> neverScannedFolders{u"NeverScanned.txt"};

// The Active Agent and the two scan schedules.
inline constexpr SettingKey<OnOff> activeAgent{u"realtime.txt"};
inline constexpr SettingKey<QString> scheduleCountdown{u"AutoScanTime.txt"};
inline constexpr SettingKey<PeriodWord> schedulePeriod{u"AutoScanType.txt"};
inline constexpr SettingKey<OnOff> scheduleStatus{u"AutoScanStatus.txt"};
// Seconds, or "OFF": a countdown that never starts.
inline constexpr SettingKey<QString> locationCountdown{u"ScanTime.txt"};
inline constexpr SettingKey<PeriodWord> locationPeriod{u"ScanStatus.txt"};

// On-access protection: "ON" refuses an open whose verdict took longer than
// the guard's budget; anything else (the default) lets it go on.
inline constexpr SettingKey<OnOff> guardDenyOnTimeout{u"GuardDenyOnTimeout.txt"};

// Whole days the quarantine keeps a removed file; 30 when absent.
inline constexpr SettingKey<QString> quarantineDays{u"QuarantineDays.txt"};
// Megabytes the quarantine holds at most (and never more than its share of
// its disk); 5120 when absent.
inline constexpr SettingKey<QString> quarantineMegabytes{u"QuarantineSize.txt"};

// Updates.
inline constexpr SettingKey<QString> updateCountdown{u"Autodatetime.txt"};
inline constexpr SettingKey<PeriodWord> updateInterval{u"Autodatetype.txt"};
inline constexpr SettingKey<OnOff> updateStatus{u"Autodatestatus.txt"};
inline constexpr SettingKey<QString> updateServer{u"UpdateServer.txt"};
// The publisher's minisign public key that downloaded databases must be signed with.
inline constexpr SettingKey<QString> updateKey{u"UpdateKey.txt"};

// When the installed database was signed (the timestamp of its signature's
// trusted comment, seconds since 1970): an older one is refused. Kept by the
// updater; missing until a signed database is installed.
inline constexpr SettingKey<QString> definitionsSignedAt{u"DefinitionsSigned.txt"};

// Days after which the newest signed definitions count as old, and the
// updater says so (a frozen or stalled update server). Missing: 14.
inline constexpr SettingKey<QString> staleDefinitionDays{u"UpdateStaleDays.txt"};

// The chat server's address, also fetched by the updater.
inline constexpr SettingKey<QString> chatServer{u"ServerIP.txt"};

// The Firewall's three IP blacklists, in their own format.
inline constexpr SettingKey<OwnFormat> microsoftBlacklist{u"Blacklistmicrosoft.txt"};
inline constexpr SettingKey<OwnFormat> spywareBlacklist{u"Blacklistspyware.txt"};
inline constexpr SettingKey<OwnFormat> banksBlacklist{u"CorporationBankBlacklist.txt"};

} // namespace settings_schema

} // namespace brindle
