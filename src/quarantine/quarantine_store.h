#pragma once

#include "platform/file_remover.h"
#include "quarantine/file_descriptor.h"
#include "quarantine/quarantine_record.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace brindle {

// The quarantine folder: each removed file kept neutralised (see KeptBytes)
// as ID.kept, 0600, beside its record ID.record. Each step a later one relies
// on is flushed before that one (a kept copy before its record, the complete
// record before the original goes), and open() finishes or undoes what a
// killed program or a power cut left, so a file is always at its place or
// kept with its record, never lost.
//
// A file on the quarantine's own file system leaves its place by one rename
// (RENAME_NOREPLACE), then its bytes are transformed within the quarantine.
// A file on another file system is copied, transformed, into the quarantine
// and then unlinked, once the copy is flushed and the file is checked to be
// still the one copied.
//
// Many files are kept together (keepAll): every step is taken for all of
// them before one flush of the quarantine's file system, so a batch costs
// three flushes however many files it holds, instead of several a file. Keeping those in a folder
// of the other file system (as the freedesktop trash does) was left aside: a stick formatted FAT
// keeps no modes, so the kept file could not be made its owner's alone, and such a folder travels
// with the stick to other machines.
class QuarantineStore {
public:
    struct Bounds {
        int maxAgeDays = 30;
        int diskPercent = 10;                       // of the quarantine's file system
        qint64 maxBytes = 5LL * 1024 * 1024 * 1024; // whichever is less
    };

    enum class Step {
        RecordStarted,  // the record without a hash: the file is still at its place
        Moved,          // same file system: renamed into the quarantine, not yet transformed
        KeptWhole,      // the kept file is in place, its bytes flushed
        RecordComplete, // the record with its hash, the folder flushed
        OriginalGone,   // the original's name is unlinked (another file system)
        Restored,       // the restored file stands at its place, the item still kept
        ItemRemoved,
    };

    struct KeepResult {
        enum class Outcome {
            Kept,
            CannotKeep, // past the bound, no space or not a regular file: delete it instead
            Gone,
            Changed,
            IsFolder,
            NoRights,
            Failed,
        };
        Outcome outcome = Outcome::Failed;
        QString reason; // for the user, empty when kept
        QString id;
        bool kept() const { return outcome == Outcome::Kept; }
    };

    struct RestoreResult {
        enum class Outcome { Restored, Occupied, NoFolder, NoItem, Damaged, NoRights, Failed };
        Outcome outcome = Outcome::Failed;
        QString reason;
        bool restored() const { return outcome == Outcome::Restored; }
    };

    static QString folderName() { return QStringLiteral("quarantine"); }

    explicit QuarantineStore(QString folder);
    QuarantineStore(QString folder, Bounds bounds);

    // Creates the folder (0700), finishes or undoes interrupted moves and
    // removes the items past their age. False (and errorString()) when the
    // folder cannot be used.
    bool open(const QDateTime &now = QDateTime::currentDateTimeUtc());
    const QString &folder() const { return m_folder; }
    const QString &errorString() const { return m_error; }
    const Bounds &bounds() const { return m_bounds; }
    // Device and inode of the folder, for walks that must pass it by.
    quint64 device() const { return m_device; }
    quint64 inode() const { return m_inode; }

    struct KeepRequest {
        FileIdentity file;
        QString detection;
    };
    KeepResult keep(const FileIdentity &file, const QString &detection);
    // One result per request, in their order.
    QList<KeepResult> keepAll(const QList<KeepRequest> &requests);
    // Restores to the original place, or to `target` when given. Nothing
    // standing there is replaced.
    RestoreResult restore(const QString &id, const QByteArray &target = {});
    bool remove(const QString &id);
    int empty();
    // Removes the items kept more than maxAgeDays before `now`.
    int expire(const QDateTime &now);

    // Complete items, oldest first.
    QList<QuarantineRecord> items() const;
    bool find(const QString &id, QuarantineRecord *record) const;
    // The most the items may hold together, in bytes.
    qint64 capacity() const;
    qint64 usedBytes() const;

    // Told after each step that changes the disk; the kill tests stop the
    // program there.
    void setStepObserver(std::function<void(Step)> observer) { m_observer = std::move(observer); }

private:
    struct Keeping; // one file of a batch on its way in

    void stepDone(Step step) const;
    // Written in place by a rename, not flushed: the caller flushes a whole
    // batch of records at once with syncAll().
    bool writeRecord(const QuarantineRecord &record);
    bool syncFolder() const;
    // Flushes everything written to the quarantine's file system.
    bool syncAll() const;
    QString newId() const;
    QByteArray entry(const QString &id, const char *extension) const;
    bool writeKeptCopy(int from, QuarantineRecord *record);
    void finishMove(QuarantineRecord record);
    void recover();
    void recoverItem(const QString &id);
    bool readRecord(const QString &id, QuarantineRecord *record) const;
    bool prepare(Keeping &item, qint64 *plannedBytes, qint64 *plannedCopies);
    void bringIn(Keeping &item);
    void moveIn(Keeping &item);
    void copyIn(Keeping &item);
    void copyAll(std::vector<Keeping> &batch);
    void letOriginalGo(Keeping &item);
    void syncFoldersLeft(const std::vector<Keeping> &batch) const;
    void giveUp(Keeping &item);

    QString m_folder;
    Bounds m_bounds;
    QString m_error;
    FileDescriptor m_fd;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    std::function<void(Step)> m_observer;
    // What the items hold together, counted once at open() and then kept up
    // to date, so that a removal of many files does not read every record
    // for each.
    mutable qint64 m_usedBytes = -1;
};

} // namespace brindle
