#pragma once

#include "platform/directory_walker.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <optional>
#include <shared_mutex>
#include <unordered_map>

namespace brindle {

// What the content checks made of each file they read, kept in the program
// folder between scans, so that a scan of an unchanged tree reads no file
// again (a second full scan costs the walk alone).
//
// A verdict stands for a file while its device, inode, size, modification
// and change times are what they were when it was read. The change time is
// what makes that safe: the kernel sets it on every write, truncation,
// rename, link and change of mode or owner, and no call lets a program set
// it back (utimensat sets the modification time only). A file whose times
// lie within the settle time before the scan's start (kSettleTime unless
// told) is not kept: the file system's clock moves in steps (a few
// milliseconds on ext4, two seconds for some), so a write in the same step
// as the read would leave its times as they were.
//
// The verdicts are those of one set of lists and rules: the file names the
// key it was made under (the signatures folder's files, their sizes and
// times, and which detectors read files), and a file of another key is
// dropped whole at load, as a damaged one is. It holds at most kMaxEntries
// files (about 80 MB in memory at most, 48 bytes a file on disk); past that,
// new verdicts are not kept. A save keeps every verdict this run found or
// made, and of the others (files of other locations, or gone) only as many
// as bring the count to half the bound, so that verdicts of files long gone
// do not fill it.
// It is written through the save writer: a crash leaves the old file whole.
//
// Safe from the walk's listing threads at once; load and save from one
// thread, between walks.
class VerdictCache {
public:
    static constexpr std::size_t kMaxEntries = 1'000'000;
    static constexpr std::chrono::seconds kSettleTime{2};

    VerdictCache(QString filePath, QByteArray key);

    const QByteArray &key() const { return m_key; }
    // Reads the file, if it was made under this cache's key.
    void load();
    // Writes the verdicts if some changed since the load or the last save.
    bool save();

    // The verdict kept for a file that still has this status.
    std::optional<quint32> find(quint64 device, const FileStatus &status) const;
    // Keeps what a content check made of a file of this status, if both its
    // times are at most `settledBeforeNs` (the clock's nanoseconds).
    void remember(quint64 device, const FileStatus &status, quint32 finding,
                  qint64 settledBeforeNs);

    std::size_t size() const;

    // The key of a signatures folder: each entry's name, size and times.
    static QByteArray folderKey(const QString &signatureFolder);

private:
    struct Place {
        quint64 device = 0;
        quint64 inode = 0;
        friend bool operator==(const Place &, const Place &) = default;
    };
    struct PlaceHash {
        std::size_t operator()(const Place &place) const
        {
            return std::hash<quint64>()(place.inode * 0x9e3779b97f4a7c15ULL ^ place.device);
        }
    };
    struct Verdict {
        FileStatus status;
        quint32 finding = 0;
        mutable std::atomic<bool> usedNow{false}; // found or made by this run
        Verdict() = default;
        Verdict(const FileStatus &s, quint32 f, bool used) : status(s), finding(f), usedNow(used) {}
        Verdict(const Verdict &other)
            : status(other.status), finding(other.finding), usedNow(other.usedNow.load())
        {
        }
        Verdict &operator=(const Verdict &other)
        {
            status = other.status;
            finding = other.finding;
            usedNow = other.usedNow.load();
            return *this;
        }
    };

    void dropUnusedPastHalf();
    QByteArray serialized() const;

    QString m_filePath;
    QByteArray m_key;
    mutable std::shared_mutex m_lock;
    std::unordered_map<Place, Verdict, PlaceHash> m_verdicts;
    bool m_changed = false;
};

} // namespace brindle
