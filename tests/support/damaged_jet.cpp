#include "support/damaged_jet.h"

#include "definitions/jet_format.h"

#include <QtEndian>

namespace brindle::test {

QByteArray withNumberOffThePage(QByteArray bytes)
{
    constexpr qsizetype kDefinitionPage = 3;
    constexpr qsizetype kFirstColumnType = 63; // in a Jet 4 table definition
    constexpr qsizetype kDataOwnerOffset = 4;
    constexpr char kLongInteger = 0x04;
    const qsizetype pages = bytes.size() / jet::kPageSize;
    if (pages <= kDefinitionPage)
        return {};
    bytes[kDefinitionPage * jet::kPageSize + kFirstColumnType] = kLongInteger;
    for (qsizetype page = kDefinitionPage + 1; page < pages; ++page) {
        const qsizetype base = page * jet::kPageSize;
        if (bytes.at(base) != jet::kDataPageType ||
            qFromLittleEndian<quint32>(bytes.constData() + base + kDataOwnerOffset) !=
                kDefinitionPage)
            continue;
        // The first row ends the page: its null mask (one byte for up to
        // eight columns), the count of variable columns, then their offsets,
        // the first column's last.
        const qsizetype firstOffset = base + jet::kPageSize - 1 - 2 - 2;
        qToLittleEndian<quint16>(0xf000, bytes.data() + firstOffset);
        return bytes;
    }
    return {};
}

} // namespace brindle::test
