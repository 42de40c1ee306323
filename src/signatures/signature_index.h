#pragma once

#include "signatures/content_signature.h"
#include "signatures/digest_table.h"
#include "signatures/file_digests.h"
#include "signatures/name_store.h"

#include <QString>

#include <optional>
#include <vector>

namespace brindle {

// A signature's place in an index, small enough for a walk to carry with
// each file it read: 0 for none.
using SignatureId = std::uint32_t;

// Every signature of the hash lists, ready for the scan's two questions: is
// any signature for a file of this size (so that it is worth reading), and
// which signature, if any, do its hashes match. Built by a
// SignatureIndexBuilder and never changed afterwards, so any number of
// threads may ask at once.
class SignatureIndex {
public:
    // Signatures listed without a size (every sha256sum line) are looked for
    // in files up to this size: a larger file would cost its whole read for
    // lists that rarely hold anything that large.
    static constexpr quint64 kAnySizeLimit = quint64(64) << 20;

    // The list a run of names came from.
    struct ListRecord {
        QString fileName;
        std::uint32_t firstName = 0;
    };

    SignatureIndex() = default;
    SignatureIndex(DigestTable<32> sha256, DigestTable<16> md5, DigestTable<20> sha1,
                   NameStore names, std::vector<ListRecord> lists);

    bool isEmpty() const { return signatureCount() == 0; }
    std::size_t signatureCount() const { return m_sha256.count() + m_md5.count() + m_sha1.count(); }
    // Tells indexes apart without comparing them: each index built has a
    // number of its own.
    quint64 serial() const { return m_serial; }

    // The hashes a file of `size` bytes must be read for; none at all for
    // most sizes, and never for an empty file.
    HashNeeds needsFor(quint64 size) const;
    // The signature the hashes of a file of `size` bytes match.
    std::optional<ContentSignature> match(quint64 size, const FileDigests &digests) const;
    // The same, as its place in this index (0: no match), and the signature
    // at such a place, for the file of `size` bytes that matched it.
    SignatureId matchId(quint64 size, const FileDigests &digests) const;
    ContentSignature signature(SignatureId id, quint64 size) const;

    std::size_t memoryBytes() const;

private:
    // An MD5 signature's place has this bit, a SHA-1 one the next; a
    // SHA-256 one's neither.
    static constexpr SignatureId kMd5Place = SignatureId(1) << 31;
    static constexpr SignatureId kSha1Place = SignatureId(1) << 30;

    template <std::size_t N>
    ContentSignature signatureOf(const typename DigestTable<N>::Entry &entry, HashKind kind,
                                 quint64 size) const;
    QString listOf(std::uint32_t name) const;

    DigestTable<32> m_sha256;
    DigestTable<16> m_md5;
    DigestTable<20> m_sha1;
    NameStore m_names;
    std::vector<ListRecord> m_lists; // in the order of their names
    quint64 m_serial = 0;
};

} // namespace brindle
