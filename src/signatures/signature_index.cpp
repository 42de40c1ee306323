/*
 * Answers which hashes a file of a given size needs and which listed signature those hashes match.
 * A caller asks needsFor() first, hashes the file, then gives the digests to match(), or to
 * matchId() and later signature(). An id holds a table position plus one, with the top two bits
 * naming the table. Names lead back to their list through the sorted list records.
 */
#include "signatures/signature_index.h"

#include <algorithm>
#include <atomic>

namespace brindle {

namespace {

// Atomic, so indexes built on several threads still get different numbers; the first built gets 1,
// and a default-constructed index keeps 0.
std::atomic<quint64> lastSerial{0};

template <std::size_t N> bool wants(const DigestTable<N> &table, quint64 size)
{
    return table.hasSize(size) || (table.hasAnySize() && size <= SignatureIndex::kAnySizeLimit);
}

} // namespace

SignatureIndex::SignatureIndex(DigestTable<32> sha256, DigestTable<16> md5, DigestTable<20> sha1,
                               NameStore names, std::vector<ListRecord> lists)
    : m_sha256(std::move(sha256)), m_md5(std::move(md5)), m_sha1(std::move(sha1)),
      m_names(std::move(names)), m_lists(std::move(lists)), m_serial(++lastSerial)
{
}

HashNeeds SignatureIndex::needsFor(quint64 size) const
{
    // kAnySize marks entries listed without a size, so it must not pass for a real length.
    if (size == 0 || size == DigestTable<32>::kAnySize)
        return {};
    return HashNeeds{wants(m_sha256, size), wants(m_md5, size), wants(m_sha1, size)};
}

std::optional<ContentSignature> SignatureIndex::match(quint64 size,
                                                      const FileDigests &digests) const
{
    const SignatureId id = matchId(size, digests);
    if (id == 0)
        return std::nullopt;
    return signature(id, size);
}

// The order decides which signature is reported: SHA-256, then MD5, then SHA-1. The +1 keeps 0
// free for no match: the first MD5 entry becomes 0x80000001.
SignatureId SignatureIndex::matchId(quint64 size, const FileDigests &digests) const
{
    if (digests.hasSha256) {
        if (const auto *entry = m_sha256.find(size, digests.sha256.data()))
            return SignatureId(m_sha256.indexOf(entry) + 1);
    }
    if (digests.hasMd5) {
        if (const auto *entry = m_md5.find(size, digests.md5.data()))
            return SignatureId(m_md5.indexOf(entry) + 1) | kMd5Place;
    }
    if (digests.hasSha1) {
        if (const auto *entry = m_sha1.find(size, digests.sha1.data()))
            return SignatureId(m_sha1.indexOf(entry) + 1) | kSha1Place;
    }
    return 0;
}

ContentSignature SignatureIndex::signature(SignatureId id, quint64 size) const
{
    Q_ASSERT(id != 0);
    if (id & kMd5Place)
        return signatureOf<16>(m_md5.at((id & ~kMd5Place) - 1), HashKind::Md5, size);
    if (id & kSha1Place)
        return signatureOf<20>(m_sha1.at((id & ~kSha1Place) - 1), HashKind::Sha1, size);
    return signatureOf<32>(m_sha256.at(id - 1), HashKind::Sha256, size);
}

std::size_t SignatureIndex::memoryBytes() const
{
    return m_sha256.memoryBytes() + m_md5.memoryBytes() + m_sha1.memoryBytes() +
           m_names.memoryBytes();
}

template <std::size_t N>
ContentSignature SignatureIndex::signatureOf(const typename DigestTable<N>::Entry &entry,
                                             HashKind kind, quint64 size) const
{
    ContentSignature signature;
    signature.name = QString::fromUtf8(m_names.at(entry.name));
    signature.listFile = listOf(entry.name);
    signature.kind = kind;
    signature.digest = QByteArray(reinterpret_cast<const char *>(entry.digest.data()), N);
    // The matched file's size, since the entry may have been listed without one.
    signature.size = size;
    return signature;
}

QString SignatureIndex::listOf(std::uint32_t name) const
{
    // With lists starting at names 0, 5 and 9, name 7 stops at 9 and the step back gives the list
    // at 5.
    const auto after = std::upper_bound(
        m_lists.begin(), m_lists.end(), name,
        [](std::uint32_t value, const ListRecord &list) { return value < list.firstName; });
    return after == m_lists.begin() ? QString() : std::prev(after)->fileName;
}

} // namespace brindle
