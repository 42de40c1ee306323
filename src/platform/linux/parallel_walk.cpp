#include "platform/linux/parallel_walk.h"

#include "platform/linux/read_pool.h"
#include "platform/linux/subtree_walk.h"
#include "platform/linux/walk_recording.h"

#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <unordered_map>

namespace brindle {

namespace {

// A stream is a series of chunks of records, each a tag byte and its data:
enum Tag : char {
    kStopCheck = 'C',      // the walk asked whether to stop
    kFolder = 'F',         // a folder's listing begins: u32 length, the path, then u8 1 and
                           // its FolderFacts when the walk records them, else u8 0
    kEntry = 'E',          // an entry: kind byte (kHasLook added when a FileLook ends the
                           // record), u16 length, the name, then the look
    kSubtree = 'S',        // a subtree walked by another task comes here: its Task*
    kUnreadable = 'U',     // a folder that could not be read: u32 length, the path, i32 errno
    kSkippedSubtree = 's', // a subtree handed out ahead that the walk skipped: its Task*
};

constexpr quint8 kHasLook = 0x80;

constexpr qsizetype kChunkSize = 32 * 1024;
constexpr std::size_t kQueuedChunksPerTask = 16;
// The consumer reads the streams in the one-thread order, so subtrees walked
// ahead of it wait whole in memory. A worker that has finished its subtree
// must still find a new one while the consumer is behind, or it idles (with
// four per worker, half the workers idled on a tree of many small folders);
// what bounds the memory is the bytes queued: no subtree is handed out while
// they pass this, and each running task adds at most its own queue.
constexpr int kLiveTasksPerWorker = 64;
constexpr qsizetype kQueuedBytesForSpawning = 16 * 1024 * 1024;

// One subtree walked by one worker into its stream.
struct Task {
    int fd = -1; // -1: the start folder, opened by path
    QByteArray path;
    std::shared_ptr<const AncestorLink> ancestors;
    std::deque<QByteArray> chunks;
    bool finished = false;
};

template <typename T> void appendRaw(QByteArray &chunk, T value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    chunk.append(reinterpret_cast<const char *>(&value), qsizetype(sizeof value));
}

template <typename T> T readRaw(const QByteArray &chunk, qsizetype &offset)
{
    T value;
    std::memcpy(&value, chunk.constData() + offset, sizeof value);
    offset += qsizetype(sizeof value);
    return value;
}

class Coordinator {
public:
    Coordinator(WalkVisitor &visitor, const WalkOptions &options, int openFolderLimit,
                int workerCount)
        : m_visitor(visitor), m_options(options), m_openFolderLimit(openFolderLimit),
          m_liveTaskLimit(workerCount * kLiveTasksPerWorker), m_readPool(workerCount)
    {
        for (int i = 0; i < workerCount; ++i)
            m_threads.emplace_back([this] { workerLoop(); });
    }

    ~Coordinator()
    {
        m_cancelled = true;
        {
            const std::lock_guard lock(m_mutex);
            m_shuttingDown = true;
        }
        m_taskWaiting.notify_all();
        m_spaceFree.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
    }

    bool run(const QByteArray &startFolder)
    {
        Task *root = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            root = newTask(-1, startFolder, {});
            --m_freeWorkers;
        }
        m_taskWaiting.notify_one();
        std::optional<WalkRecording> recording;
        if (m_options.memory)
            recording.emplace(*m_options.memory, m_visitor,
                              m_options.inspector ? m_options.inspector->key() : 0);
        const bool complete = consume(root, recording ? &*recording : nullptr);
        if (recording)
            recording->finish(complete);
        return complete;
    }

    // Called by a worker's walk: hands the subtree to an idle worker, or
    // gives null when none is free or enough subtrees are out already.
    Task *trySpawn(int fd, const QByteArray &path, std::shared_ptr<const AncestorLink> ancestors)
    {
        Task *task = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            if (m_freeWorkers <= 0 || m_liveTasks >= m_liveTaskLimit ||
                m_queuedBytes >= kQueuedBytesForSpawning || m_shuttingDown)
                return nullptr;
            --m_freeWorkers;
            task = newTask(fd, path, std::move(ancestors));
        }
        m_taskWaiting.notify_one();
        return task;
    }

    bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    bool hasIdleWorker()
    {
        const std::lock_guard lock(m_mutex);
        return m_freeWorkers > 0 && m_liveTasks < m_liveTaskLimit &&
               m_queuedBytes < kQueuedBytesForSpawning;
    }

