#include "update/staged_database.h"

#include "definitions/definition_database.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace brindle {

StagedDatabase::StagedDatabase(QString installedPath) : m_installedPath(std::move(installedPath))
{
}

StagedDatabase::~StagedDatabase()
{
    discard();
}

QString StagedDatabase::temporaryPrefix()
{
    return QStringLiteral(".DatabaseMain12.mdb.download-");
}

bool StagedDatabase::open(QString *error)
{
    discard();
    const QString folder = QFileInfo(m_installedPath).absolutePath();
    m_file = std::make_unique<QTemporaryFile>(folder + u'/' + temporaryPrefix() + u"XXXXXX");
    if (m_file->open())
        return true;
    *error = QObject::tr("the download could not be stored in %1 (%2)")
                 .arg(folder, m_file->errorString());
    m_file.reset();
    return false;
}

bool StagedDatabase::write(const QByteArray &chunk, QString *error)
{
    if (m_file && m_file->write(chunk) == chunk.size())
        return true;
    *error = QObject::tr("the download could not be stored (%1)")
                 .arg(m_file ? m_file->errorString() : QObject::tr("no file open"));
    discard();
    return false;
}

void StagedDatabase::discard()
{
    m_file.reset(); // QTemporaryFile removes its file
}

bool StagedDatabase::install(const DefinitionDatabase &database, qsizetype *definitionCount,
                             QString *error)
{
    if (!m_file) {
        *error = QObject::tr("nothing was downloaded");
        return false;
    }
    if (!m_file->flush() || ::fsync(m_file->handle()) != 0) {
        *error = QObject::tr("the download could not be stored (%1)").arg(m_file->errorString());
        discard();
        return false;
    }
    if (!check(database, definitionCount, error) || !replaceInstalled(error)) {
        discard();
        return false;
    }
    return true;
}

bool StagedDatabase::check(const DefinitionDatabase &database, qsizetype *definitionCount,
                           QString *error) const
{
    QFile staged(m_file->fileName());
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

bool StagedDatabase::replaceInstalled(QString *error)
{
    // The new file is readable as the old one was, not only by its owner as
    // a temporary file is created.
    const QFileInfo installed(m_installedPath);
    m_file->setPermissions(installed.exists()
                               ? installed.permissions()
                               : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QByteArray from = QFile::encodeName(m_file->fileName());
    const QByteArray to = QFile::encodeName(m_installedPath);
    // rename() replaces the target in one step: readers see the old file or
    // the new one, never a mix.
    if (std::rename(from.constData(), to.constData()) != 0) {
        *error = QObject::tr("the new database could not replace the old one (%1)")
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_file->setAutoRemove(false);
    m_file.reset();
    return true;
}

} // namespace brindle
