#pragma once

#include "protection/active_agent_state.h"
#include "protection/file_schedule.h"
#include "protection/scan_schedule.h"
#include "update/auto_update_schedule.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace brindle {

class DefinitionDatabase;
class Drives;
class SettingsStore;
class SoundCue;
class SoundMode;
class StatusBox;

// Everything the main window shows and decides when the program starts.
struct StartupState {
    QStringList scanList;
    bool noDrivesFound = false;
    QString lastScanTime;
    OnOff autoscan;              // "ON": every scan refuses to search
    QString autoscanStatusLabel; // the hidden "Automatic Scanning Status: ..." line
    QString databaseDateLine;
    QString systemRoot;
    QString defaultScanLocation;
    QString currentLocation;

    // The automatic work as start-up read it; the program takes it over and
    // owns it from then on.
    ActiveAgentState activeAgent;
    FileSchedule fileSchedule;
    ScanSchedule scanSchedule;
    AutoUpdateSchedule autoUpdate;
    QString autoScanLabel;

    QStringList definitionList;
    QStringList registryCodeList;
    qint64 figureD = 0;           // the definitions
    qint64 figureP = 0;           // the definitions, registry codes and content signatures
    QString definitionsCountLine; // "Number of definitions in the database: D"
    QString protectionLine;       // "Protecting you against: P Viruses / Spyware Problems."

    // Databases that could not be read: told to the user once, start-up goes on.
    QStringList databaseProblems;
};

// The services start-up reads from and writes to.
struct StartupServices {
    SettingsStore &settings;
    const DefinitionDatabase &database;
    const Drives &drives;
    StatusBox &scanStatusBox;
    StatusBox &firewallStatusBox;
    SoundMode &soundMode;
    SoundCue &soundCue;
    QString systemRoot = QStringLiteral("/");
};

// The load sequence of the main window, without the window: it reads every
// setting and database, writes the first lines of both status boxes, plays the
// welcome cue and decides every timer. The window applies the result.
StartupState runStartup(StartupServices services);

// Keeps the first of each run of equal entries, in place (exact comparison).
QStringList withoutDuplicates(const QStringList &entries);

// "Date of Antivirus / Antispyware Deinfitions: " and the date in the
// general form (GeneralDate::dateAndTime).
QString definitionsDateLine(const QDateTime &modified, const QLocale &locale = QLocale::system());

} // namespace brindle
