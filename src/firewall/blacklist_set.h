#pragma once

#include "firewall/address_span_set.h"
#include "firewall/blacklist.h"
#include "firewall/blacklist_category.h"
#include "firewall/feed_blacklist.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace brindle {

// The three IP blacklists, with what the Firewall page shows of them: a count
// caption per list ("12 (Microsoft) ") and a status caption ("Loaded" or
// "Unloaded"). The captions are state of their own, not views of the lists:
// turning the blocker off empties the Microsoft list and leaves its caption.
class BlacklistSet : public QObject {
    Q_OBJECT
public:
    static QString loadedText();   // "Loaded"
    static QString unloadedText(); // "Unloaded"

    explicit BlacklistSet(QString programFolder, QObject *parent = nullptr);

    // Start-up: every list empty, every count 0, and the status captions
    // Unloaded, Loaded, Unloaded for Microsoft, Spyware, Banks/Corporations.
    void resetForStartup();

    // Refills the list from its file. On success the status caption reads
    // "Loaded"; a file that cannot be read leaves the list empty, its status
    // "Unloaded", and returns why. The counts are shown either way.
    QString loadBlacklist(BlacklistCategory category);
    void unloadBlacklist(BlacklistCategory category);
    void unloadAllBlacklists();
    // Rewrites the three count captions, and the feeds' one, from the
    // current list sizes.
    void showBlacklistCounts();
    // Empties a list and touches no caption (the blocker being turned off).
    void emptyList(BlacklistCategory category);

    const Blacklist &list(BlacklistCategory category) const;
    // The feed lists of the definition set, loaded whenever one of the three
    // lists is (what those name decides which feed entries are kept).
    const QList<FeedBlacklist> &feeds() const { return m_feeds; }
    // One status line per feed, from its last load.
    QStringList feedStatusLines() const;
    // Every address the three lists hold now, as the privileged helper is
    // sent them.
    const AddressSpanSet &addressSpans() const;
    QString countCaption(BlacklistCategory category) const;
    // What the feed lists hold, beside the three counts ("120 (Feed lists) ");
    // empty when no feed is loaded. Written with the three count captions.
    QString feedCountCaption() const { return m_feedCountCaption; }
    QString listStatus(BlacklistCategory category) const;
    QString filePath(BlacklistCategory category) const;

Q_SIGNALS:
    // A count or status caption changed.
    void captionsChanged();

private:
    void setStatus(BlacklistCategory category, const QString &status);
    void reloadFeeds();
    std::optional<IpAddress> updateServerAddress() const;

    QString m_programFolder;
    std::array<Blacklist, 3> m_lists;
    std::array<QString, 3> m_countCaptions;
    QString m_feedCountCaption;
    std::array<QString, 3> m_statuses;
    QList<FeedBlacklist> m_feeds;
    mutable std::optional<AddressSpanSet> m_spans; // made when first asked for after a change
};

} // namespace brindle
