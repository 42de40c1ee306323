#include "scan/content_inspector.h"

#include <QFile>

namespace brindle {

std::optional<quint32> ContentInspector::inspect(int folderFd, QByteArrayView folderPath,
                                                 const char *name, quint64 device,
                                                 const FileStatus &status) const
{
    if (!m_exclusions.isEmpty()) {
        const QByteArray path = folderPath.toByteArray() + name;
        if (m_exclusions.excludes(QFile::decodeName(path)))
            return 0; // never reported, so not worth reading
    }
    const ContentCheck::Result result = m_check.check(
        folderFd, name, SeenFile{device, status.inode, status.size}, &m_stopRequested);
    // A file that changed or went while it was read, or that cannot be read,
    // is told nothing of now and read again the next time.
    if (result.outcome != ContentHasher::Outcome::Hashed)
        return std::nullopt;
    return result.matchId;
}

} // namespace brindle
