// brindle-guard-switch on|off: started through pkexec by the Active Agent
// console, turns the user's on-access protection service on or off.
#include "service_switch.h"

#include <cstring>

int main(int argc, char *argv[])
{
    if (argc != 2 || (std::strcmp(argv[1], "on") != 0 && std::strcmp(argv[1], "off") != 0))
        return 2;
    return brindle::service_switch::turn(std::strcmp(argv[1], "on") == 0);
}
