/*
 * Turns the matches held back during a poll into one batch of distinct connections for the helper,
 * then pairs the replies with those connections by position. send() fills m_asked and
 * takeAnswers() empties it, so a reply only has meaning against the batch sent last.
 */
#include "firewall/helper_hand_over.h"

#include "firewall/connection_key.h"

#include <utility>

namespace brindle {

HelperHandOver::HelperHandOver(FirewallHelperCommand command, QObject *parent)
    : QObject(parent), m_helper(std::move(command))
{
    connect(&m_helper, &FirewallHelper::failed, this, &HelperHandOver::failed);
    connect(&m_helper, &FirewallHelper::answered, this, &HelperHandOver::takeAnswers);
}

void HelperHandOver::send(const QSet<QByteArray> &endedBefore, const AddressSpanSet &blacklisted)
{
    m_endedBefore = endedBefore;
    QSet<QByteArray> asked;
    m_asked.clear();
    for (const Match &match : std::as_const(m_waiting)) {
        const QByteArray key = connectionKey(match.row);
        if (!endedBefore.contains(key) && !asked.contains(key)) {
            asked.insert(key);
            m_asked.append(match.row);
        }
    }
    if (m_asked.isEmpty())
        takeAnswers({});
    else
        m_helper.end(m_asked, blacklisted);
}

void HelperHandOver::takeAnswers(const QList<TcpTable::Deletion> &deletions)
{
    QHash<QByteArray, TcpTable::Deletion> answers;
    // A reply shorter than the batch leaves the remaining connections without an entry in answers.
    for (qsizetype i = 0; i < m_asked.size() && i < deletions.size(); ++i)
        answers.insert(connectionKey(m_asked.at(i)), deletions.at(i));
    m_asked.clear();
    // The members are emptied before the signal goes out, so a slot that adds matches again starts
    // a new batch.
    const QList<Match> matches = std::exchange(m_waiting, {});
    Q_EMIT settled(matches, answers, std::exchange(m_endedBefore, {}));
}

} // namespace brindle
