#include "firewall/connection_blocker.h"

#include "firewall/blacklist_set.h"
#include "firewall/connection_key.h"
#include "firewall/connection_table_read.h"
#include "firewall/firewall_texts.h"
#include "platform/clock.h"

#include <QHash>
#include <QScopedValueRollback>
#include <QThread>

#include <memory>
#include <utility>

namespace brindle {

ConnectionBlocker::ConnectionBlocker(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    if (m_services.helper.helper.isEmpty())
        return;
    m_handOver = std::make_unique<HelperHandOver>(m_services.helper);
    connect(m_handOver.get(), &HelperHandOver::failed, this, &ConnectionBlocker::helperFailed);
    connect(m_handOver.get(), &HelperHandOver::settled, this, &ConnectionBlocker::tellHandedOver);
}

ConnectionBlocker::~ConnectionBlocker()
{
    if (m_reader) {
        m_reader->wait();
        delete m_reader;
    }
}

void ConnectionBlocker::startUp()
{
    m_services.blacklists.resetForStartup();
    setPollEnabled(false);
    readConnectionTable();
}

void ConnectionBlocker::turnBlockerOn()
{
    setPollEnabled(true);
    setSwitch(BlockerSwitch::On);
    if (m_handOver) {
        // The helper asks for the password when a connection has to end; one
        // that was refused is asked again only when the user turns us on.
        m_handOver->allowAgain();
    } else if (!m_services.table.mayDeleteRows()) {
        Q_EMIT turnedOnWithoutTheRight();
    }
    loadBlacklist(BlacklistCategory::Spyware);
    readConnectionTable();
}

void ConnectionBlocker::turnBlockerOff()
{
    setPollEnabled(false);
    setSwitch(BlockerSwitch::Off);
    m_services.blacklists.emptyList(BlacklistCategory::Microsoft);
}

void ConnectionBlocker::poll()
{
    // A failure's message box runs its own event loop; ticks that fall due
    // meanwhile are skipped rather than stacked inside it. So is a tick that
    // comes while the last read is still under way, or while the helper has
    // not answered yet (it may be waiting for the user's password).
    if (m_busy || m_reader || helperBatchPending())
        return;
    startRead(ReadPurpose::Poll);
}

void ConnectionBlocker::readConnectionTable()
{
    startRead(ReadPurpose::List);
}

void ConnectionBlocker::dropBlacklistedConnections()
{
    if (helperBatchPending())
        return;
    QSet<QByteArray> ended; // confirmed in this poll: later matches log without asking again
    for (const BlacklistCategory category : kPollOrder)
        endConnectionsListedIn(m_services.blacklists.list(category), ended);
    // The set's feed lists come after the user's own: a connection on both
    // is logged for the user's list.
    for (const FeedBlacklist &feed : m_services.blacklists.feeds())
        endConnectionsListedIn(feed.list(), ended);
    if (helperBatchPending())
        m_handOver->send(ended, m_services.blacklists.addressSpans());
}

void ConnectionBlocker::endConnectionsListedIn(const Blacklist &list, QSet<QByteArray> &ended)
{
    if (list.size() == 0)
        return;
    for (const TcpRow &row : std::as_const(m_snapshot)) {
        if (!row.hasRemoteEnd())
            continue;
        for (const qsizetype position : list.positionsOf(row.socket.remoteAddress))
            endConnection(row, list.entry(position), ended);
    }
}

void ConnectionBlocker::loadBlacklist(BlacklistCategory category)
{
    setPollEnabled(false);
    const QString problem = m_services.blacklists.loadBlacklist(category);
    setPollEnabled(true);
    Q_EMIT blacklistLoaded(category, problem,
                           m_services.blacklists.list(category).notUnderstoodCount());
    if (!m_services.blacklists.feeds().isEmpty())
        Q_EMIT feedsLoaded(m_services.blacklists.feedStatusLines());
}

void ConnectionBlocker::startRead(ReadPurpose purpose)
{
    // One clock reading for the whole table: the lines of one read share it.
    const QString clockText =
        firewall_texts::timeOfDay(m_services.clock.now().time(), m_services.locale);
    if (!m_services.readInBackground) {
        finishRead(purpose, ConnectionTableRead::from(m_services.table, clockText));
        return;
    }
    if (m_reader) {
        // One read at a time; a listing asked for meanwhile follows it.
        m_listAfterRead = m_listAfterRead || purpose == ReadPurpose::List;
        return;
    }
    auto result = std::make_shared<ConnectionTableRead>();
    TcpTable *table = &m_services.table;
    m_reader = QThread::create(
        [table, clockText, result] { *result = ConnectionTableRead::from(*table, clockText); });
    connect(m_reader, &QThread::finished, this, [this, purpose, result] {
        // finished comes from the thread's last moments: let it end first.
        m_reader->wait();
        delete std::exchange(m_reader, nullptr);
        finishRead(purpose, std::move(*result));
        if (std::exchange(m_listAfterRead, false))
            startRead(ReadPurpose::List);
    });
    m_reader->start();
}

void ConnectionBlocker::finishRead(ReadPurpose purpose, ConnectionTableRead read)
{
    QScopedValueRollback busy(m_busy, true);
    if (purpose == ReadPurpose::Poll) {
        m_remoteList.clear();
        m_connectionView.clear();
    }
    if (read.table.status != TcpTable::Read::Status::Ok) {
        // The rows of the last good read stay, for the drop to work on.
        Q_EMIT connectionViewChanged(m_connectionView);
    } else {
        m_snapshot = std::move(read.table.rows);
        m_remoteList += read.remoteList;
        m_connectionView += read.viewText;
        forgetVanishedRefusals();
        Q_EMIT connectionViewChanged(m_connectionView);
    }
    // A failure's message box may open here, while the read is still busy.
    Q_EMIT tableRead(read.table.status);
    if (purpose == ReadPurpose::Poll) {
        dropBlacklistedConnections();
        m_polledCount = m_remoteList.size();
        Q_EMIT connectionsCounted();
        if (helperBatchPending())
            m_pollWaitsForHelper = true;
        else
            Q_EMIT pollFinished();
    }
}

void ConnectionBlocker::setPollEnabled(bool enabled)
{
    if (m_pollEnabled == enabled)
        return;
    m_pollEnabled = enabled;
    Q_EMIT pollEnabledChanged(enabled);
}

void ConnectionBlocker::setSwitch(BlockerSwitch state)
{
    m_switch = state;
    Q_EMIT switched();
}

void ConnectionBlocker::endConnection(const TcpRow &row, const QString &entry,
                                      QSet<QByteArray> &ended)
{
    // Once the helper takes over, every later match waits with it, so that
    // the box keeps the order of the matches.
    if (helperBatchPending()) {
        m_handOver->add({row, entry});
        return;
    }
    if (ended.contains(connectionKey(row))) {
        Q_EMIT disconnected(entry, m_services.clock.now());
        return;
    }
    TcpRow request = row;
    request.state = TcpRow::DeleteTcb;
    const TcpTable::Deletion deletion = m_services.table.deleteRow(request);
    if (deletion.outcome == TcpTable::Deletion::Outcome::NotPermitted && m_handOver &&
        m_handOver->helperAvailable()) {
        m_handOver->add({row, entry});
        return;
    }
    tellDeletion(row, entry, deletion, ended);
}

void ConnectionBlocker::tellDeletion(const TcpRow &row, const QString &entry,
                                     const TcpTable::Deletion &deletion, QSet<QByteArray> &ended)
{
    const QByteArray key = connectionKey(row);
    switch (deletion.outcome) {
    case TcpTable::Deletion::Outcome::Deleted:
        ended.insert(key);
        Q_EMIT disconnected(entry, m_services.clock.now());
        return;
    case TcpTable::Deletion::Outcome::Gone:
        return; // closed on its own since the read: nothing to tell
    case TcpTable::Deletion::Outcome::NotPermitted:
    case TcpTable::Deletion::Outcome::Refused:
        if (m_refusalsReported.contains(key))
            return;
        m_refusalsReported.insert(key);
        Q_EMIT notDisconnected(entry, deletion);
        return;
    }
}

void ConnectionBlocker::tellHandedOver(const QList<HelperHandOver::Match> &matches,
                                       QHash<QByteArray, TcpTable::Deletion> answers,
                                       QSet<QByteArray> ended)
{
    for (const HelperHandOver::Match &match : matches) {
        const QByteArray key = connectionKey(match.row);
        if (ended.contains(key))
            Q_EMIT disconnected(match.entry, m_services.clock.now());
        else if (answers.contains(key))
            tellDeletion(match.row, match.entry, answers.take(key), ended);
    }
    if (std::exchange(m_pollWaitsForHelper, false))
        Q_EMIT pollFinished();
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

} // namespace brindle
