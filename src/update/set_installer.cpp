/*
 * Moves a staged set of files into the program folder under a journal that can be replayed.
 * beginStaging() clears leftovers and makes the staging folder, the caller fills it at the places
 * stagedPath() gives, and install() flushes it, writes the journal and applies it. applyJournal()
 * serves both install() and recover(), so an interrupted install is finished by the same code that
 * began it. State between runs lives on the disk alone: the journal, the staging folder and the
 * installed manifest.
 */
#include "update/set_installer.h"

#include "platform/safe_file_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace brindle {

namespace {

constexpr QByteArrayView kJournalFirstLine = "brindle-set-install 1";

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

bool flushPath(const QString &path, int flags)
{
    const int fd = ::open(encoded(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
}

bool flushFolder(const QString &folder)
{
    return flushPath(folder, O_RDONLY | O_DIRECTORY);
}

// Writes a whole file of the staging folder and flushes it.
bool writeFlushed(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush())
        return false;
    return ::fsync(file.handle()) == 0;
}

bool exists(const QString &path, struct stat *info)
{
    // lstat() looks at the name itself, so a symbolic link counts as present, even a dangling one,
    // and is not mistaken for the file it points to.
    return ::lstat(encoded(path).constData(), info) == 0;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool isRecordName(const QString &path)
{
    // isSafePath() refuses these two names so that no set can list them, yet the journal has to
    // move them; targetPath() lets them through by this test.
    return path == SetManifest::fileName() || path == SetManifest::signatureFileName();
}

// The staging folder is ours alone: whatever stands there (a folder left by a
// crash, a link someone put there) goes, and a link is removed, not followed.
bool removeStaging(const QString &staging)
{
    struct stat info {};
    if (!exists(staging, &info))
        return true;
    if (!S_ISDIR(info.st_mode))
        return ::unlink(encoded(staging).constData()) == 0;
    return QDir(staging).removeRecursively();
}

} // namespace

QString SetInstaller::stagingFolderName()
{
    return QStringLiteral(".set-staging");
}

QString SetInstaller::journalFileName()
{
    return QStringLiteral("SetInstall.journal");
}

SetInstaller::SetInstaller(QString programFolder) : m_folder(std::move(programFolder))
{
}

std::optional<SetManifest> SetInstaller::installed() const
{
    return SetManifest::installedIn(m_folder);
}

QString SetInstaller::targetPath(const QString &path) const
{
    if (!SetManifest::isSafePath(path) && !isRecordName(path))
        return {};
    const QStringList names = path.split(u'/');
    QString current = m_folder;
    // Checks the folders on the way but not the last name: for "a/b/c" it looks at "a" and "a/b".
    // A missing folder is accepted, since applyLine() makes it. The last name may be a link,
    // because rename() and unlink() act on the link itself.
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        current += u'/' + names.at(i);
        struct stat info {};
        if (exists(current, &info) && !S_ISDIR(info.st_mode))
            return {}; // a link or a file where a folder should be
    }
    return m_folder + u'/' + path;
}

QString SetInstaller::stagedPath(const QString &path) const
{
    return m_folder + u'/' + stagingFolderName() + u'/' + path;
}

QList<SetEntry> SetInstaller::changedEntries(const SetManifest &next) const
{
    // A file the installed set lists with the same hash is taken as it stands
    // when its size agrees; any other is hashed, so that a first set fetches
    // only what the folder does not already hold.
    const std::optional<SetManifest> current = installed();
    QList<SetEntry> changed;
    for (const SetEntry &entry : next.entries) {
        const QString target = targetPath(entry.path);
        struct stat info {};
        // An empty target, a link, a folder or a file of another size counts as not present, so
        // the entry is fetched without any hashing.
        const bool present = !target.isEmpty() && exists(target, &info) && S_ISREG(info.st_mode) &&
                             info.st_size == entry.size;
        const SetEntry *listed = current ? current->entry(entry.path) : nullptr;
        // The comparison with the listed entry covers path, size and hash. A file listed with
        // another hash is changed without being read; only a file the installed set does not list
        // is hashed.
        const bool same =
            present && ((listed && *listed == entry) ||
                        (!listed && SetManifest::sha256OfFile(target) == entry.sha256));
        if (!same)
            changed.append(entry);
    }
    return changed;
}

bool SetInstaller::beginStaging(QString *error)
{
    // An install already decided is finished first, because its journal still needs the files in
    // the staging folder. After that the folder is gone and a new, empty one is made.
    if (!recover(error))
        return false;
    const QString staging = m_folder + u'/' + stagingFolderName();
    if (!QDir().mkpath(staging)) {
        *error = QObject::tr("the folder %1 could not be made").arg(staging);
        return false;
    }
    return true;
}

bool SetInstaller::recover(QString *error)
{
    const QString journalPath = m_folder + u'/' + journalFileName();
    QFile journal(journalPath);
    if (journal.open(QIODevice::ReadOnly)) {
        const QByteArray text = journal.readAll();
        journal.close();
        // On failure the staging folder stays: the journal is still there and its remaining moves
        // take their files from it, so a later recover() can go on.
        if (!applyJournal(text, error))
            return false;
    }
    if (!removeStaging(m_folder + u'/' + stagingFolderName())) {
        *error = QObject::tr("the staging folder in %1 could not be removed").arg(m_folder);
        return false;
    }
    return true;
}

bool SetInstaller::install(const SetManifest &next, const QByteArray &signatureText, QString *error)
{
    // Everything staged reaches the disk before the journal decides the install;
    // each folder is flushed once, after the last file in it.
    QSet<QString> folders{m_folder + u'/' + stagingFolderName()};
    // One line for each step, in the order they are applied. If a.txt is staged and the old set
    // alone lists b.txt, the lines are "move a.txt", "remove b.txt", "move SetManifest.txt" and
    // "move SetManifest.txt.minisig". Paths hold no control characters, so a line feed cannot
    // split one.
    QByteArray journal = kJournalFirstLine.toByteArray() + '\n';
    for (const SetEntry &entry : next.entries) {
        struct stat info {};
        if (!exists(stagedPath(entry.path), &info))
            continue; // the installed file already holds it
        if (!flushPath(stagedPath(entry.path), O_RDONLY)) {
            *error = QObject::tr("the downloaded %1 could not be flushed to the disk: %2")
                         .arg(entry.path, systemError());
            return false;
        }
        folders.insert(QFileInfo(stagedPath(entry.path)).absolutePath());
        journal += "move " + entry.path.toUtf8() + '\n';
    }
    // Compares with the set still installed, so this must run before the new manifest is moved
    // over the old one. With no set installed nothing is removed, and files that no set listed are
    // left alone.
    if (const std::optional<SetManifest> old = installed())
        for (const SetEntry &entry : old->entries)
            if (!next.entry(entry.path))
                journal += "remove " + entry.path.toUtf8() + '\n';
    for (const auto &[name, bytes] : {std::pair{SetManifest::fileName(), next.text()},
                                      std::pair{SetManifest::signatureFileName(), signatureText}}) {
        if (!writeFlushed(stagedPath(name), bytes)) {
            *error = QObject::tr("%1 could not be staged: %2").arg(name, systemError());
            return false;
        }
        journal += "move " + name.toUtf8() + '\n';
    }
    // Flushing a file does not make its name in the folder durable, so the folders are flushed as
    // well. Without this a crash could leave a journal whose staged files are missing.
    for (const QString &folder : std::as_const(folders))
        if (!flushFolder(folder)) {
            *error =
                QObject::tr("%1 could not be flushed to the disk: %2").arg(folder, systemError());
            return false;
        }
    // The point of no return: an error before it leaves the installed files untouched, while after
    // it the install is carried through, by this call or by a later recover().
    if (!SafeFileWriter::replace(m_folder + u'/' + journalFileName(), journal, error))
        return false;
    reach(Step::JournalWritten);
    // By now the journal is gone, so this recover() only removes the staging folder.
    return applyJournal(journal, error) && recover(error);
}

bool SetInstaller::applyJournal(const QByteArray &journal, QString *error)
{
    const QList<QByteArray> lines = journal.split('\n');
    if (lines.value(0) != kJournalFirstLine) {
        // It is renamed into place whole, so this is no journal of ours:
        // it is left alone and nothing is moved.
        *error = QObject::tr("%1 is not an install journal").arg(journalFileName());
        return false;
    }
    // The renames are flushed together at the end: until the journal goes,
    // a rename a crash lost is simply made again.
    QSet<QString> touched;
    // Starts after the heading. The text ends in a line feed, so split() yields an empty last
    // piece, which is skipped like any line that is neither a move nor a removal.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const bool move = line.startsWith("move ");
        if (!move && !line.startsWith("remove "))
            continue;
        // Cuts off the verb and its blank: "move " is 5 bytes long and "remove " 7.
        const QString path = QString::fromUtf8(line.mid(move ? 5 : 7));
        const QString target = targetPath(path);
        // Checked again here, since a folder may have become a link after the journal was written.
        // Returning early keeps the journal, and lines already applied do no harm when they are
        // replayed.
        if (target.isEmpty()) {
            *error = QObject::tr("the path \"%1\" leads outside the program folder").arg(path);
            return false;
        }
        if (!applyLine(move, path, target, error))
            return false;
        touched.insert(QFileInfo(target).absolutePath());
    }
    for (const QString &folder : std::as_const(touched))
        flushFolder(folder);
    ::unlink(encoded(m_folder + u'/' + journalFileName()).constData());
    reach(Step::JournalRemoved);
    return true;
}

bool SetInstaller::applyLine(bool move, const QString &path, const QString &target,
                             QString *error) const
{
    struct stat info {};
    // A staged file that is no longer there was moved by an earlier pass, so the line counts as
    // done. That is what lets the whole journal be applied twice.
    if (move && exists(stagedPath(path), &info)) {
        // The result is not looked at: if the folder could not be made, the rename fails and
        // reports the reason.
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (::rename(encoded(stagedPath(path)).constData(), encoded(target).constData()) != 0) {
            *error = QObject::tr("%1 could not be put in place: %2").arg(path, systemError());
            return false;
        }
        reach(isRecordName(path) ? Step::ManifestMoved : Step::FileMoved);
    } else if (!move && exists(target, &info) && !S_ISDIR(info.st_mode)) {
        ::unlink(encoded(target).constData());
        reach(Step::FileRemoved);
    }
    return true;
}

void SetInstaller::reach(Step step) const
{
    if (m_hook)
        m_hook(step);
}

} // namespace brindle
