#include "signatures/signature_read_cache.h"

namespace brindle {

void SignatureReadCache::setFolder(const QString &folder)
{
    if (folder == m_folder)
        return;
    m_folder = folder;
    m_stamp.reset();
}

std::optional<SignatureLoad> SignatureReadCache::refresh()
{
    if (m_folder.isEmpty()) {
        m_index = std::make_shared<const SignatureIndex>();
        return std::nullopt;
    }
    // Stamped before it is read: a list changed during the load has another
    // stamp by the next scan, which loads it again.
    QByteArray stamp = SignatureFolder::stamp(m_folder);
    if (m_stamp && *m_stamp == stamp)
        return std::nullopt;
    SignatureLoad load = SignatureFolder::load(m_folder);
    m_stamp = std::move(stamp);
    m_index = load.index;
    return load;
}

} // namespace brindle
