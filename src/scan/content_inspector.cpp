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
    if (status.size > ContentTally::kFileBytesLimit) {
        if (m_tally)
            m_tally->countPassedOver();
        return 0; // not read while it stays this size
    }
    // Past the scan's budget a file is left for the next scan to read.
    if (m_tally && !m_tally->takeBudget(status.size)) {
        m_tally->countPassedOver();
        return std::nullopt;
    }
    const ContentCheck::Result result =
        m_check.check(folderFd, name, SeenFile{device, status.inode, status.size}, &m_stopRequested,
                      HashRules{.passOverMostlyHoles = true});
    switch (result.outcome.value_or(ContentHasher::Outcome::Hashed)) {
    case ContentHasher::Outcome::Hashed:
        return result.matchId;
    case ContentHasher::Outcome::MostlyHoles:
        if (m_tally) {
            m_tally->giveBack(status.size);
            m_tally->countPassedOver();
        }
        return 0;
    case ContentHasher::Outcome::Changed:
        if (m_tally)
            m_tally->countNotChecked(folderPath.toByteArray() + name);
        return std::nullopt;
    default:
        // Gone, replaced or unreadable: told nothing of now, and read again
        // the next time.
        if (m_tally)
            m_tally->giveBack(status.size);
        return std::nullopt;
    }
}

} // namespace brindle
