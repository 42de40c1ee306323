/*
 * Collects digests, names and list records until finish() moves them into an index. Each list
 * starts with beginList(), which notes where the tables and names stand; add() then appends, and
 * abandonList() cuts back to those notes when the list fails.
 */
#include "signatures/signature_index_builder.h"

namespace brindle {

SignatureIndexBuilder::SignatureIndexBuilder(std::size_t memoryBudget) : m_budget(memoryBudget)
{
}

void SignatureIndexBuilder::beginList(const QString &fileName)
{
    m_names.forgetLast();
    m_lists.push_back(SignatureIndex::ListRecord{fileName, m_names.mark()});
    m_listSha256Start = m_sha256.count();
    m_listMd5Start = m_md5.count();
    m_listSha1Start = m_sha1.count();
}

bool SignatureIndexBuilder::add(const HashListLine &line)
{
    const std::size_t entryBytes =
        line.hashKind == HashKind::Sha256 ? DigestTable<32>::kBytesPerSignature
        : line.hashKind == HashKind::Md5  ? DigestTable<16>::kBytesPerSignature
                                          : DigestTable<20>::kBytesPerSignature;
    // Checked before anything is stored, so a refusal leaves no stray name. With a budget of 1000,
    // 900 planned and a 40-byte entry, a 59-byte name just fits and a 60-byte one does not.
    if (plannedBytes() + entryBytes + line.nameLength + 1 > m_budget)
        return false;
    const std::uint32_t name = m_names.add(line.nameBytes());
    const quint64 size = line.size.value_or(DigestTable<32>::kAnySize);
    switch (line.hashKind) {
    case HashKind::Sha256:
        m_sha256.add(line.digest.data(), size, name);
        break;
    case HashKind::Md5:
        m_md5.add(line.digest.data(), size, name);
        break;
    case HashKind::Sha1:
        m_sha1.add(line.digest.data(), size, name);
        break;
    }
    return true;
}

// Call it at most once for each beginList(): the start counts belong to the list begun last, while
// back() moves to the list before it after the pop.
void SignatureIndexBuilder::abandonList()
{
    if (m_lists.empty())
        return;
    m_names.truncate(m_lists.back().firstName);
    m_lists.pop_back();
    m_sha256.truncate(m_listSha256Start);
    m_md5.truncate(m_listMd5Start);
    m_sha1.truncate(m_listSha1Start);
}

// The tables and names are moved out, so this must be the builder's last call.
std::shared_ptr<const SignatureIndex> SignatureIndexBuilder::finish()
{
    m_sha256.seal();
    m_md5.seal();
    m_sha1.seal();
    return std::make_shared<const SignatureIndex>(std::move(m_sha256), std::move(m_md5),
                                                  std::move(m_sha1), std::move(m_names),
                                                  std::move(m_lists));
}

std::size_t SignatureIndexBuilder::plannedBytes() const
{
    // What the sealed index will take: every signature at its full cost, and
    // the names as stored.
    return m_sha256.count() * DigestTable<32>::kBytesPerSignature +
           m_md5.count() * DigestTable<16>::kBytesPerSignature +
           m_sha1.count() * DigestTable<20>::kBytesPerSignature + m_names.memoryBytes();
}

} // namespace brindle
