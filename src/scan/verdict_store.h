#pragma once

#include "scan/verdict_cache.h"

#include <QString>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace brindle {

// The verdicts of the walks of one runner: loaded from their file at the
// first walk and again whenever the lists or rules changed (a file made
// under other ones is dropped), saved after each scan. The Active Agent's
// passes save at most every kAgentSaveInterval, so that a file that changes
// at every pass does not have the whole file written every second.
class VerdictStore {
public:
    static constexpr std::chrono::minutes kAgentSaveInterval{5};

    VerdictStore(QString filePath, std::chrono::nanoseconds settleTime)
        : m_filePath(std::move(filePath)), m_settleTime(settleTime)
    {
    }
    // The latest times a file may have for its verdict to be kept: later
    // ones are too fresh to trust.
    qint64 settledBeforeNs() const
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::system_clock::now().time_since_epoch() - m_settleTime)
            .count();
    }

    std::shared_ptr<VerdictCache> forKey(const QByteArray &key)
    {
        const std::lock_guard lock(m_lock);
        if (!m_cache || m_cache->key() != key) {
            m_cache = std::make_shared<VerdictCache>(m_filePath, key);
            m_cache->load();
        }
        return m_cache;
    }
    void saveAfterWalk(VerdictCache &cache, bool agentPass)
    {
        const std::lock_guard lock(m_lock);
        const auto now = std::chrono::steady_clock::now();
        if (agentPass && m_lastSave && now - *m_lastSave < kAgentSaveInterval)
            return;
        cache.save();
        m_lastSave = now;
    }

private:
    const QString m_filePath;
    const std::chrono::nanoseconds m_settleTime;
    std::mutex m_lock;
    std::shared_ptr<VerdictCache> m_cache;
    std::optional<std::chrono::steady_clock::time_point> m_lastSave;
};

} // namespace brindle
