#pragma once

#include <string>

namespace brindle {

// Turns the guard's service on or off for the user who asked through pkexec
// (PKEXEC_UID, never a name from the command line): enables and starts, or
// stops and disables, brindle-guard@USER.service with systemctl.
namespace service_switch {

// The unit of one user's guard.
std::string unitOf(const std::string &userName);
// Exit status: 0 when systemctl did it, 1 when it failed, 2 when the asker
// is unknown.
int turn(bool on);

} // namespace service_switch

} // namespace brindle
