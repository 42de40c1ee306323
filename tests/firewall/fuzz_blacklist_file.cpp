// libFuzzer target: the blacklist file reader and the index of the addresses
// and ranges its entries name. Beyond not crashing, the index must find for
// every address exactly the entries a plain walk through the list finds, in
// list order.
#include "firewall/address_range.h"
#include "firewall/blacklist.h"
#include "firewall/blacklist_file.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

using brindle::AddressRange;
using brindle::IpAddress;

// Lists longer than this are checked against the index's own promises only:
// the plain walk would make each run slow.
constexpr qsizetype kLongestWalkedList = 512;

IpAddress before(IpAddress address)
{
    if (address.low-- == 0)
        --address.high;
    return address;
}

IpAddress after(IpAddress address)
{
    if (++address.low == 0)
        ++address.high;
    return address;
}

// The input's first bytes as an address, so that the fuzzer steers one probe.
IpAddress addressFrom(const uint8_t *data, size_t size)
{
    IpAddress::Ipv6Bytes bytes{};
    for (size_t i = 0; i < bytes.size() && i < size; ++i)
        bytes[i] = data[i];
    return IpAddress::fromIpv6(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    brindle::Blacklist list;
    list.setEntries(brindle::BlacklistFile::parse(QByteArrayView(data, qsizetype(size))));

    QList<std::optional<AddressRange>> ranges;
    QList<IpAddress> probes{addressFrom(data, size)};
    for (const QString &entry : list.entries()) {
        ranges.append(AddressRange::fromEntry(brindle::Blacklist::trimmedEntry(entry)));
        if (const auto &range = ranges.constLast())
            probes += {range->first, range->last, before(range->first), after(range->last)};
    }
    for (const IpAddress &probe : std::as_const(probes)) {
        const QList<qsizetype> positions = list.positionsOf(probe);
        for (qsizetype i = 0; i < positions.size(); ++i) {
            const qsizetype at = positions.at(i);
            if (at < 0 || at >= list.size() || (i > 0 && positions.at(i - 1) >= at) ||
                !ranges.at(at) || !ranges.at(at)->contains(probe))
                __builtin_trap();
        }
        if (list.size() > kLongestWalkedList)
            continue;
        QList<qsizetype> walked;
        for (qsizetype at = 0; at < ranges.size(); ++at) {
            if (ranges.at(at) && ranges.at(at)->contains(probe))
                walked.append(at);
        }
        if (walked != positions)
            __builtin_trap();
    }
    return 0;
}
