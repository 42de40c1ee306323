#include "update/staged_database.h"

#include "core/settings_schema.h"
#include "core/settings_store.h"
#include "definitions/definition_database.h"
#include "platform/safe_file_writer.h"
#include "update/signing_time.h"

#include <QFile>
#include <QFileInfo>

namespace brindle {

StagedDatabase::StagedDatabase(QString installedPath) : m_installedPath(std::move(installedPath))
{
}

StagedDatabase::~StagedDatabase()
{
    discard();
}

bool StagedDatabase::open(QString *error)
{
    discard();
    m_file = std::make_unique<SafeFileWriter>(m_installedPath);
    if (m_file->open())
        return true;
    *error = QObject::tr("the download could not be stored in %1 (%2)")
                 .arg(QFileInfo(m_installedPath).absolutePath(), m_file->errorString());
    m_file.reset();
    return false;
}

bool StagedDatabase::write(const QByteArray &chunk, QString *error)
{
    if (m_file && m_file->write(chunk))
        return true;
    *error = QObject::tr("the download could not be stored (%1)")
                 .arg(m_file ? m_file->errorString() : QObject::tr("no file open"));
    discard();
    return false;
}

QString StagedDatabase::stagedPath() const
{
    return m_file ? m_file->temporaryPath() : QString();
}

void StagedDatabase::discard()
{
    m_file.reset(); // the writer removes its temporary file
}

bool StagedDatabase::install(const DefinitionDatabase &database, qsizetype *definitionCount,
                             QString *error)
{
    if (!m_file) {
        *error = QObject::tr("nothing was downloaded");
        return false;
    }
    if (!check(database, definitionCount, error)) {
        discard();
        return false;
    }
    // The writer flushes the file to the disk and renames it over the
    // installed one in one step: readers see the old database or the new one.
    if (!m_file->commit()) {
        *error = QObject::tr("the new database could not replace the old one (%1)")
                     .arg(m_file->errorString());
        discard();
        return false;
    }
    m_file.reset();
    return true;
}

bool StagedDatabase::installSigned(const DefinitionDatabase &database, SettingsStore &settings,
                                   qint64 signedAt, qsizetype *definitionCount, QString *error)
{
    // The time is kept before the database goes in: a crash between the two
    // leaves the old database with a time that refuses nothing the new one
    // would not have refused.
    const QString timeFile = settings_schema::definitionsSignedAt.name();
    const std::optional<QString> previousTime = settings.readValue(timeFile);
    if (!settings.writeValue(timeFile, QString::number(signedAt))) {
        *error = QObject::tr("the file %1 could not be written").arg(settings.filePath(timeFile));
        discard();
        return false;
    }
    if (!install(database, definitionCount, error)) {
        if (previousTime)
            settings.writeValue(timeFile, *previousTime);
        else
            QFile::remove(settings.filePath(timeFile));
        return false;
    }
    SigningTime::dateDatabase(m_installedPath, signedAt);
    return true;
}

bool StagedDatabase::check(const DefinitionDatabase &database, qsizetype *definitionCount,
                           QString *error) const
{
    QFile staged(m_file->temporaryPath());
    if (!staged.open(QIODevice::ReadOnly)) {
        *error = staged.errorString();
        return false;
    }
    QStringList definitions;
    QString problem;
    if (!database.loadDefinitionListFrom(staged.readAll(), definitions, &problem)) {
        *error = QObject::tr("the downloaded file is not a usable definition database (%1)")
                     .arg(problem);
        return false;
    }
    *definitionCount = definitions.size();
    return true;
}

} // namespace brindle
