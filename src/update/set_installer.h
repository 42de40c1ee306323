#pragma once

#include "update/set_manifest.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace brindle {

// Puts a whole signed set into the program folder so that a crash at any
// moment leaves the old set or the new one, never a mix:
//
//  1. every changed file is downloaded into the staging folder
//     ".set-staging" (same layout as the program folder, same file system)
//     and flushed, with the new manifest and its signature beside them;
//  2. the journal "SetInstall.journal" is written in one step (flushed, then
//     renamed into place): from then on the install is decided;
//  3. each staged file is renamed over its place, the files the old set
//     listed and the new one does not are removed, and the manifest and its
//     signature go in last, so that the installed serial moves only once
//     every file is in;
//  4. the journal goes, then the staging folder.
//
// recover(), run at start-up and before each install, ends what a crash
// interrupted: with a journal it finishes step 3 (every step can be done
// twice), without one it drops the staging folder, which no reader uses.
class SetInstaller {
public:
    // The steps of install(), for tests that stop an install between them.
    enum class Step { JournalWritten, FileMoved, FileRemoved, ManifestMoved, JournalRemoved };
    using StepHook = void (*)(Step step);

    static QString stagingFolderName(); // ".set-staging"
    static QString journalFileName();   // "SetInstall.journal"

    explicit SetInstaller(QString programFolder);

    // The set installed now; nullopt when none is (or its manifest is unreadable).
    std::optional<SetManifest> installed() const;

    // Where a path of the set is, or is staged. Empty when a folder on the
    // way is a symbolic link or no folder, so that nothing is written
    // through a link.
    QString targetPath(const QString &path) const;
    QString stagedPath(const QString &path) const;

    // The entries of `next` that the installed files do not already hold.
    QList<SetEntry> changedEntries(const SetManifest &next) const;

    // Ends an interrupted install and leaves an empty staging folder.
    bool beginStaging(QString *error);
    // Steps 2 to 4 for the files staged for `next`; the staged manifest and
    // signature are written here.
    bool install(const SetManifest &next, const QByteArray &signatureText, QString *error);
    bool recover(QString *error);

    void setStepHook(StepHook hook) { m_hook = hook; }

private:
    bool applyJournal(const QByteArray &journal, QString *error);
    bool applyLine(bool move, const QString &path, const QString &target, QString *error) const;
    void reach(Step step) const;

    QString m_folder;
    StepHook m_hook = nullptr;
};

} // namespace brindle