    // Queues a full chunk; waits while the consumer is far enough behind.
    void push(Task &task, QByteArray &chunk, bool last)
    {
        {
            std::unique_lock lock(m_mutex);
            m_spaceFree.wait(lock, [&] {
                return task.chunks.size() < kQueuedChunksPerTask || m_cancelled.load();
            });
            if (!chunk.isEmpty() && !m_cancelled.load()) {
                m_queuedBytes += chunk.size();
                task.chunks.push_back(std::move(chunk));
            }
            task.finished = last;
        }
        chunk = QByteArray();
        m_chunkReady.notify_one();
    }

private:
    Task *newTask(int fd, const QByteArray &path, std::shared_ptr<const AncestorLink> ancestors)
    {
        auto task = std::make_unique<Task>();
        task->fd = fd;
        task->path = path;
        task->ancestors = std::move(ancestors);
        Task *raw = task.get();
        m_tasks.emplace(raw, std::move(task));
        m_waiting.push_back(raw);
        ++m_liveTasks;
        return raw;
    }

    void workerLoop();
    void runTask(Task &task, FolderReader &reader);
    bool consume(Task *root, WalkRecording *recording);
    bool popChunk(Task &task, QByteArray &chunk);
    void release(Task *task);

    WalkVisitor &m_visitor;
    const WalkOptions &m_options;
    const int m_openFolderLimit;
    const int m_liveTaskLimit;
    // Reads the large files of the listed folders; its threads end after the
    // listing threads, which wait for their reads.
    ReadPool m_readPool;
    std::atomic<bool> m_cancelled{false};

    std::mutex m_mutex;
    std::condition_variable m_taskWaiting;
    std::condition_variable m_chunkReady;
    std::condition_variable m_spaceFree;
    std::deque<Task *> m_waiting;
    std::unordered_map<Task *, std::unique_ptr<Task>> m_tasks;
    int m_freeWorkers = 0;       // idle workers not yet promised a task
    int m_liveTasks = 0;         // handed out and not yet read to the end
    qsizetype m_queuedBytes = 0; // in the streams' chunks, not yet read
    bool m_shuttingDown = false;
    std::vector<std::thread> m_threads;
};

// Writes a task's walk into its stream.
class StreamSink final : public WalkSink {
public:
    StreamSink(Coordinator &coordinator, Task &task) : m_coordinator(coordinator), m_task(task) {}

    bool stopRequested() override
    {
        m_chunk.append(kStopCheck);
        return m_coordinator.cancelled();
    }
    void folderStarted(QByteArrayView folderPath, const FolderFacts *facts) override
    {
        m_chunk.append(kFolder);
        appendRaw(m_chunk, quint32(folderPath.size()));
        m_chunk.append(folderPath);
        appendRaw(m_chunk, quint8(facts ? 1 : 0));
        if (facts)
            appendRaw(m_chunk, *facts);
    }
    void visit(const WalkEntry &entry) override
    {
        m_chunk.append(kEntry);
        appendRaw(m_chunk, quint8(quint8(entry.kind) | (entry.look ? kHasLook : 0)));
        appendRaw(m_chunk, quint16(entry.name.size()));
        m_chunk.append(entry.name);
        if (entry.look)
            appendRaw(m_chunk, *entry.look);
        if (m_chunk.size() >= kChunkSize)
            m_coordinator.push(m_task, m_chunk, false);
    }
    void folderUnreadable(QByteArrayView folderPath, int error) override
    {
        m_chunk.append(kUnreadable);
        appendRaw(m_chunk, quint32(folderPath.size()));
        m_chunk.append(folderPath);
        appendRaw(m_chunk, qint32(error));
    }
    bool takeOver(int folderFd, const QByteArray &folderPath,
                  std::shared_ptr<const AncestorLink> ancestors) override
    {
        Task *subtree = m_coordinator.trySpawn(folderFd, folderPath, std::move(ancestors));
        if (!subtree)
            return false;
        m_chunk.append(kSubtree);
        appendRaw(m_chunk, subtree);
        return true;
    }
    bool wantsWorkAhead() override { return m_coordinator.hasIdleWorker(); }
    HandOff handOverAhead(int folderFd, const QByteArray &folderPath,
                          std::shared_ptr<const AncestorLink> ancestors) override
    {
        return m_coordinator.trySpawn(folderFd, folderPath, std::move(ancestors));
    }
    void placeHandOff(HandOff handOff, bool skipped) override
    {
        m_chunk.append(skipped ? kSkippedSubtree : kSubtree);
        appendRaw(m_chunk, static_cast<Task *>(const_cast<void *>(handOff)));
    }
    void finish() { m_coordinator.push(m_task, m_chunk, true); }

private:
    Coordinator &m_coordinator;
    Task &m_task;
    QByteArray m_chunk;
};

