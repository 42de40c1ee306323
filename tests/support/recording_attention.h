#pragma once

#include "core/attention_sink.h"

#include <QStringList>

namespace brindle::test {

// Remembers every message the Attention window was asked to show, in order,
// and shows nothing.
class RecordingAttention final : public AttentionSink {
public:
    void showAttention(const QString &message) override { shown.append(message); }
    QStringList shown;
};

} // namespace brindle::test
