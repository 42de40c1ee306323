#include "firewall/connection_blocker.h"

#include "core/sound_cue.h"
#include "core/status_box.h"
#include "firewall/blacklist_set.h"
#include "firewall/firewall_texts.h"
#include "platform/clock.h"
#include "platform/prompts.h"

#include <QScopedValueRollback>

namespace brindle {

using namespace firewall_texts;

ConnectionBlocker::ConnectionBlocker(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_mainStatus(statusOff()),
      m_pageStatus(pageInitial())
{
}

void ConnectionBlocker::StartUp()
{
    m_services.blacklists.resetForStartup();
    setPollEnabled(false);
    ReadConnectionTable();
}

void ConnectionBlocker::TurnBlockerOn()
{
    setPollEnabled(true);
    setOnOffCaptions(true);
    m_services.statusBox.Append(boxTurnedOn());
    if (!m_lacksRightTold && !m_services.table.mayDeleteRows()) {
        m_lacksRightTold = true;
        m_services.statusBox.Append(lacksRightNotice());
    }
    LoadBlacklist(BlacklistCategory::Spyware);
    ReadConnectionTable();
    m_services.soundCue.PlayGated(QStringLiteral("FirewallAct.WAV"));
}

void ConnectionBlocker::TurnBlockerOff()
{
    setPollEnabled(false);
    setOnOffCaptions(false);
    m_services.statusBox.Append(boxTurnedOff());
    m_services.blacklists.emptyList(BlacklistCategory::Microsoft);
    m_services.soundCue.PlayGated(QStringLiteral("firewalldeac.WAV"));
}

void ConnectionBlocker::BlockerPoll()
{
    // A failure's message box runs its own event loop; ticks that fall due
    // meanwhile are skipped rather than stacked inside it.
    if (m_busy)
        return;
    QScopedValueRollback busy(m_busy, true);
    m_remoteList.clear();
    m_connectionView.clear();
    ReadConnectionTable();
    DropBlacklistedConnections();
    m_connectionCount = QString::number(m_remoteList.size());
    Q_EMIT captionsChanged();
}

void ConnectionBlocker::ReadConnectionTable()
{
    TcpTable::Read table = m_services.table.read();
    if (table.status != TcpTable::Read::Status::Ok) {
        Q_EMIT connectionViewChanged(m_connectionView);
        tellTableFailure(table.status);
        return;
    }
    m_lastFailure = TcpTable::Read::Status::Ok;
    m_snapshot = std::move(table.rows);
    forgetVanishedRefusals();

    // One clock reading for the whole table: the lines of one read share it.
    const QString time = timeOfDay(m_services.clock.now().time(), m_services.locale);
    for (const TcpRow &row : std::as_const(m_snapshot)) {
        if (row.dwRemoteAddr == 0)
            continue;
        m_remoteList.append(addressText(row.dwRemoteAddr));
        m_connectionView += viewLine(time, m_remoteList.constLast(), row);
    }
    Q_EMIT connectionViewChanged(m_connectionView);
}

void ConnectionBlocker::DropBlacklistedConnections()
{
    QStringList addresses;
    addresses.reserve(m_snapshot.size());
    for (const TcpRow &row : std::as_const(m_snapshot))
        addresses.append(row.dwRemoteAddr == 0 ? QString() : addressText(row.dwRemoteAddr));

    QSet<QByteArray> ended; // confirmed in this poll: later matches log without asking again
    for (const BlacklistCategory category : kPollOrder) {
        const Blacklist &list = m_services.blacklists.list(category);
        if (list.size() == 0)
            continue;
        for (qsizetype i = 0; i < m_snapshot.size(); ++i) {
            if (m_snapshot.at(i).dwRemoteAddr == 0)
                continue;
            for (const qsizetype position : list.positionsOf(addresses.at(i)))
                endConnection(m_snapshot.at(i), list.entry(position), ended);
        }
    }
}

void ConnectionBlocker::LoadBlacklist(BlacklistCategory category)
{
    setPollEnabled(false);
    const QString problem = m_services.blacklists.LoadBlacklist(category);
    setPollEnabled(true);
    if (!problem.isEmpty())
        m_services.statusBox.Append(unreadableListLine(blacklistFileName(category), problem));
}

void ConnectionBlocker::setPollEnabled(bool enabled)
{
    if (m_pollEnabled == enabled)
        return;
    m_pollEnabled = enabled;
    Q_EMIT pollEnabledChanged(enabled);
}

void ConnectionBlocker::setOnOffCaptions(bool on)
{
    m_mainStatus = on ? statusOn() : statusOff();
    m_pageStatus = on ? pageTurnedOn() : pageTurnedOff();
    m_linkVisible = m_mainStatus == statusOff();
    Q_EMIT captionsChanged();
}

void ConnectionBlocker::tellTableFailure(TcpTable::Read::Status status)
{
    // A failure that repeats at every poll is told once, until a read succeeds.
    if (status == m_lastFailure)
        return;
    m_lastFailure = status;
    const QString text = status == TcpTable::Read::Status::TableUnavailable ? tableUnavailable()
                                                                            : entriesUnavailable();
    m_services.prompts.inform(messageTitle(), text, Prompts::Icon::None);
}

void ConnectionBlocker::endConnection(const TcpRow &row, const QString &entry,
                                      QSet<QByteArray> &ended)
{
    const QByteArray key = connectionKey(row);
    if (!ended.contains(key)) {
        TcpRow request = row;
        request.dwState = TcpRow::DeleteTcb;
        const TcpTable::Deletion deletion = m_services.table.deleteRow(request);
        switch (deletion.outcome) {
        case TcpTable::Deletion::Outcome::Deleted:
            ended.insert(key);
            break;
        case TcpTable::Deletion::Outcome::Gone:
            return; // closed on its own since the read: nothing to tell
        case TcpTable::Deletion::Outcome::NotPermitted:
        case TcpTable::Deletion::Outcome::Refused:
            if (m_refusalsReported.contains(key))
                return;
            m_refusalsReported.insert(key);
            appendToBox(
                refusalLine(entry, deletion.outcome == TcpTable::Deletion::Outcome::NotPermitted
                                       ? lacksRightReason()
                                       : deletion.reason));
            return;
        }
    }
    appendToBox(disconnectionLine(entry, m_services.clock.now(), m_services.locale));
}

void ConnectionBlocker::forgetVanishedRefusals()
{
    if (m_refusalsReported.isEmpty())
        return;
    QSet<QByteArray> present;
    for (const TcpRow &row : std::as_const(m_snapshot)) {
        const QByteArray key = connectionKey(row);
        if (m_refusalsReported.contains(key))
            present.insert(key);
    }
    m_refusalsReported = std::move(present);
}

void ConnectionBlocker::appendToBox(const QString &text)
{
    m_services.statusBox.AppendText(text);
}

QByteArray ConnectionBlocker::connectionKey(const TcpRow &row)
{
    // Everything that names the socket; the state changes over its life.
    const quint32 words[] = {row.dwLocalAddr,     row.dwLocalPort,
                             row.dwRemoteAddr,    row.dwRemotePort,
                             row.interfaceIndex,  quint32(row.ipv4MappedIpv6),
                             quint32(row.cookie), quint32(row.cookie >> 32)};
    return QByteArray(reinterpret_cast<const char *>(words), sizeof words);
}

} // namespace brindle
