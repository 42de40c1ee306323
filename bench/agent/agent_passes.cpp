// CPU time of Active Agent passes, which keep the folders' listings between
// passes, against full walks of the same location, with a few files changed
// before every pass; each agent pass must find exactly what the full walk
// finds.
//   bench_agent_passes LOCATION [PASSES] [PAUSE_MS]
#include "platform/linux/posix_directory_walker.h"
#include "process_clock.h"
#include "scan/location_scan.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

using namespace brindle;

namespace {

// Adds two files, renames one and removes one, in folders picked at random.
class Changer {
public:
    explicit Changer(const QString &location)
    {
        QDirIterator it(location, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            m_folders.append(it.next());
        if (m_folders.isEmpty())
            m_folders.append(location);
    }
    ~Changer()
    {
        for (const QString &path : m_made)
            QFile::remove(path);
    }

    void change(int pass)
    {
        for (int i = 0; i < 2; ++i) {
            const QString path = folder() + QStringLiteral("/agent%1_%2.exe").arg(pass).arg(i);
            QFile(path).open(QIODevice::WriteOnly);
            m_made.append(path);
        }
        if (m_made.size() > 4) {
            const QString renamed = m_made.takeFirst();
            const QString target = folder() + QStringLiteral("/msblast.exe.moved%1").arg(pass);
            if (QFile::rename(renamed, target))
                m_made.append(target);
            QFile::remove(m_made.takeFirst());
        }
    }

private:
    QString folder() { return m_folders.at(m_random.bounded(int(m_folders.size()))); }

    QStringList m_folders;
    QStringList m_made;
    QRandomGenerator m_random{20081208};
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: bench_agent_passes LOCATION [PASSES] [PAUSE_MS]\n");
        return 2;
    }
    const QString location = arguments.at(1);
    const int passes = arguments.size() > 2 ? arguments.at(2).toInt() : 60;
    const int pauseMs = arguments.size() > 3 ? arguments.at(3).toInt() : 1000;
    const QTemporaryDir temp; // an empty temp folder, the same for both

    PosixDirectoryWalker walker;
    const DefinitionIndex definitions({QStringLiteral("msblast.exe"), QStringLiteral("teekids.exe"),
                                       QStringLiteral("agent7_0.exe")});
    const ExclusionFilter exclusions;
    const LocationScan scan(walker, definitions, exclusions);
    const std::atomic<bool> stop{false};
    LocationMemory memory;
    Changer changer(location);

    double fullCpu = 0;
    double agentCpu = 0;
    double firstAgentCpu = 0;
    // The first agent pass reads everything, as the agent's first pass does.
    for (int pass = 0; pass < passes; ++pass) {
        changer.change(pass);
        QThread::msleep(quint64(pauseMs));
        double start = processCpuSeconds();
        const LocationFindings full = scan.run(location, temp.path(), stop);
        fullCpu += processCpuSeconds() - start;
        start = processCpuSeconds();
        const LocationFindings agent = scan.run(location, temp.path(), stop, nullptr, &memory);
        const double agentPass = processCpuSeconds() - start;
        agentCpu += agentPass;
        if (pass == 0)
            firstAgentCpu = agentPass;
        if (agent.passes != full.passes || agent.tempListing != full.tempListing) {
            std::fprintf(stderr, "pass %d: the agent's findings differ from the full walk's\n",
                         pass);
            return 1;
        }
    }
    std::printf("%d passes over %s, a few files changed before each:\n", passes,
                qPrintable(location));
    std::printf("  full walks:   %.3f s of CPU\n", fullCpu);
    std::printf("  agent passes: %.3f s of CPU (%.3f x the full walks)\n", agentCpu,
                agentCpu / fullCpu);
    std::printf(
        "  the agent's first pass, which reads everything: %.3f s; each later one: %.4f s\n",
        firstAgentCpu, passes > 1 ? (agentCpu - firstAgentCpu) / (passes - 1) : 0.0);
    return 0;
}
