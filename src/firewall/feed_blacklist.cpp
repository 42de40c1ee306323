/*
 * Turns the feed files of a program folder into blacklists, leaving out entries that could cut
 * connections to reserved addresses or to the update server. Loading picks the files and hands the
 * text of each to the parser, which tests entries one by one and keeps a count of those it drops.
 * The user's ranges override that test, so the result depends on them as well as on the files:
 * when they change, the feeds have to be loaded again.
 */
#include "firewall/feed_blacklist.h"

#include <QDir>
#include <QFile>
#include <QObject>

#include <array>

namespace brindle {

namespace {

// Loopback, link-local, private, shared, documentation, multicast and other
// reserved blocks (RFC 6890 and its IPv6 counterparts).
const QList<AddressRange> &shelteredRanges()
{
    static const QList<AddressRange> ranges = [] {
        static constexpr std::array kBlocks = {
            u"0.0.0.0/8",      u"10.0.0.0/8",    u"100.64.0.0/10",   u"127.0.0.0/8",
            u"169.254.0.0/16", u"172.16.0.0/12", u"192.0.0.0/24",    u"192.0.2.0/24",
            u"192.168.0.0/16", u"198.18.0.0/15", u"198.51.100.0/24", u"203.0.113.0/24",
            u"224.0.0.0/3",    u"::/127",        u"fc00::/7",        u"fe80::/10",
            u"ff00::/8",       u"2001:db8::/32", u"64:ff9b:1::/48",  u"100::/64"};
        QList<AddressRange> list;
        // The parse result is dereferenced unchecked, so a block added above must be one that
        // fromEntry accepts.
        for (const char16_t *block : kBlocks)
            list.append(*AddressRange::fromEntry(QStringView(block)));
        return list;
    }();
    return ranges;
}

bool overlaps(const AddressRange &a, const AddressRange &b)
{
    return a.first <= b.last && b.first <= a.last;
}

bool namedBy(const AddressRange &range, const QList<AddressRange> &userRanges)
{
    for (const AddressRange &user : userRanges)
        if (user.first <= range.first && range.last <= user.last)
            return true;
    return false;
}

} // namespace

QString FeedBlacklist::folderName()
{
    return QStringLiteral("signatures");
}

QString FeedBlacklist::fileSuffix()
{
    return QStringLiteral(".netset");
}

bool FeedBlacklist::isSheltered(const AddressRange &range, std::optional<IpAddress> updateServer)
{
    if (updateServer && range.contains(*updateServer))
        return true;
    for (const AddressRange &block : shelteredRanges())
        if (overlaps(range, block))
            return true;
    return false;
}

QList<FeedBlacklist> FeedBlacklist::loadAll(const QString &programFolder,
                                            const QList<AddressRange> &userRanges,
                                            std::optional<IpAddress> updateServer)
{
    QList<FeedBlacklist> feeds;
    const QDir folder(QDir(programFolder).filePath(folderName()));
    // A missing folder gives no names, and so no feeds.
    const QStringList names =
        folder.entryList({u'*' + fileSuffix()}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &name : names) {
        QFile file(folder.filePath(name));
        // A feed is a list of addresses: 64 MB is far beyond the largest one published.
        if (file.open(QIODevice::ReadOnly) && file.size() <= (qint64(64) << 20))
            feeds.append(fromText(name, file.readAll(), userRanges, updateServer));
    }
    return feeds;
}

FeedBlacklist FeedBlacklist::fromText(const QString &fileName, QByteArrayView text,
                                      const QList<AddressRange> &userRanges,
                                      std::optional<IpAddress> updateServer)
{
    FeedBlacklist feed;
    feed.m_fileName = fileName;
    QStringList kept;
    for (const QByteArray &rawLine : text.toByteArray().split('\n')) {
        const qsizetype comment = rawLine.indexOf('#');
        // Trimming also removes the carriage return of files with Windows line ends.
        const QString entry =
            QString::fromLatin1(comment < 0 ? rawLine : rawLine.left(comment)).trimmed();
        if (entry.isEmpty())
            continue;
        const std::optional<AddressRange> range = AddressRange::fromEntry(entry);
        // An entry that does not parse has no range to test, so it is kept and not counted as
        // skipped.
        if (range && isSheltered(*range, updateServer) && !namedBy(*range, userRanges)) {
            ++feed.m_skipped;
            continue;
        }
        kept.append(entry);
    }
    feed.m_list.setEntries(std::move(kept));
    return feed;
}

QString FeedBlacklist::statusLine() const
{
    return QObject::tr("-- Feed list %1 loaded: %2 entries, %3 skipped (loopback, link-local, "
                       "private or reserved addresses, or the update server)")
        .arg(m_fileName)
        .arg(m_list.size())
        .arg(m_skipped);
}

} // namespace brindle