void Coordinator::workerLoop()
{
    FolderReader reader;
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_freeWorkers;
        m_taskWaiting.wait(lock, [&] { return !m_waiting.empty() || m_shuttingDown; });
        if (m_waiting.empty())
            return; // shutting down with nothing left to close
        Task *task = m_waiting.front();
        m_waiting.pop_front();
        lock.unlock();
        runTask(*task, reader);
        lock.lock();
    }
}

void Coordinator::runTask(Task &task, FolderReader &reader)
{
    StreamSink sink(*this, task);
    {
        SubtreeWalk walk(sink, m_options, m_openFolderLimit, reader);
        walk.setReadPool(&m_readPool);
        if (task.fd < 0)
            walk.run(task.path);
        else
            walk.runFrom(task.fd, task.path, std::move(task.ancestors));
    }
    sink.finish();
}

bool Coordinator::popChunk(Task &task, QByteArray &chunk)
{
    {
        std::unique_lock lock(m_mutex);
        m_chunkReady.wait(lock, [&] { return !task.chunks.empty() || task.finished; });
        if (task.chunks.empty())
            return false;
        chunk = std::move(task.chunks.front());
        task.chunks.pop_front();
        m_queuedBytes -= chunk.size();
    }
    m_spaceFree.notify_all();
    return true;
}

void Coordinator::release(Task *task)
{
    const std::lock_guard lock(m_mutex);
    m_tasks.erase(task);
    --m_liveTasks;
}

// Reads the streams in the order of the one-thread walk and hands every
// entry to the visitor, through the recording when there is one. False when
// the visitor asked to stop.
bool Coordinator::consume(Task *root, WalkRecording *recording)
{
    struct Reader {
        Task *task;
        QByteArray chunk;
        qsizetype offset = 0;
        bool skipped = false; // read to free it, nothing of it visited
    };
    std::vector<Reader> readers{Reader{root, {}, 0, false}};
    QByteArray folderPath;
    WalkEntry entry;
    FileLook look;
    while (!readers.empty()) {
        Reader &reader = readers.back();
        if (reader.offset >= reader.chunk.size()) {
            reader.offset = 0;
            if (!popChunk(*reader.task, reader.chunk)) {
                release(reader.task);
                readers.pop_back();
            }
            continue;
        }
        const QByteArray &chunk = reader.chunk;
        qsizetype &offset = reader.offset;
        const bool visiting = !reader.skipped;
        const char tag = chunk.at(offset++);
        switch (tag) {
        case kStopCheck:
            if (visiting && m_visitor.stopRequested())
                return false;
            break;
        case kFolder: {
            const auto length = qsizetype(readRaw<quint32>(chunk, offset));
            const QByteArrayView path(chunk.constData() + offset, length);
            offset += length;
            std::optional<FolderFacts> facts;
            if (readRaw<quint8>(chunk, offset) != 0)
                facts = readRaw<FolderFacts>(chunk, offset);
            if (!visiting)
                break;
            folderPath = path.toByteArray();
            entry.folderPath = folderPath;
            if (recording)
                recording->folderStarted(folderPath, facts ? &*facts : nullptr);
            break;
        }
        case kEntry: {
            const auto kind = readRaw<quint8>(chunk, offset);
            entry.kind = WalkEntry::Kind(kind & ~kHasLook);
            const auto length = qsizetype(readRaw<quint16>(chunk, offset));
            entry.name = QByteArrayView(chunk.constData() + offset, length);
            offset += length;
            entry.look = nullptr;
            if (kind & kHasLook) {
                look = readRaw<FileLook>(chunk, offset);
                entry.look = &look;
            }
            if (!visiting)
                break;
            if (recording)
                recording->visit(entry);
            else
                m_visitor.visit(entry);
            break;
        }
        case kUnreadable: {
            const auto length = qsizetype(readRaw<quint32>(chunk, offset));
            const QByteArrayView path(chunk.constData() + offset, length);
            offset += length;
            const auto error = readRaw<qint32>(chunk, offset);
            if (visiting)
                m_visitor.folderUnreadable(path, error);
            break;
        }
        case kSubtree:
        case kSkippedSubtree:
            // A subtree skipped is still read to its end, to free its task.
            readers.push_back(
                Reader{readRaw<Task *>(chunk, offset), {}, 0, !visiting || tag == kSkippedSubtree});
            break;
        default:
            Q_UNREACHABLE();
        }
    }
    return true;
}

} // namespace

bool walkInParallel(const QByteArray &startFolder, WalkVisitor &visitor, const WalkOptions &options,
                    int openFolderLimit, int workerCount)
{
    return Coordinator(visitor, options, openFolderLimit, workerCount).run(startFolder);
}

} // namespace brindle
