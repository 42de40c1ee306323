#pragma once

#include <QString>

namespace brindle {

// Where the one-line notices go: the windows side shows them in the Attention
// window, tests record them.
class AttentionSink {
public:
    virtual ~AttentionSink() = default;
    // Shows the message; a message shown before is replaced.
    virtual void showAttention(const QString &message) = 0;
};

} // namespace brindle
