#pragma once

#include "firewall/address_span_set.h"
#include "firewall/firewall_helper.h"
#include "platform/tcp_table.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

namespace brindle {

// The matches of one poll that wait for the privileged helper. From the
// first match the program may not end itself, every later match of the poll
// waits too, so that all are told in the order they were matched; the
// connections not ended by then go to the helper in one batch, each once.
class HelperHandOver : public QObject {
    Q_OBJECT
public:
    // A blacklisted connection and the entry that matched it.
    struct Match {
        TcpRow row;
        QString entry;
    };

    explicit HelperHandOver(FirewallHelperCommand command, QObject *parent = nullptr);

    // Whether the helper may be asked: it has not failed since allowAgain().
    bool helperAvailable() const { return m_helper.available(); }
    void allowAgain() { m_helper.allowAgain(); }

    bool pending() const { return !m_waiting.isEmpty(); }
    void add(Match match) { m_waiting.append(std::move(match)); }
    // Asks the helper to end the waiting matches' connections, but for those
    // this poll ended already (their connectionKey()s), with what the loaded
    // blacklists hold; settled() follows, at once or when the helper answers.
    void send(const QSet<QByteArray> &endedBefore, const AddressSpanSet &blacklisted);

Q_SIGNALS:
    // Why the helper cannot be used; once for each failure.
    void failed(const QString &reason);
    // The waiting matches in order, the helper's answer for each connection
    // it was asked about (by connectionKey()), and the connections this poll
    // ended before the hand-over. Nothing waits any more.
    void settled(const QList<brindle::HelperHandOver::Match> &matches,
                 const QHash<QByteArray, brindle::TcpTable::Deletion> &answers,
                 const QSet<QByteArray> &endedBefore);

private:
    void takeAnswers(const QList<TcpTable::Deletion> &deletions);

    FirewallHelper m_helper;
    QList<Match> m_waiting;
    QSet<QByteArray> m_endedBefore;
    QList<TcpRow> m_asked; // the connections the helper was asked to end, in order
};

} // namespace brindle
