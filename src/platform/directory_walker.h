#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace brindle {

// One entry of a folder, as the walk lists it. Names and paths are the raw
// bytes the file system gave; they need not be valid UTF-8.
struct WalkEntry {
    enum class Kind { Folder, RegularFile, SymbolicLink, Other };

    QByteArrayView folderPath; // the folder listed, always ending with "/"
    QByteArrayView name;       // the bare name, never "." or ".."
    Kind kind = Kind::Other;

    bool isHidden() const { return !name.isEmpty() && name.front() == '.'; }
    QByteArray fullPath() const
    {
        QByteArray path;
        path.reserve(folderPath.size() + name.size());
        path.append(folderPath).append(name);
        return path;
    }
};

class WalkVisitor {
public:
    virtual ~WalkVisitor() = default;
    // Asked before every entry and before every subfolder is entered; true ends
    // the whole walk at once.
    virtual bool stopRequested() const { return false; }
    virtual void visit(const WalkEntry &entry) = 0;
};

class WalkMemory;

struct WalkOptions {
    // Hidden folders (dot-names) are always listed as entries; this says
    // whether the walk goes into them.
    bool enterHiddenFolders = true;
    // When given, folders that have not changed since the memory's last walk
    // are not read again, and only the entries the memory keeps of them are
    // visited (see WalkMemory). A walker may walk everything instead.
    WalkMemory *memory = nullptr;
};

// Walks a folder tree depth first: every entry of a folder is visited, in the
// order the file system lists them, before the first subfolder is entered;
// subfolders are entered in that same order. A symbolic link is an entry and
// never a folder to enter, and the walk stays on the file system of its start.
// A folder that cannot be read contributes nothing and the walk goes on.
class DirectoryWalker {
public:
    virtual ~DirectoryWalker() = default;
    virtual void walk(const QByteArray &startFolder, WalkVisitor &visitor,
                      const WalkOptions &options = {}) = 0;
};

} // namespace brindle
