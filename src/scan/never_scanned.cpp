/*
 * Builds the list afresh from the settings at each call, as byte paths, with the quarantine folder
 * last.
 */
#include "scan/never_scanned.h"

#include "core/settings_schema.h"
#include "core/settings_store.h"
#include "platform/path_text.h"
#include "quarantine/quarantine_store.h"

#include <QFile>

namespace brindle {

QList<QByteArray> never_scanned::folders(const SettingsStore &settings)
{
    QList<QByteArray> folders;
    for (const QString &entry : settings.read(settings_schema::neverScannedFolders)) {
        // Trimming only tests for blank entries; the entry itself is passed on untrimmed.
        if (!entry.trimmed().isEmpty())
            folders.append(path_text::toBytes(entry));
    }
    folders.append(
        QFile::encodeName(settings.programFolder() + u'/' + QuarantineStore::folderName()));
    return folders;
}

} // namespace brindle
