#include "core/status_box.h"

#include <QMetaMethod>

namespace brindle {

namespace {
const QString kLineEnd = QStringLiteral("\r\n");
}

QString StatusBox::header()
{
    return QStringLiteral("++----STATUS BOX----++");
}

StatusBox::StatusBox(QObject *parent) : QObject(parent), m_text(header())
{
}

void StatusBox::reset()
{
    setText(header());
}

void StatusBox::append(const QString &line)
{
    appendLine(line, false);
}

void StatusBox::appendAndScroll(const QString &line)
{
    appendLine(line, true);
}

void StatusBox::clearToFirewallHeader()
{
    // The firewall box is emptied and then given its own, shorter header as an
    // appended line, so it starts with an empty first line.
    setText(kLineEnd + QStringLiteral("+--STATUS BOX --+"));
}

void StatusBox::appendText(const QString &text)
{
    m_text += text;
    // A view that cannot continue its last line is given the whole text.
    if (isSignalConnected(QMetaMethod::fromSignal(&StatusBox::textAppended)))
        Q_EMIT textAppended(text);
    else
        Q_EMIT textReset(m_text);
}

QString StatusBox::text() const
{
    return m_text;
}

void StatusBox::setText(const QString &text)
{
    m_text = text;
    Q_EMIT textReset(m_text);
}

void StatusBox::appendLine(const QString &line, bool scrollToEnd)
{
    m_text += kLineEnd + line;
    Q_EMIT lineAppended(line, scrollToEnd);
}

} // namespace brindle
