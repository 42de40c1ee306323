#pragma once

#include "scan/detector.h"

#include <condition_variable>
#include <mutex>

namespace brindle::test {

// A detector whose every verdict waits until it is released (or the guard
// ends): what a read of a stuck disk or a runaway rule looks like to the
// guard. `entered` is told when a verdict starts waiting.
class HangingDetector final : public Detector {
public:
    std::function<void()> entered;

    void release()
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_wake.notify_all();
    }

    quint64 serial() const override { return 1; }
    bool readsFiles() const override { return true; }
    bool wantsSize(quint64) const override { return true; }
    std::optional<quint32> inspectOpenFile(int, const SeenFile &,
                                           const FileRead &read) const override
    {
        if (entered)
            entered();
        std::unique_lock lock(m_mutex);
        while (!m_released && !read.stop.load())
            m_wake.wait_for(lock, std::chrono::milliseconds(20));
        return 0;
    }
    Detection detectionOf(const FoundName &found, quint32, quint64) const override
    {
        return Detection{found, {}, NameMatch{}, {}};
    }
    ProblemDetail words(const Detection &) const override { return {}; }
    InstanceRule instanceRule(const Detection &detection) const override
    {
        return NameInstances{detection.found.rawName};
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_wake;
    bool m_released = false;
};

} // namespace brindle::test
