#pragma once

#include "core/attention_sink.h"
#include "results/windows/attention_window.h"

#include <QPointer>

namespace brindle {

// Shows notices in the one Attention window: creates it when absent, brings
// it forward when shown, and replaces its message.
class AttentionWindowSink final : public AttentionSink {
public:
    // parent: the window the notice belongs to (may be null).
    explicit AttentionWindowSink(QWidget *parent = nullptr);
    ~AttentionWindowSink() override;

    void showAttention(const QString &message) override;

    // The window on screen, or null when none is shown.
    AttentionWindow *window() const { return m_window; }

private:
    QPointer<QWidget> m_parent;
    QPointer<AttentionWindow> m_window;
};

} // namespace brindle
