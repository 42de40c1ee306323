// libFuzzer target: the blacklist file reader and the index built from it.
#include "firewall/blacklist.h"
#include "firewall/blacklist_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    brindle::Blacklist list;
    list.setEntries(brindle::BlacklistFile::parse(QByteArrayView(data, qsizetype(size))));
    for (qsizetype i = 0; i < list.size(); ++i) {
        for (const qsizetype at :
             list.positionsOf(brindle::Blacklist::trimmedEntry(list.entry(i)))) {
            if (at < 0 || at >= list.size())
                __builtin_trap();
        }
    }
    return 0;
}
