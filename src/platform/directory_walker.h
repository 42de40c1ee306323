#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <optional>

namespace brindle {

// The status of a regular file as a walk saw it for its inspector: who the
// file is, how long it is, and when its content and its status last changed.
struct FileStatus {
    quint64 inode = 0;
    quint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    friend bool operator==(const FileStatus &, const FileStatus &) = default;
};

// What the walk's inspector made of one regular file: the status the file
// had when it was read, and the inspector's finding (0: nothing). A look is
// `settled` when the file's times were old enough, as it was looked at, that
// any later change moves them: only such a look may stand for the file again
// while its status stays as it was.
struct FileLook {
    FileStatus status;
    quint32 finding = 0;
    bool settled = false;
};

// One entry of a folder, as the walk lists it. Names and paths are the raw
// bytes the file system gave; they need not be valid UTF-8.
struct WalkEntry {
    enum class Kind { Folder, RegularFile, SymbolicLink, Other };

    QByteArrayView folderPath; // the folder listed, always ending with "/"
    QByteArrayView name;       // the bare name, never "." or ".."
    Kind kind = Kind::Other;
    // A regular file that the walk's inspector read: what it made of it.
    const FileLook *look = nullptr;

    bool isHidden() const { return !name.isEmpty() && name.front() == '.'; }
    QByteArray fullPath() const
    {
        QByteArray path;
        path.reserve(folderPath.size() + name.size());
        path.append(folderPath).append(name);
        return path;
    }
};

// What a visitor made of the entries of a folder and of everything below it.
// A memory keeps it beside the folder's listing and hands it back to the next
// walk while nothing in that subtree changed, so that an unchanged subtree is
// neither read nor visited again. Each visitor keeps its own kind in it.
class WalkSummary {
public:
    virtual ~WalkSummary() = default;
};

class WalkVisitor {
public:
    virtual ~WalkVisitor() = default;
    // Asked before every entry and before every subfolder is entered; true ends
    // the whole walk at once.
    virtual bool stopRequested() const { return false; }
    virtual void visit(const WalkEntry &entry) = 0;
    // Through a memory made without a filter of its own: whether the memory
    // keeps the entry visited last, to be visited again from the memory while
    // its folder stays as it is. Asked right after visit().
    virtual bool keepsLastEntry() const { return true; }
    // A folder the walk meant to enter and could not (no right to list it, a
    // read error; `error` is the errno): nothing below it is visited. Not
    // told for what the walk leaves out by design (another file system, a
    // link, a folder that went while the walk ran).
    virtual void folderUnreadable(QByteArrayView folderPath, int error)
    {
        Q_UNUSED(folderPath);
        Q_UNUSED(error);
    }

    // Summaries, in walks through a memory only. A visitor that gives a key
    // other than 0 is told where each kept folder's entries begin and end and
    // gives a summary of each such folder as it is left. The key names what
    // the summaries depend on (such as the names looked for): a summary made
    // under another key is never handed back.
    virtual quint64 summaryKey() const { return 0; }
    // The entries of the folder at `folderPath` follow, then its subfolders,
    // each entered and left in turn or given whole. `kept` is what the visitor
    // made of this folder in an earlier walk, if anything: the entries of a
    // folder read again are often mostly the same.
    virtual void folderEntered(QByteArrayView folderPath, const WalkSummary *kept)
    {
        Q_UNUSED(folderPath);
        Q_UNUSED(kept);
    }
    // The folder just entered lists what it listed when `kept` was made: its
    // own entries are not visited again; `kept` stands for them.
    virtual void ownEntriesUnchanged(const WalkSummary &kept) { Q_UNUSED(kept); }
    // The subtree at `folderPath` did not change since `kept` was made: it is
    // not entered, and `kept` stands for everything in it.
    virtual void subtreeUnchanged(QByteArrayView folderPath, const WalkSummary &kept)
    {
        Q_UNUSED(folderPath);
        Q_UNUSED(kept);
    }
    // The folder entered last is left, everything below it done: its summary,
    // for the memory to keep.
    virtual std::shared_ptr<const WalkSummary> folderLeft(QByteArrayView folderPath)
    {
        Q_UNUSED(folderPath);
        return {};
    }
};

// Reads the regular files of a walk for what their names cannot tell (their
// content), on the threads that list their folders or, for large files, on a
// pool of reading threads beside them, so that the reading goes on beside the
// listing and never on the visitor's thread. Called from several threads at
// once.
class FileInspector {
public:
    virtual ~FileInspector() = default;
    // Names what the findings depend on: a look made under another key is
    // never given back.
    virtual quint64 key() const = 0;
    // Whether a file of this size is read at all; asked of every regular
    // file, so it must be cheap.
    virtual bool wantsSize(quint64 size) const = 0;
    // Reads the file `name` of the open folder `folderFd` (at `folderPath`,
    // on the file system `device`), which the walk saw with `status`: its
    // finding, 0 for nothing. Nothing when it could not tell (the file
    // changed or went while it was read, cannot be read, or the walk is
    // stopping): nothing is kept of it, and it is read again the next time.
    virtual std::optional<quint32> inspect(int folderFd, QByteArrayView folderPath,
                                           const char *name, quint64 device,
                                           const FileStatus &status) const = 0;
};

class ExcludedFolders;
class WalkMemory;

struct WalkOptions {
    // Hidden folders (dot-names) are always listed as entries; this says
    // whether the walk goes into them.
    bool enterHiddenFolders = true;
    // When given, folders that have not changed since the memory's last walk
    // are not read again: the entries the memory keeps of them are visited,
    // or the summaries it keeps stand for them (see WalkMemory). A walker may
    // walk everything instead.
    WalkMemory *memory = nullptr;
    // When given, the size of every regular file is looked up (one status
    // call, on the thread that lists its folder, never following a link nor
    // crossing into another file system) and a file of a size it wants is
    // read by it (large ones side by side on reading threads); the look comes
    // with the entry, in the walk's order all the same. Through a memory, a file
    // whose status stayed as it was is not read again (see WalkMemory). A
    // walker may leave it out, as the fakes of the tests do.
    const FileInspector *inspector = nullptr;
    // When given, these folders are never entered, nor anything below them,
    // however the walk reaches them; a start that lies in one of them is
    // not walked at all. They are listed as entries of their parent.
    const ExcludedFolders *excluded = nullptr;
};

// Walks a folder tree depth first: every entry of a folder is visited, in the
// order the file system lists them, before the first subfolder is entered;
// subfolders are entered in that same order. A symbolic link is an entry and
// never a folder to enter, and the walk stays on the file system of its start.
// A folder that cannot be read contributes nothing, the visitor is told, and
// the walk goes on. A start that is a file (not a folder) is visited alone,
// as an entry of its folder.
class DirectoryWalker {
public:
    virtual ~DirectoryWalker() = default;
    virtual void walk(const QByteArray &startFolder, WalkVisitor &visitor,
                      const WalkOptions &options = {}) = 0;
};

} // namespace brindle
