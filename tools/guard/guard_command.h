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
    };
    explicit GuardCommand(Options options) : m_options(std::move(options)) {}

    int run();

private:
    Options m_options;
};

} // namespace brindle
