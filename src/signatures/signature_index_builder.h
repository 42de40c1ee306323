#pragma once

#include "signatures/hash_list_line.h"
#include "signatures/signature_index.h"

#include <memory>

namespace brindle {

// Gathers the signatures of the lists, one list after the other, within a
// memory budget, and seals them into a SignatureIndex. A list that would take
// the index past its budget is dropped whole, so that a scan never runs on
// half a list.
class SignatureIndexBuilder {
public:
    // What the index may take: room for the largest list the folder takes in
    // (512 MB of the shortest lines), with its names.
    static constexpr std::size_t kDefaultMemoryBudget = std::size_t(512) << 20;

    explicit SignatureIndexBuilder(std::size_t memoryBudget = kDefaultMemoryBudget);

    void beginList(const QString &fileName);
    // False, and nothing added, when the signature would go past the budget.
    bool add(const HashListLine &line);
    // Drops every signature of the list begun last.
    void abandonList();

    std::size_t memoryBudget() const { return m_budget; }
    std::shared_ptr<const SignatureIndex> finish();

private:
    std::size_t plannedBytes() const;

    std::size_t m_budget;
    DigestTable<32> m_sha256;
    DigestTable<16> m_md5;
    DigestTable<20> m_sha1;
    NameStore m_names;
    std::vector<SignatureIndex::ListRecord> m_lists;
    std::size_t m_listSha256Start = 0;
    std::size_t m_listMd5Start = 0;
    std::size_t m_listSha1Start = 0;
};

} // namespace brindle
