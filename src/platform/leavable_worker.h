#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace brindle {

// Runs one piece of work at a time on a thread of its own and calls back on
// the thread that owns the worker when it is done. Work that does not end
// when asked to (a read on a hung file system does not return, however long
// one waits) can be left behind: the owner neither waits for it nor hears
// from it again, and may start new work at once; its thread ends whenever its
// work does. Work must therefore hold what it uses itself (copies, shared
// pointers, services that live as long as the process), never its owner's
// members: the owner may be gone when the work ends.
class LeavableWorker final : public QObject {
public:
    struct Run;

    // Given to the work: hands a call to the owner's thread, where it runs
    // unless the work was left behind meanwhile. Callable from any thread.
    class Handoff {
    public:
        explicit Handoff(std::shared_ptr<Run> run) : m_run(std::move(run)) {}
        void post(std::function<void()> call) const;

    private:
        std::shared_ptr<Run> m_run;
    };

    explicit LeavableWorker(QObject *parent = nullptr);
    // Leaves running work behind; never waits for it.
    ~LeavableWorker() override;
    LeavableWorker(const LeavableWorker &) = delete;
    LeavableWorker &operator=(const LeavableWorker &) = delete;

    // Starts `work` on a new thread; `done` is called on the owner's thread
    // once it returned. False, and nothing happens, while work runs.
    bool start(std::function<void(const Handoff &)> work, std::function<void()> done);
    bool isRunning() const { return m_run != nullptr; }
    // Waits at most `limit` for the running work to return; true when it
    // did (its `done` still comes through the event loop).
    bool waitFor(std::chrono::milliseconds limit);
    // Forgets the running work: nothing it hands over arrives, and `done`
    // is never called.
    void leave();

    // The threads of this process whose work was left behind and has not
    // returned yet.
    static int leftBehindCount();

private:
    void runEnded(const std::shared_ptr<Run> &run);

    std::shared_ptr<Run> m_run;
    std::function<void()> m_done;
};

} // namespace brindle
