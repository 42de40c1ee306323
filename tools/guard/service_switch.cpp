/*
 * Finds the asking user's name from the uid in the environment, builds the name of that user's
 * systemd unit and has systemctl enable or disable it. turn() drives these steps and gives up with
 * 2 before anything is spawned when no name is found.
 */
#include "service_switch.h"

#include <cstdio>
#include <cstdlib>

#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace brindle::service_switch {

namespace {

// The user pkexec ran us for, by the uid it sets itself.
std::string askingUser()
{
    const char *uidText = std::getenv("PKEXEC_UID");
    if (!uidText)
        return {};
    char *end = nullptr;
    const unsigned long uid = std::strtoul(uidText, &end, 10);
    // Text without digits, or with something after them such as "1000x", counts as no user.
    if (end == uidText || *end != '\0')
        return {};
    const passwd *user = ::getpwuid(uid_t(uid));
    return user ? std::string(user->pw_name) : std::string();
}

int runSystemctl(const char *const *arguments)
{
    pid_t child = 0;
    // Arguments as a list, no shell: nothing in them is read as a command.
    if (::posix_spawn(&child, "/usr/bin/systemctl", nullptr, nullptr,
                      const_cast<char *const *>(arguments), environ) != 0)
        return 1;
    int status = 0;
    // A wait broken off by a signal returns -1 and is tried again, so status is read only once it
    // has been filled in.
    while (::waitpid(child, &status, 0) < 0) {
    }
    // A child ended by a signal has no exit status and counts as failed; any exit status but 0,
    // say 5, becomes 1.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

} // namespace

std::string unitOf(const std::string &userName)
{
    return "brindle-guard@" + userName + ".service";
}

int turn(bool on)
{
    const std::string user = askingUser();
    if (user.empty()) {
        std::fputs("brindle-guard-switch: it is for pkexec, which names the user\n", stderr);
        return 2;
    }
    const std::string unit = unitOf(user);
    const char *const arguments[] = {"systemctl", on ? "enable" : "disable", "--now", unit.c_str(),
                                     nullptr};
    return runSystemctl(arguments);
}

} // namespace brindle::service_switch
