#include "core/program_folder.h"

#include "core/program_file.h"
#include "core/settings_schema.h"
#include "platform/safe_file_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef BRINDLE_DEFAULT_INSTALLATION_FROM_BINDIR
#define BRINDLE_DEFAULT_INSTALLATION_FROM_BINDIR "../share/brindle"
#endif

namespace brindle {

namespace {

// The user's program folder may hold the database password: only its owner
// reads it.
constexpr QFileDevice::Permissions kPrivateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool holdsProgramFolder(const QString &folder)
{
    return QFileInfo(ProgramFile::resolve(folder, ProgramFolder::markerFileName())).isFile();
}

QString copyDefaultFile(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(source, in.errorString());
    QString error;
    if (!SafeFileWriter::replace(target, in.readAll(), &error))
        return QStringLiteral("cannot write %1: %2").arg(target, error);
    // The copy keeps the default file's date: the program shows the
    // database's date as the date of its definitions.
    QFile copy(target);
    if (copy.open(QIODevice::ReadWrite))
        copy.setFileTime(in.fileTime(QFileDevice::FileModificationTime),
                         QFileDevice::FileModificationTime);
    QFile::setPermissions(target, kPrivateFile);
    return {};
}

QString makeFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return {};
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(parent) || !QDir().mkdir(folder, kPrivateFolder))
        return QStringLiteral("cannot create the folder %1").arg(folder);
    return {};
}

// A distributor who ships an update key reaches the copies made before it
// did: a user's key file that is still the empty file we ship takes the
// default installation's key. A key file the user wrote anything into, a
// quoted empty value included, stays theirs.
bool takesDistributorsKey(const QString &name, const QString &defaultFile, const QString &userFile)
{
    if (name.compare(settings_schema::updateKey.name(), Qt::CaseInsensitive) != 0)
        return false;
    const QFileInfo user(userFile);
    return user.isFile() && !user.isSymLink() && user.size() == 0 &&
           QFileInfo(defaultFile).size() > 0;
}

// Copies every default file that the folder lacks. Each copy lands whole or
// not at all, so a first start that was cut short is finished by the next one.
QString completeFromDefaults(const QString &defaults, const QString &folder)
{
    const QStringList names = QDir(defaults).entryList(QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QString defaultFile = QDir(defaults).filePath(name);
        const QString userFile = ProgramFile::resolve(folder, name);
        if (QFileInfo::exists(userFile) && !takesDistributorsKey(name, defaultFile, userFile))
            continue;
        const QString error = copyDefaultFile(
            defaultFile, QFileInfo::exists(userFile) ? userFile : QDir(folder).filePath(name));
        if (!error.isEmpty())
            return error;
    }
    return {};
}

// A folder of the default installation (the hash lists) comes whole into a
// program folder that lacks it: copied beside it under a hidden name, then
// renamed into place, so that a copy cut short is made afresh at the next
// start. A folder the user already has is left as it is: what it holds is
// the user's to keep or remove.
QString completeFolderFromDefaults(const QString &defaults, const QString &folder,
                                   const QString &name)
{
    const QString target = QDir(folder).filePath(name);
    const QString staging =
        QDir(folder).filePath(QLatin1Char('.') + name + QStringLiteral(".partial"));
    QDir(staging).removeRecursively();
    if (QFileInfo::exists(target))
        return {};
    if (!QDir().mkdir(staging, kPrivateFolder))
        return QStringLiteral("cannot create the folder %1").arg(staging);
    const QDir source(QDir(defaults).filePath(name));
    for (const QString &file : source.entryList(QDir::Files, QDir::Name)) {
        const QString error = copyDefaultFile(source.filePath(file), QDir(staging).filePath(file));
        if (!error.isEmpty())
            return error;
    }
    if (!QDir().rename(staging, target))
        return QStringLiteral("cannot create the folder %1").arg(target);
    return {};
}

QString completeFoldersFromDefaults(const QString &defaults, const QString &folder)
{
    const QStringList names = QDir(defaults).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString error = completeFolderFromDefaults(defaults, folder, name);
        if (!error.isEmpty())
            return error;
    }
    return {};
}

ProgramFolder::Choice failure(const QString &error)
{
    return ProgramFolder::Choice{QString(), error};
}

} // namespace

QString ProgramFolder::markerFileName()
{
    return QStringLiteral("DatabaseMain12.mdb");
}

ProgramFolder::Places ProgramFolder::standardPlaces(const QString &executableFolder)
{
    Places places;
    places.executableFolder = executableFolder;
    places.defaultInstallation =
        QDir::cleanPath(executableFolder + QLatin1Char('/') +
                        QLatin1String(BRINDLE_DEFAULT_INSTALLATION_FROM_BINDIR));
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!dataHome.isEmpty())
        places.perUserFolder = QDir(dataHome).filePath(QStringLiteral("brindle"));
    return places;
}

ProgramFolder::Choice ProgramFolder::choose(const Places &places)
{
    if (holdsProgramFolder(places.executableFolder))
        return Choice{places.executableFolder, QString()};
    if (!holdsProgramFolder(places.defaultInstallation))
        return failure(QStringLiteral("no program folder beside the program (%1) and no "
                                      "default installation in %2")
                           .arg(places.executableFolder, places.defaultInstallation));
    if (places.perUserFolder.isEmpty())
        return failure(QStringLiteral("no folder for the user's own files (is HOME set?)"));

    QString error = makeFolder(places.perUserFolder);
    if (error.isEmpty())
        error = completeFromDefaults(places.defaultInstallation, places.perUserFolder);
    if (error.isEmpty())
        error = completeFoldersFromDefaults(places.defaultInstallation, places.perUserFolder);
    if (!error.isEmpty())
        return failure(error);
    return Choice{places.perUserFolder, QString()};
}

} // namespace brindle
