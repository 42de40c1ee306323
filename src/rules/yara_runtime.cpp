#include "rules/yara_runtime.h"

#include <yara.h>

namespace brindle {

bool YaraRuntime::ensureInitialized()
{
    // A function-local static is initialised once, the other threads waiting.
    static const bool initialized = yr_initialize() == ERROR_SUCCESS;
    return initialized;
}

} // namespace brindle
