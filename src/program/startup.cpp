#include "program/startup.h"

#include "core/general_date.h"
#include "core/settings_store.h"
#include "core/sound_cue.h"
#include "core/sound_mode.h"
#include "core/sound_options.h"
#include "core/status_box.h"
#include "definitions/definition_database.h"
#include "platform/drives.h"
#include "platform/safe_file_writer.h"
#include "results/scan_locations.h"
#include "signatures/signature_folder.h"
#include "update/set_installer.h"

#include <QSet>

namespace brindle {

namespace {

// The saved list comes first. The drive roots fill the list only when nothing
// was saved: a user who saved a list of folders asked for exactly those, and a
// full walk of every disk on each scan is not what they chose.
void readScanList(StartupServices &services, StartupState &state)
{
    state.scanList = services.settings.read(settings_schema::scanList);
    const QStringList roots = services.drives.logicalDriveRoots();
    state.noDrivesFound = roots.isEmpty();
    if (state.scanList.isEmpty())
        state.scanList = roots;
}

void readLastScanTime(StartupServices &services, StartupState &state)
{
    const QByteArray stored = services.settings.read(settings_schema::lastScanTime);
    state.lastScanTime = stored.isEmpty() ? QStringLiteral("Never.") : QString::fromUtf8(stored);
}

// The figures are the real counts: a security program must not claim to
// know more than it does.
void loadDefinitions(StartupServices &services, StartupState &state)
{
    QString problem;
    if (!services.database.loadDefinitionList(state.definitionList, &problem))
        state.databaseProblems.append(problem);
    state.figureD = state.definitionList.size();
    const QString figure = QString::number(state.figureD);
    services.scanStatusBox.appendAndScroll(
        QStringLiteral("Number of definitions in the Antivirus and Antispyware database: ") +
        figure);
    state.definitionsCountLine = QStringLiteral("Number of definitions in the database: ") + figure;
}

// What the hash lists of the signatures folder know, as a scan would load them.
qint64 contentSignatureCount(const SettingsStore &settings)
{
    const SignatureLoad load =
        SignatureFolder::load(SignatureFolder::pathIn(settings.programFolder()));
    return qint64(load.index->signatureCount());
}

void loadRegistryCodes(StartupServices &services, StartupState &state)
{
    QString problem;
    if (!services.database.loadRegistryCodeList(state.registryCodeList, &problem))
        state.databaseProblems.append(problem);
    state.figureP = state.definitionList.size() + state.registryCodeList.size() +
                    contentSignatureCount(services.settings);
    state.protectionLine = QStringLiteral("Protecting you against: ") +
                           QString::number(state.figureP) +
                           QStringLiteral(" Viruses / Spyware Problems.");
}

} // namespace

QString definitionsDateLine(const QDateTime &modified, const QLocale &locale)
{
    return QStringLiteral("Date of Antivirus / Antispyware Deinfitions: ") +
           GeneralDate::dateAndTime(modified, locale);
}

QStringList withoutDuplicates(const QStringList &entries)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString &entry : entries) {
        if (!seen.contains(entry)) {
            seen.insert(entry);
            kept.append(entry);
        }
    }
    return kept;
}

StartupState runStartup(StartupServices services)
{
    StartupState state;
    SettingsStore &settings = services.settings;
    state.systemRoot = services.systemRoot;

    // A save that was killed half-way left its temporary file beside the
    // setting it was replacing; the setting itself is whole, old or new.
    SafeFileWriter::removeLeftovers(settings.programFolder());
    // A definition set whose install was cut off is finished (or dropped,
    // when it had not been decided) before anything reads the definitions.
    QString unfinishedSet;
    SetInstaller(settings.programFolder()).recover(&unfinishedSet);
    readScanList(services, state);
    readLastScanTime(services, state);
    state.databaseDateLine = definitionsDateLine(services.database.definitionsDate());

    services.firewallStatusBox.reset();
    services.firewallStatusBox.append(QStringLiteral("-- Blacklisted IP Database Loaded..."));

    settings.read(settings_schema::autoscan, state.autoscan);
    state.activeAgent.load(settings);
    state.fileSchedule.load(settings);
    state.scanSchedule.initialise(settings);
    state.autoScanLabel = state.scanSchedule.startupLabelText();

    state.defaultScanLocation = ScanLocations::defaultScanLocation(settings, services.systemRoot);
    SoundOptions(settings, services.soundMode).load();
    state.autoUpdate.load(settings);
    state.autoscanStatusLabel =
        QStringLiteral("Automatic Scanning Status: ") + state.autoscan.text();

    services.scanStatusBox.reset();
    services.scanStatusBox.appendAndScroll(
        QStringLiteral("Antivirus and Antispyware Definition Database Loaded..."));
    loadDefinitions(services, state);
    state.currentLocation = services.systemRoot;

    services.soundCue.playGated(QStringLiteral("Welcome.WAV"));
    loadRegistryCodes(services, state);
    state.scanList = withoutDuplicates(state.scanList);
    return state;
}

} // namespace brindle
