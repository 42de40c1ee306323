#pragma once

#include "guard/open_judgement.h"
#include "guard/refusal_broadcast.h"

#include <QByteArrayList>
#include <QString>

#include <sys/types.h>

#include <mutex>

namespace brindle {

// brindle-guard by hand: guards the given mounts with the program folder's
// definitions and lists, printing one line per refused file on standard
// output, until SIGINT or SIGTERM.
class GuardCommand {
public:
    struct Options {
        QString programFolder;
        QByteArrayList mounts;
        // The service's own: the default places of this user (its home, the
        // temporary folders, its removable disks), besides `mounts`.
        QByteArray defaultsOfUser;
        // Where the user's program hears of refused files (empty: nowhere).
        QByteArray noticeSocket;
    };
    explicit GuardCommand(Options options) : m_options(std::move(options)) {}

    int run();

private:
    QByteArrayList mountsToGuard() const;
    // The user whose program may listen: the one of the defaults, else the
    // caller.
    uid_t listeningUser() const;

    // On a verdict thread: the line of a detected file, and the notice.
    void reportDetected(const OpenJudgement &judgement, bool refused);

    Options m_options;
    RefusalBroadcast m_notices;
    std::mutex m_printing;
};

} // namespace brindle
