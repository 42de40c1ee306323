#pragma once

#include "core/settings_store.h"
#include "core/sound_cue.h"
#include "core/sound_mode.h"
#include "core/status_box.h"
#include "definitions/definition_database.h"
#include "definitions/jet_writer.h"
#include "support/event_deadline.h"
#include "support/http_test_server.h"
#include "support/recording_sound_output.h"
#include "support/scripted_prompts.h"
#include "support/temp_program_folder.h"
#include "update/definition_updater.h"
#include "update/minisign_signature.h"
#include "update/update_narrator.h"
#include "update/update_server.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QSignalSpy>

namespace brindle::test {

// A program folder with an installed definition database, an update server
// on 127.0.0.1 whose address UpdateServer.txt names, and an updater wired to
// recording services through its narrator. Time-outs are short so that stalls show quickly.
struct UpdaterFixture {
    static QString password() { return QStringLiteral("pelltower9"); }

    static QByteArray database(const QStringList &names)
    {
        JetTable table{QStringLiteral("Table1"),
                       {QStringLiteral("VirusList"), QStringLiteral("NameOfItem"),
                        QStringLiteral("TypeofFile"), QStringLiteral("Severity"),
                        QStringLiteral("Description")},
                       {}};
        for (const QString &name : names)
            table.rows.append({name, QStringLiteral("Problem ") + name, QStringLiteral("Worm"),
                               QStringLiteral("High"), QStringLiteral("test row")});
        return JetWriter::build({table}, password());
    }

    UpdaterFixture()
    {
        narrator.speakThrough(scanStatusBox, soundCue, prompts);
        folder.write(QStringLiteral("DatabaseMain12.mdb"), installed);
        folder.write(QStringLiteral("UpdateServer.txt"),
                     '"' + server.baseUrl().toString().toUtf8() + "\"\r\n");
        // Scaled like the tests' deadlines: a slow build is no stall.
        updater.setLimits({deadlineMs(3000), deadlineMs(1500), ServerAddressFile::kMaxBodyBytes,
                           deadlineMs(6000)},
                          {deadlineMs(3000), deadlineMs(1500), DefinitionUpdater::kMaxDatabaseBytes,
                           deadlineMs(6000)},
                          {deadlineMs(3000), deadlineMs(1500), MinisignSignature::kMaxTextBytes});
    }

    // Starts an update and waits until both of its downloads have ended.
    bool runUpdate()
    {
        QSignalSpy ended(&updater, &DefinitionUpdater::updateEnded);
        updater.startUpdate();
        return ended.wait(deadlineMs());
    }

    // The names in the folder besides the ones the fixture put there.
    QStringList strayFiles() const
    {
        QStringList names = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        for (const char *known : {"DatabaseMain12.mdb", "UpdateServer.txt", "UpdateKey.txt",
                                  "ServerIP.txt", "DefinitionsSigned.txt"})
            names.removeAll(QString::fromLatin1(known));
        return names;
    }

    TempProgramFolder folder;
    HttpTestServer server;
    QByteArray installed = database({QStringLiteral("old.exe"), QStringLiteral("older.exe")});
    SettingsStore settings{folder.path()};
    StatusBox scanStatusBox;
    SoundMode soundMode;
    RecordingSoundOutput sound;
    SoundCue soundCue{sound, folder.path(), soundMode};
    ScriptedPrompts prompts;
    QNetworkAccessManager network;
    DefinitionDatabase definitions{folder.path(), password()};
    DefinitionUpdater updater{DefinitionUpdater::Services{settings, network, definitions}};
    UpdateNarrator narrator{updater};
};

} // namespace brindle::test
