#include "firewall/firewall_narrator.h"

#include "core/sound_cue.h"
#include "core/status_box.h"
#include "firewall/connection_blocker.h"
#include "firewall/firewall_texts.h"
#include "platform/prompts.h"

namespace brindle {

using namespace firewall_texts;

FirewallNarrator::FirewallNarrator(const ConnectionBlocker &blocker, QLocale locale,
                                   QObject *parent)
    : QObject(parent), m_blocker(blocker), m_locale(std::move(locale))
{
    connect(&blocker, &ConnectionBlocker::switched, this, &FirewallNarrator::onSwitched);
    connect(&blocker, &ConnectionBlocker::turnedOnWithoutTheRight, this,
            &FirewallNarrator::onTurnedOnWithoutTheRight);
    connect(&blocker, &ConnectionBlocker::blacklistLoaded, this,
            &FirewallNarrator::onBlacklistLoaded);
    connect(&blocker, &ConnectionBlocker::feedsLoaded, this, [this](const QStringList &lines) {
        for (const QString &line : lines)
            lineOfItsOwn(line);
    });
    connect(&blocker, &ConnectionBlocker::tableRead, this, &FirewallNarrator::onTableRead);
    connect(&blocker, &ConnectionBlocker::connectionsCounted, this,
            &FirewallNarrator::captionsChanged);
    connect(&blocker, &ConnectionBlocker::disconnected, this, &FirewallNarrator::onDisconnected);
    connect(&blocker, &ConnectionBlocker::notDisconnected, this,
            &FirewallNarrator::onNotDisconnected);
    connect(&blocker, &ConnectionBlocker::helperFailed, this, &FirewallNarrator::onHelperFailed);
}

void FirewallNarrator::speakThrough(StatusBox &statusBox, SoundCue &sound, Prompts &prompts)
{
    connect(this, &FirewallNarrator::statusLine, &statusBox, &StatusBox::append);
    connect(this, &FirewallNarrator::statusText, &statusBox, &StatusBox::appendText);
    connect(this, &FirewallNarrator::cue, this,
            [&sound](const QString &fileName) { sound.playGated(fileName); });
    connect(this, &FirewallNarrator::message, this,
            [&prompts](const QString &title, const QString &text) {
                prompts.inform(title, text, Prompts::Icon::None);
            });
}

QString FirewallNarrator::mainStatusText() const
{
    return m_blocker.switchState() == BlockerSwitch::On ? statusOn() : statusOff();
}

bool FirewallNarrator::activationLinkVisible() const
{
    return m_blocker.switchState() != BlockerSwitch::On;
}

QString FirewallNarrator::pageStatusText() const
{
    switch (m_blocker.switchState()) {
    case BlockerSwitch::NotYetSwitched:
        return pageInitial();
    case BlockerSwitch::On:
        return pageTurnedOn();
    case BlockerSwitch::Off:
        break;
    }
    return pageTurnedOff();
}

QString FirewallNarrator::connectionCountText() const
{
    const auto count = m_blocker.polledConnectionCount();
    return count ? QString::number(*count) : QString();
}

void FirewallNarrator::onSwitched()
{
    const bool on = m_blocker.switchState() == BlockerSwitch::On;
    Q_EMIT captionsChanged();
    Q_EMIT statusLine(on ? boxTurnedOn() : boxTurnedOff());
    Q_EMIT cue(on ? QStringLiteral("FirewallAct.WAV") : QStringLiteral("firewalldeac.WAV"));
}

void FirewallNarrator::onTurnedOnWithoutTheRight()
{
    // Once a run: the refusal lines of each connection say it again.
    if (std::exchange(m_lacksRightTold, true))
        return;
    Q_EMIT statusLine(lacksRightNotice());
}

void FirewallNarrator::onBlacklistLoaded(BlacklistCategory category, const QString &problem,
                                         qsizetype notUnderstood)
{
    if (!problem.isEmpty())
        lineOfItsOwn(unreadableListLine(blacklistFileName(category), problem));
    if (notUnderstood > 0)
        lineOfItsOwn(notUnderstoodLine(blacklistFileName(category), notUnderstood));
}

void FirewallNarrator::onTableRead(TcpTable::Read::Status status)
{
    // A failure that repeats at every poll is told once, until a read succeeds.
    if (status == m_lastFailure)
        return;
    m_lastFailure = status;
    if (status == TcpTable::Read::Status::Ok)
        return;
    Q_EMIT message(messageTitle(), status == TcpTable::Read::Status::TableUnavailable
                                       ? tableUnavailable()
                                       : entriesUnavailable());
}

void FirewallNarrator::onDisconnected(const QString &entry, const QDateTime &when)
{
    Q_EMIT statusText(disconnectionLine(entry, when, m_locale));
}

void FirewallNarrator::onNotDisconnected(const QString &entry, const TcpTable::Deletion &deletion)
{
    const bool lacksRight = deletion.outcome == TcpTable::Deletion::Outcome::NotPermitted;
    Q_EMIT statusText(refusalLine(entry, lacksRight ? lacksRightReason() : deletion.reason));
}

void FirewallNarrator::onHelperFailed(const QString &reason)
{
    lineOfItsOwn(helperFailureNotice(reason));
}

void FirewallNarrator::lineOfItsOwn(const QString &line)
{
    // Framed on both sides: a disconnection line, which carries its line end
    // at its end, must not continue it, nor it a line before it.
    Q_EMIT statusText(QStringLiteral("\r\n") + line + QStringLiteral("\r\n"));
}

} // namespace brindle
