// One poll of the connection blocker over the kernel's real TCP table:
//   bench_firewall_poll PROGRAM_FOLDER [--breakdown]
// loads the Spyware list of that folder, polls once and prints the number of
// connections listed. With --breakdown it then reads the table once more and
// tells on stderr how long the load and the poll took, and how much of the
// poll is the part the program runs on a worker thread.
#include "core/sound_cue.h"
#include "core/sound_mode.h"
#include "core/status_box.h"
#include "firewall/blacklist_set.h"
#include "firewall/connection_blocker.h"
#include "firewall/connection_table_read.h"
#include "firewall/firewall_narrator.h"
#include "platform/clock.h"
#include "platform/linux/netlink_tcp_table.h"
#include "platform/prompts.h"
#include "platform/sound_output.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

namespace {

class Silence final : public brindle::SoundOutput {
public:
    void playWav(const QString &) override {}
};

class StderrPrompts final : public brindle::Prompts {
public:
    void inform(const QString &, const QString &text, Icon) override
    {
        QTextStream(stderr) << text << '\n';
    }
    bool askYesNo(const QString &, const QString &) override { return false; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
    QString chooseOpenFile(const QString &, const QString &, const QString &) override
    {
        return {};
    }
};

class WallClock final : public brindle::Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool breakdown = argc == 3 && qstrcmp(argv[2], "--breakdown") == 0;
    if (argc != 2 && !breakdown) {
        std::fputs("usage: bench_firewall_poll PROGRAM_FOLDER [--breakdown]\n", stderr);
        return 2;
    }
    brindle::NetlinkTcpTable table;
    brindle::BlacklistSet blacklists(QString::fromLocal8Bit(argv[1]));
    brindle::StatusBox box;
    StderrPrompts prompts;
    Silence silence;
    brindle::SoundMode mode;
    brindle::SoundCue cue(silence, QString(), mode);
    WallClock clock;
    brindle::ConnectionBlocker blocker({table, blacklists, clock});
    brindle::FirewallNarrator narrator(blocker);
    narrator.speakThrough(box, cue, prompts);

    QElapsedTimer timer;
    timer.start();
    blocker.loadBlacklist(brindle::BlacklistCategory::Spyware);
    const qint64 loadMicros = timer.nsecsElapsed() / 1000;
    timer.restart();
    blocker.poll();
    const qint64 pollMicros = timer.nsecsElapsed() / 1000;
    QTextStream(stdout) << narrator.connectionCountText() << '\n';
    if (!breakdown)
        return 0;

    // The part the program leaves to a worker thread, timed on its own.
    timer.restart();
    const auto read = brindle::ConnectionTableRead::from(table, QStringLiteral("12:00:00"));
    const qint64 readMicros = timer.nsecsElapsed() / 1000;
    QTextStream(stderr) << "list load " << loadMicros << " us; poll " << pollMicros
                        << " us, of which the table read and its texts " << readMicros
                        << " us (worker thread); " << read.table.rows.size() << " rows, "
                        << blacklists.list(brindle::BlacklistCategory::Spyware).size()
                        << " entries\n";
    return 0;
}
