#pragma once

#include "scan/detector.h"
#include "signatures/content_check.h"
#include "signatures/signature_read_cache.h"

#include <functional>

#include <memory>
#include <optional>

namespace brindle {

// Detection by content: a regular file of a size some signature of the hash
// lists is for is hashed on the walk's listing threads, and a file whose
// hashes a signature holds is detected, whatever its name. The removal looks
// for files of its size and hash on every drive.
class HashListDetector final : public Detector {
public:
    // The lists of a signatures folder, loaded at the first walk and again
    // whenever they changed (empty: no lists).
    explicit HashListDetector(QString signatureFolder);
    // The lists of an index loaded elsewhere, as they stand.
    explicit HashListDetector(std::shared_ptr<const SignatureIndex> index);

    std::optional<QStringList> refresh() override;
    quint64 serial() const override { return m_index->serial(); }
    bool readsFiles() const override { return !m_index->isEmpty(); }
    bool wantsSize(quint64 size) const override { return m_index->needsFor(size).any(); }
    std::optional<quint32> inspect(int folderFd, const char *name, const SeenFile &seen,
                                   const FileRead &read) const override;
    std::optional<SharedReadNeeds> sharedReadNeeds(quint64 size) const override
    {
        return SharedReadNeeds{m_index->needsFor(size), false};
    }
    std::optional<quint32> judgeSharedRead(const ContentHasher::Result &read, QByteArrayView bytes,
                                           const char *name, const FileRead &file) const override;
    bool judgesContent() const override { return !m_index->isEmpty(); }
    std::optional<quint32> inspectContent(QByteArrayView content,
                                          const FileRead &read) const override;
    std::optional<quint32> inspectOpenFile(int fd, const SeenFile &seen,
                                           const FileRead &read) const override;
    Detection detectionOf(const FoundName &found, quint32 finding, quint64 size) const override;
    ProblemDetail words(const Detection &detection) const override;
    InstanceRule instanceRule(const Detection &detection) const override;

    // The files of the signature's size whose hash is the signature's.
    static ContentInstances instancesOf(const ContentSignature &signature);

private:
    std::optional<SignatureReadCache> m_cache;
    std::shared_ptr<const SignatureIndex> m_index;
};

} // namespace brindle
