#include "results/instance_finder.h"

#include "platform/path_text.h"
#include "scan/detector.h"
#include "signatures/content_hasher.h"

#include <QFile>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brindle {

namespace {

// Names compare without regard to letter case. A UTF-8 name is case-folded;
// any other name (bytes that are no UTF-8) has only its ASCII letters
// lowered, so it can never equal a UTF-8 one.
std::string comparableName(QByteArrayView raw)
{
    std::string key(raw.data(), std::size_t(raw.size()));
    bool ascii = true;
    for (char &c : key) {
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
        else if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    if (ascii || !raw.isValidUtf8())
        return key;
    return QString::fromUtf8(raw).toCaseFolded().toStdString();
}

// An entry of a path of any length, reached without following a symbolic
// link in the folders of a path too long for the system's path limit (a tree
// thousands of folders deep), as the remover reaches it: the folder to look
// in (AT_FDCWD for a short path) and the name to look for there.
class EntryPlace {
public:
    explicit EntryPlace(const QByteArray &path)
    {
        if (path.size() < PATH_MAX) {
            m_name = path;
            return;
        }
        const qsizetype lastSlash = path.lastIndexOf('/');
        m_folder = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (const QByteArray &part : path.left(lastSlash).split('/')) {
            if (m_folder < 0)
                return;
            if (part.isEmpty())
                continue;
            const int next =
                openat(m_folder, part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            close(m_folder);
            m_folder = next;
        }
        m_name = path.mid(lastSlash + 1);
    }
    ~EntryPlace()
    {
        if (m_folder >= 0)
            close(m_folder);
    }
    EntryPlace(const EntryPlace &) = delete;
    EntryPlace &operator=(const EntryPlace &) = delete;

    bool reachable() const { return m_folder != -1; }
    const char *name() const { return m_name.constData(); }

    bool statWithoutFollowing(struct stat *status) const
    {
        return reachable() && fstatat(m_folder, name(), status, AT_SYMLINK_NOFOLLOW) == 0;
    }

private:
    int m_folder = AT_FDCWD;
    QByteArray m_name;
};

// A pipe, a socket or a device node is no program, whatever its name, and
// deleting one would break whoever uses it: only files, links and folders
// (shown, never deleted) are instances.
bool canBeAnInstance(mode_t mode)
{
    return S_ISREG(mode) || S_ISLNK(mode) || S_ISDIR(mode);
}

// The detections of a search that are found by their content, by size. The
// walk looks at each regular file's size on the threads that list the
// folders, in the open folder, and checks there a file of a wanted size as
// each detection's rule says; its finding names the set of detections it
// matched (one file may match several: an .hsb and an .hdb signature of one
// content).
class ContentTargets final : public FileInspector {
public:
    ContentTargets(const std::vector<InstanceRule> &rules, const ProtectedPaths &protectedPaths,
                   const std::atomic<bool> &cancel)
        : m_rules(rules), m_protected(protectedPaths), m_cancel(cancel)
    {
        for (std::size_t i = 0; i < rules.size(); ++i) {
            const auto *content = std::get_if<ContentInstances>(&rules[i]);
            if (content && content->orSmaller)
                m_upToSize.emplace_back(content->size, i);
            else if (content)
                m_bySize[content->size].push_back(i);
        }
    }

    bool isEmpty() const { return m_bySize.empty() && m_upToSize.empty(); }
    // The search keeps no memory: no look is ever given back.
    quint64 key() const override { return 1; }
    bool wantsSize(quint64 size) const override
    {
        return m_bySize.contains(size) ||
               std::any_of(m_upToSize.begin(), m_upToSize.end(),
                           [size](const auto &upTo) { return size <= upTo.first; });
    }

    std::optional<quint32> inspect(int folderFd, QByteArrayView folderPath, const char *name,
                                   quint64 device, const FileStatus &status) const override
    {
        // A protected file is never listed, so it is not read either.
        if (m_protected.isProtected(QByteArray(folderPath.toByteArray() + name)))
            return 0;
        const SeenFile seen{device, status.inode, status.size};
        std::vector<std::size_t> matched;
        for (std::size_t problem : problemsOfSize(status.size)) {
            const auto &rule = std::get<ContentInstances>(m_rules[problem]);
            const std::optional<bool> matches = rule.matches(folderFd, name, seen, m_cancel);
            if (!matches)
                return std::nullopt;
            if (*matches)
                matched.push_back(problem);
        }
        return matched.empty() ? 0 : findingOf(matched);
    }

    // The detections a finding stands for.
    std::vector<std::size_t> matchesOf(quint32 finding) const
    {
        const std::lock_guard lock(m_mutex);
        return m_matchSets.at(finding - 1);
    }

private:
    // The detections whose instances may be of this size, in their order.
    std::vector<std::size_t> problemsOfSize(quint64 size) const
    {
        std::vector<std::size_t> problems;
        if (const auto exact = m_bySize.find(size); exact != m_bySize.end())
            problems = exact->second;
        for (const auto &[largest, problem] : m_upToSize) {
            if (size <= largest)
                problems.push_back(problem);
        }
        std::sort(problems.begin(), problems.end());
        return problems;
    }

    // Matches are rare, so the sets are few and a lock costs nothing.
    quint32 findingOf(const std::vector<std::size_t> &matched) const
    {
        const std::lock_guard lock(m_mutex);
        const auto known = std::find(m_matchSets.begin(), m_matchSets.end(), matched);
        if (known != m_matchSets.end())
            return quint32(known - m_matchSets.begin()) + 1;
        m_matchSets.push_back(matched);
        return quint32(m_matchSets.size());
    }

    const std::vector<InstanceRule> &m_rules;
    const ProtectedPaths &m_protected;
    const std::atomic<bool> &m_cancel;
    std::unordered_map<quint64, std::vector<std::size_t>> m_bySize;
    std::vector<std::pair<quint64, std::size_t>> m_upToSize; // the largest size, the detection
    mutable std::mutex m_mutex;
    mutable std::vector<std::vector<std::size_t>> m_matchSets; // a finding's set at finding - 1
};

class InstanceVisitor final : public WalkVisitor {
public:
    // `device`: the drive's file system, which the walk does not leave.
    InstanceVisitor(const std::vector<InstanceRule> &rules, const ContentTargets &contentTargets,
                    quint64 device, const ProtectedPaths &protectedPaths,
                    const std::atomic<bool> &cancel)
        : m_content(contentTargets), m_device(device), m_protected(protectedPaths),
          m_cancel(cancel), m_found(rules.size())
    {
        for (std::size_t i = 0; i < rules.size(); ++i) {
            if (const auto *byName = std::get_if<NameInstances>(&rules[i]))
                m_byName[comparableName(byName->rawName)].push_back(i);
        }
    }

    bool stopRequested() const override { return m_cancel.load(std::memory_order_relaxed); }

    void visit(const WalkEntry &entry) override
    {
        if (!m_byName.empty())
            visitByName(entry);
        if (entry.look && entry.look->finding != 0)
            visitByContent(entry);
    }

    // What this drive gave for each problem, in the order the problems came.
    std::vector<QList<Instance>> take() { return std::move(m_found); }

private:
    void visitByName(const WalkEntry &entry)
    {
        const auto target = m_byName.find(comparableName(entry.name));
        if (target == m_byName.end())
            return;
        Instance instance;
        instance.file.path = entry.fullPath();
        if (m_protected.isProtected(instance.file.path))
            return;
        struct stat status {};
        if (!EntryPlace(instance.file.path).statWithoutFollowing(&status) ||
            !canBeAnInstance(status.st_mode))
            return;
        instance.file.device = quint64(status.st_dev);
        instance.file.inode = quint64(status.st_ino);
        instance.isFolder = S_ISDIR(status.st_mode);
        instance.text = readablePath(instance.file.path);
        for (std::size_t problem : target->second)
            m_found[problem].append(instance);
    }

    // A file the walk hashed that matched: an instance of each detection it
    // matched, as the very file that was read.
    void visitByContent(const WalkEntry &entry)
    {
        const QByteArray path = entry.fullPath();
        const Instance instance{FileIdentity{path, m_device, entry.look->status.inode},
                                readablePath(path), false};
        for (std::size_t problem : m_content.matchesOf(entry.look->finding))
            m_found[problem].append(instance);
    }

    const ContentTargets &m_content;
    const quint64 m_device;
    const ProtectedPaths &m_protected;
    const std::atomic<bool> &m_cancel;
    std::unordered_map<std::string, std::vector<std::size_t>> m_byName;
    std::vector<QList<Instance>> m_found;
};

} // namespace

InstanceFinder::InstanceFinder(DirectoryWalker &walker, const ProtectedPaths &protectedPaths,
                               const ExcludedFolders *excluded)
    : m_walker(walker), m_protected(protectedPaths), m_excluded(excluded)
{
}

QList<Instance> InstanceFinder::find(const QStringList &driveRoots, const QList<FoundName> &names,
                                     const std::atomic<bool> &cancel) const
{
    QList<Detection> problems;
    for (const FoundName &name : names)
        problems.append(Detection{name, {}, NameMatch{}, {}});
    return find(driveRoots, problems, cancel);
}

QList<Instance> InstanceFinder::find(const QStringList &driveRoots,
                                     const QList<Detection> &problems,
                                     const std::atomic<bool> &cancel) const
{
    if (problems.isEmpty())
        return {};
    // byDrive[d][p]: the instances of problem p on drive d.
    std::vector<std::vector<QList<Instance>>> byDrive;
    // What each problem's detector says its instances are.
    std::vector<InstanceRule> rules;
    rules.reserve(std::size_t(problems.size()));
    for (const Detection &problem : problems)
        rules.push_back(instanceRuleOf(problem));
    const ContentTargets contentTargets(rules, m_protected, cancel);
    const WalkOptions options{true, nullptr, contentTargets.isEmpty() ? nullptr : &contentTargets,
                              m_excluded};
    for (const QString &root : driveRoots) {
        const QByteArray rawRoot = path_text::toBytes(root);
        struct stat rootStatus {};
        const quint64 device =
            ::stat(rawRoot.constData(), &rootStatus) == 0 ? quint64(rootStatus.st_dev) : 0;
        InstanceVisitor visitor(rules, contentTargets, device, m_protected, cancel);
        // A drive that lies wholly in a protected folder has nothing to list.
        if (!m_protected.isProtected(rawRoot))
            m_walker.walk(rawRoot, visitor, options);
        byDrive.push_back(visitor.take());
    }
    QList<Instance> instances;
    for (std::size_t problem = 0; problem < std::size_t(problems.size()); ++problem) {
        for (const std::vector<QList<Instance>> &drive : byDrive)
            instances.append(drive[problem]);
    }
    return instances;
}

} // namespace brindle
