#pragma once

#include "core/setting_values.h"

#include <QString>

namespace brindle {

// The formats of the settings files: a one-value file holds a Value (see
// setting_values.h); a list file one entry per line; a plain-line file one
// unquoted line; a file of its own format is read and written by its owner.
struct SettingList {};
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
inline constexpr SettingKey<SettingList> scanList{u"scanlist.txt"};
inline constexpr SettingKey<QString> defaultScanLocation{u"Scanlocation.txt"};
inline constexpr SettingKey<SettingList> ignoreList{u"AntiIgnore.txt"};

// The Active Agent and the two scan schedules.
inline constexpr SettingKey<OnOff> activeAgent{u"realtime.txt"};
inline constexpr SettingKey<QString> scheduleCountdown{u"AutoScanTime.txt"};
inline constexpr SettingKey<PeriodWord> schedulePeriod{u"AutoScanType.txt"};
inline constexpr SettingKey<OnOff> scheduleStatus{u"AutoScanStatus.txt"};
// Seconds, or "OFF": a countdown that never starts.
inline constexpr SettingKey<QString> locationCountdown{u"ScanTime.txt"};
inline constexpr SettingKey<PeriodWord> locationPeriod{u"ScanStatus.txt"};

// Whole days the quarantine keeps a removed file; 30 when absent.
inline constexpr SettingKey<QString> quarantineDays{u"QuarantineDays.txt"};

// Updates.
inline constexpr SettingKey<QString> updateCountdown{u"Autodatetime.txt"};
inline constexpr SettingKey<PeriodWord> updateInterval{u"Autodatetype.txt"};
inline constexpr SettingKey<OnOff> updateStatus{u"Autodatestatus.txt"};
inline constexpr SettingKey<QString> updateServer{u"UpdateServer.txt"};
// The publisher's minisign public key that downloaded databases must be signed with.
inline constexpr SettingKey<QString> updateKey{u"UpdateKey.txt"};

// The chat server's address, also fetched by the updater.
inline constexpr SettingKey<QString> chatServer{u"ServerIP.txt"};

// The Firewall's three IP blacklists, in their own format.
inline constexpr SettingKey<OwnFormat> microsoftBlacklist{u"Blacklistmicrosoft.txt"};
inline constexpr SettingKey<OwnFormat> spywareBlacklist{u"Blacklistspyware.txt"};
inline constexpr SettingKey<OwnFormat> banksBlacklist{u"CorporationBankBlacklist.txt"};

} // namespace settings_schema

} // namespace brindle
