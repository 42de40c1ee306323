#pragma once

#include "firewall/address_range.h"
#include "firewall/blacklist.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace brindle {

// One feed list the definition set carries ("signatures/*.netset"), in the
// netset form public IP feeds publish: "#" starts a comment, one address or
// CIDR range a line. Feeds hold ranges no connection should ever be ended
// for (one well-known feed lists 10.0.0.0/8 and 192.168.0.0/16): an entry
// that touches loopback, link-local, private or reserved addresses, or the
// update server's address, is skipped unless one of the user's own three
// lists names it.
class FeedBlacklist {
public:
    static QString folderName(); // "signatures", beside the hash lists
    static QString fileSuffix(); // ".netset"

    // The feeds of a program folder, in name order.
    static QList<FeedBlacklist> loadAll(const QString &programFolder,
                                        const QList<AddressRange> &userRanges,
                                        std::optional<IpAddress> updateServer);
    static FeedBlacklist fromText(const QString &fileName, QByteArrayView text,
                                  const QList<AddressRange> &userRanges,
                                  std::optional<IpAddress> updateServer);

    // Whether no feed may end a connection to an address of the range.
    static bool isSheltered(const AddressRange &range, std::optional<IpAddress> updateServer);

    const QString &fileName() const { return m_fileName; }
    const Blacklist &list() const { return m_list; }
    qsizetype skipped() const { return m_skipped; }
    // "-- Feed list X: N entries, M skipped ..."; for the Firewall's status box.
    QString statusLine() const;

private:
    QString m_fileName;
    Blacklist m_list;
    qsizetype m_skipped = 0;
};

} // namespace brindle
