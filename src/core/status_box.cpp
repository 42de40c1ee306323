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

QString StatusBox::trimmedLine(qint64 count)
{
    return QStringLiteral("(%1 earlier lines were removed: this status box keeps its last %2 "
                          "lines.)")
        .arg(count)
        .arg(kScrollback);
}

StatusBox::StatusBox(QObject *parent) : QObject(parent), m_header{header()}
{
}

void StatusBox::reset()
{
    setHeader({header()});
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
    setHeader({QString(), QStringLiteral("+--STATUS BOX --+")});
}

void StatusBox::appendText(const QString &text)
{
    const QStringList parts = text.split(kLineEnd);
    QString &last = m_lines.isEmpty() ? m_header.last() : m_lines.last();
    last += parts.first();
    m_lines.append(parts.mid(1));
    // A view that cannot continue its last line is given the whole text; the
    // text a trim leaves is given whole too.
    if (!trimToScrollback() && isSignalConnected(QMetaMethod::fromSignal(&StatusBox::textAppended)))
        Q_EMIT textAppended(text);
    else
        Q_EMIT textReset(this->text());
}

QString StatusBox::text() const
{
    QStringList all = m_header;
    if (m_trimmed > 0)
        all.append(trimmedLine(m_trimmed));
    all.append(m_lines);
    return all.join(kLineEnd);
}

void StatusBox::setHeader(const QStringList &headerLines)
{
    m_header = headerLines;
    m_lines.clear();
    m_trimmed = 0;
    Q_EMIT textReset(text());
}

void StatusBox::appendLine(const QString &line, bool scrollToEnd)
{
    m_lines.append(line);
    Q_EMIT lineAppended(line, scrollToEnd);
    const bool hadNote = m_trimmed > 0;
    const qsizetype before = m_lines.size();
    if (trimToScrollback())
        Q_EMIT linesTrimmed(int(before - m_lines.size()), trimmedLine(m_trimmed), hadNote);
}

// Lets the oldest lines go once a whole batch more than the scrollback came,
// so that a view removes them a batch at a time rather than one per line.
bool StatusBox::trimToScrollback()
{
    if (m_lines.size() < kScrollback + kTrimBatch)
        return false;
    const qsizetype excess = m_lines.size() - kScrollback;
    m_lines.remove(0, excess);
    m_trimmed += excess;
    return true;
}

} // namespace brindle
