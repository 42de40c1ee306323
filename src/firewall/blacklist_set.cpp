#include "firewall/blacklist_set.h"

#include "firewall/blacklist_file.h"

#include "core/settings_store.h"

#include <QDir>
#include <QUrl>

namespace brindle {

QString BlacklistSet::loadedText()
{
    return QStringLiteral("Loaded");
}

QString BlacklistSet::unloadedText()
{
    return QStringLiteral("Unloaded");
}

BlacklistSet::BlacklistSet(QString programFolder, QObject *parent)
    : QObject(parent), m_programFolder(std::move(programFolder))
{
    resetForStartup();
}

void BlacklistSet::resetForStartup()
{
    for (Blacklist &list : m_lists)
        list.clear();
    m_spans.reset();
    m_statuses[blacklistIndex(BlacklistCategory::Microsoft)] = unloadedText();
    m_statuses[blacklistIndex(BlacklistCategory::Spyware)] = loadedText();
    m_statuses[blacklistIndex(BlacklistCategory::BanksCorporations)] = unloadedText();
    showBlacklistCounts();
}

QString BlacklistSet::loadBlacklist(BlacklistCategory category)
{
    Blacklist &list = m_lists[blacklistIndex(category)];
    list.clear();
    m_spans.reset();
    BlacklistFile::Contents contents = BlacklistFile::read(filePath(category));
    list.setEntries(std::move(contents.entries));
    reloadFeeds();
    showBlacklistCounts();
    setStatus(category, contents.ok ? loadedText() : unloadedText());
    return contents.problem;
}

void BlacklistSet::unloadBlacklist(BlacklistCategory category)
{
    m_lists[blacklistIndex(category)].clear();
    m_spans.reset();
    setStatus(category, unloadedText());
    showBlacklistCounts();
}

void BlacklistSet::unloadAllBlacklists()
{
    m_spans.reset();
    for (const BlacklistCategory category : kAllBlacklists) {
        m_lists[blacklistIndex(category)].clear();
        m_statuses[blacklistIndex(category)] = unloadedText();
    }
    m_feeds.clear();
    showBlacklistCounts();
}

void BlacklistSet::showBlacklistCounts()
{
    for (const BlacklistCategory category : kAllBlacklists) {
        const int i = blacklistIndex(category);
        m_countCaptions[i] = QString::number(m_lists[i].size()) + blacklistCountSuffix(category);
    }
    qsizetype feedEntries = 0;
    for (const FeedBlacklist &feed : m_feeds)
        feedEntries += feed.list().size();
    m_feedCountCaption = m_feeds.isEmpty()
                             ? QString()
                             : QString::number(feedEntries) + QStringLiteral(" (Feed lists) ");
    Q_EMIT captionsChanged();
}

void BlacklistSet::emptyList(BlacklistCategory category)
{
    m_lists[blacklistIndex(category)].clear();
    m_spans.reset();
}

const Blacklist &BlacklistSet::list(BlacklistCategory category) const
{
    return m_lists[blacklistIndex(category)];
}

const AddressSpanSet &BlacklistSet::addressSpans() const
{
    if (!m_spans) {
        std::vector<AddressSpanSet::Span> spans;
        for (const Blacklist &list : m_lists) {
            for (const AddressRange &range : list.ranges())
                spans.push_back({range.first, range.last});
        }
        for (const FeedBlacklist &feed : m_feeds) {
            for (const AddressRange &range : feed.list().ranges())
                spans.push_back({range.first, range.last});
        }
        m_spans = AddressSpanSet::from(std::move(spans));
    }
    return *m_spans;
}

QString BlacklistSet::countCaption(BlacklistCategory category) const
{
    return m_countCaptions[blacklistIndex(category)];
}

QString BlacklistSet::listStatus(BlacklistCategory category) const
{
    return m_statuses[blacklistIndex(category)];
}

QString BlacklistSet::filePath(BlacklistCategory category) const
{
    return QDir(m_programFolder).filePath(blacklistFileName(category));
}

QStringList BlacklistSet::feedStatusLines() const
{
    QStringList lines;
    for (const FeedBlacklist &feed : m_feeds)
        lines.append(feed.statusLine());
    return lines;
}

void BlacklistSet::reloadFeeds()
{
    QList<AddressRange> userRanges;
    for (const Blacklist &list : m_lists)
        userRanges.append(list.ranges());
    m_feeds = FeedBlacklist::loadAll(m_programFolder, userRanges, updateServerAddress());
    m_spans.reset();
}

// The update server, when UpdateServer.txt names it by its address: a feed
// must not cut the program off from its own updates.
std::optional<IpAddress> BlacklistSet::updateServerAddress() const
{
    const QString base = SettingsStore(m_programFolder)
                             .readValue(settings_schema::updateServer.name())
                             .value_or(QString());
    const std::string host = QUrl(base.trimmed()).host().toStdString();
    if (std::optional<IpAddress> v4 = IpAddress::parseIpv4(host))
        return v4;
    return IpAddress::parseIpv6(host);
}

void BlacklistSet::setStatus(BlacklistCategory category, const QString &status)
{
    m_statuses[blacklistIndex(category)] = status;
    Q_EMIT captionsChanged();
}

} // namespace brindle
