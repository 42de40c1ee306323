#include "results/windows/attention_window_sink.h"

namespace brindle {

AttentionWindowSink::AttentionWindowSink(QWidget *parent) : m_parent(parent)
{
}

AttentionWindowSink::~AttentionWindowSink()
{
    // A window without a parent would outlive the sink that knows about it.
    if (m_window && !m_window->parentWidget())
        delete m_window.data();
}

void AttentionWindowSink::showAttention(const QString &message)
{
    if (!m_window)
        m_window = new AttentionWindow(m_parent);
    m_window->setMessage(message);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace brindle
