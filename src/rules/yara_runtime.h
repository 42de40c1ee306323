#pragma once

namespace brindle {

// libyara's process-wide state: yr_initialize() once, before the first
// compile or scan, from whichever thread comes first. It is never finalized:
// a walk left behind may still be matching when the program ends.
class YaraRuntime {
public:
    // Whether libyara could be set up (it fails only without memory).
    static bool ensureInitialized();
};

} // namespace brindle
