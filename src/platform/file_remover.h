#pragma once

#include <QByteArray>
#include <QString>

namespace brindle {

// Which file a search found: the path it was listed under and what stood
// there at that moment. Deleting checks that it is still the same file.
struct FileIdentity {
    QByteArray path; // absolute, raw bytes as the file system gave them
    quint64 device = 0;
    quint64 inode = 0;
};

// Deletes one file, and only the file that was found: every folder of the
// path is opened without following symbolic links, and the entry must still
// have the device and inode the search saw. Folders are never deleted.
class FileRemover {
public:
    enum class Outcome { Deleted, Gone, Changed, IsFolder, NoRights, InUse, Failed };
    struct Result {
        Outcome outcome = Outcome::Failed;
        QString reason; // for the user, empty when deleted
        bool deleted() const { return outcome == Outcome::Deleted; }
    };

    virtual ~FileRemover() = default;
    virtual Result remove(const FileIdentity &file) = 0;
};

} // namespace brindle
