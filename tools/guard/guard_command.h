#pragma once

#include <QByteArrayList>
#include <QString>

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
    };
    explicit GuardCommand(Options options) : m_options(std::move(options)) {}

    int run();

private:
    QByteArrayList mountsToGuard() const;

    Options m_options;
};

} // namespace brindle
