#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

namespace brindle {

// One hive file of a Wine prefix ("system.reg", "user.reg", "userdef.reg"):
// plain text that starts with "WINE REGISTRY Version 2", then one section
// per key, each opened by a line "[Key\\Path] timestamp" whose path is
// escaped (\\ between names, \] \" \xNNNN \n and octal escapes inside them)
// and followed by the key's options and values. A key that has only
// sub-keys may have no section of its own: it shows only as the start of
// its sub-keys' paths. Files are read a line at a time, never whole, so a
// huge or hostile file costs little memory.
class WineHiveFile {
public:
    struct SubKeyListing {
        bool ok = false;
        QString problem;         // why the file could not be read (when !ok)
        QString relativeTo;      // the key the file's paths start from, e.g. "S-1-5-21-0-0-0-1000"
        QStringList subKeys;     // first names of the section paths, first seen first
        qint64 damagedLines = 0; // section lines that could not be read and were skipped
    };

    enum class Removal { Removed, NotFound, Failed };
    struct RemovalOutcome {
        Removal result = Removal::Failed;
        QString problem;
    };

    // Largest file read or rewritten; a real system.reg is a few MB.
    static constexpr qint64 maxFileSize = qint64(512) * 1024 * 1024;

    // The names of the keys directly under the file's base key, in the order
    // their first sections appear; two spellings of one name (the registry
    // ignores case) count once, spelt as first seen.
    static SubKeyListing readSubKeys(const QString &filePath,
                                     const std::atomic_bool *cancel = nullptr);

    // Removes every section of the key `keyPath` (names from the base key
    // down) and of every key below it, through a temporary file renamed over
    // the old one. Every other byte of the file stays as it was.
    static RemovalOutcome removeKey(const QString &filePath, const QStringList &keyPath);

    // The key path of a section line ("[A\\B] 123" gives A, B); nothing when
    // the line is not a well-formed section line. "[]" gives an empty path.
    static std::optional<QStringList> sectionPath(QByteArrayView line);

    // The base key named by the comment line
    // ";; All keys relative to REGISTRY\\User\\S-1-5-..." (its last name).
    static std::optional<QString> relativeToKey(QByteArrayView line);
};

} // namespace brindle
