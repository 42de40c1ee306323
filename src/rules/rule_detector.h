#pragma once

#include "rules/rule_folder.h"
#include "rules/rule_set.h"
#include "scan/detector.h"

#include <atomic>
#include <memory>
#include <optional>

namespace brindle {

// Detection by YARA rules: every regular file up to kFileBytesLimit is read
// on the walk's listing threads and matched with the rules of the signatures
// folder; a file some rule matches is detected, whatever its name, under the
// rule's name. Bytes that are no file of their own (an archive's member) are
// matched too. The removal looks for files the same rule matches.
class RuleDetector final : public Detector {
public:
    // Larger files are not read for the rules; each is counted as passed
    // over in the scan's tally. A listing thread holds one such file in
    // memory at a time.
    static constexpr quint64 kFileBytesLimit = quint64(64) << 20;

    // The rules of a signatures folder, loaded at the first walk and again
    // whenever a rules file changed (empty: no rules).
    explicit RuleDetector(QString signatureFolder);
    // Rules compiled elsewhere, as they stand.
    explicit RuleDetector(std::shared_ptr<const RuleSet> rules);

    std::optional<QStringList> refresh() override;
    quint64 serial() const override { return rules()->serial(); }
    bool readsFiles() const override { return m_hasRules.load(std::memory_order_relaxed); }
    bool wantsSize(quint64 size) const override { return readsFiles() && size <= kFileBytesLimit; }
    std::optional<quint32> inspect(int folderFd, const char *name, const SeenFile &seen,
                                   const FileRead &read) const override;
    std::optional<quint32> inspectOpenFile(int fd, const SeenFile &seen,
                                           const FileRead &read) const override;
    std::optional<SharedReadNeeds> sharedReadNeeds(quint64 size) const override
    {
        Q_UNUSED(size);
        return SharedReadNeeds{{}, true};
    }
    std::optional<quint32> judgeSharedRead(const ContentHasher::Result &read, QByteArrayView bytes,
                                           const char *name, const FileRead &file) const override;
    bool judgesContent() const override { return readsFiles(); }
    std::optional<quint32> inspectContent(QByteArrayView content,
                                          const FileRead &read) const override;
    Detection detectionOf(const FoundName &found, quint32 finding, quint64 size) const override;
    ProblemDetail words(const Detection &detection) const override;
    InstanceRule instanceRule(const Detection &detection) const override;

private:
    // The rules as last loaded. A walk left behind may still match with the
    // set it took while the next walk's refresh puts another in its place.
    std::shared_ptr<const RuleSet> rules() const { return m_rules.load(); }
    void take(std::shared_ptr<const RuleSet> rules);

    std::optional<RuleFolder> m_folder;
    std::atomic<std::shared_ptr<const RuleSet>> m_rules;
    std::atomic<bool> m_hasRules{false};
};

} // namespace brindle
