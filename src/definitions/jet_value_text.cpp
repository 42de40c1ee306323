#include "definitions/jet_value_text.h"

#include "definitions/jet_format.h"

#include <QtEndian>

#include <glib.h>

#include <memory>

namespace brindle::jet {

namespace {

// A memo's 12-byte header: its length and flags, then where its text lies
// when it is not inline.
constexpr int kMemoHeaderSize = 12;
constexpr quint32 kMemoInline = 0x80000000u;
constexpr quint32 kMemoOneRow = 0x40000000u;
constexpr quint32 kMemoLengthMask = 0x00ffffffu;
// A long memo is a chain of rows on other pages; no definition comes near this.
constexpr int kMaxMemoRows = 1024;

// How many bytes a fixed-width type is read from; 0 for those of any length.
int widthOf(int type)
{
    switch (type) {
    case MDB_BYTE:
        return 1;
    case MDB_INT:
        return 2;
    case MDB_LONGINT:
    case MDB_FLOAT:
    case MDB_COMPLEX:
        return 4;
    case MDB_MONEY:
    case MDB_DOUBLE:
    case MDB_DATETIME:
        return 8;
    case MDB_REPID:
        return 16;
    case MDB_NUMERIC:
        return 17;
    default:
        return 0;
    }
}

QString takeText(char *text)
{
    const std::unique_ptr<char, decltype(&g_free)> owned(text, &g_free);
    return text ? QString::fromUtf8(text) : QString();
}

// The text of a memo kept outside the row: one row on another page, or a
// chain of rows each starting with the place of the next.
std::optional<QString> outOfRowMemo(MdbHandle &mdb, quint32 memoLength, quint32 firstRow,
                                    bool oneRow)
{
    QByteArray bytes;
    quint32 place = firstRow;
    for (int step = 0; step < kMaxMemoRows; ++step) {
        void *page = nullptr;
        int offset = 0;
        size_t length = 0;
        if (mdb_find_pg_row(&mdb, static_cast<int>(place), &page, &offset, &length) != 0 ||
            offset < 0 || qsizetype(offset) + qsizetype(length) > kPageSize)
            return std::nullopt;
        const char *row = static_cast<const char *>(page) + offset;
        if (oneRow)
            return decodeText(QByteArrayView(row, qsizetype(length)));
        if (length < 4)
            return std::nullopt;
        bytes.append(row + 4, qsizetype(length) - 4);
        if (quint32(bytes.size()) > memoLength)
            return std::nullopt;
        place = qFromLittleEndian<quint32>(row);
        if (place == 0)
            return decodeText(bytes);
    }
    return std::nullopt; // a chain that loops or never ends
}

std::optional<QString> memoText(MdbHandle &mdb, const char *value, int length)
{
    if (length < kMemoHeaderSize)
        return QString();
    const quint32 header = qFromLittleEndian<quint32>(value);
    if (header & kMemoInline)
        return decodeText(QByteArrayView(value + kMemoHeaderSize, length - kMemoHeaderSize));
    const quint32 firstRow = qFromLittleEndian<quint32>(value + 4);
    if (header & kMemoOneRow)
        return outOfRowMemo(mdb, 0, firstRow, true);
    if ((header & ~kMemoLengthMask) != 0)
        return std::nullopt; // flags Jet does not write
    return outOfRowMemo(mdb, header & kMemoLengthMask, firstRow, false);
}

} // namespace

std::optional<QString> valueText(MdbHandle &mdb, const MdbColumn &column)
{
    // A yes/no column keeps its value in the row's null bit, where libmdb
    // leaves it as the length.
    if (column.col_type == MDB_BOOL)
        return QString::fromUtf8(column.cur_value_len ? mdb.boolean_false_value
                                                      : mdb.boolean_true_value);
    const int start = column.cur_value_start;
    const int length = column.cur_value_len;
    if (length == 0)
        return QString();
    if (start < 0 || length < 0 || start > kPageSize - length)
        return std::nullopt;
    const char *value = reinterpret_cast<const char *>(mdb.pg_buf) + start;
    switch (column.col_type) {
    case MDB_TEXT:
        return decodeText(QByteArrayView(value, length));
    case MDB_MEMO:
        return memoText(mdb, value, length);
    case MDB_OLE:
        return QString(); // pictures and documents: no text to give
    case MDB_BINARY:
        return QString::fromLatin1(QByteArray(value, length).toHex());
    default:
        break;
    }
    const int width = widthOf(column.col_type);
    if (width == 0 || length < width)
        return std::nullopt;
    if (column.col_type == MDB_NUMERIC)
        return takeText(mdb_numeric_to_string(&mdb, start, column.col_scale, column.col_prec));
    return takeText(mdb_col_to_string(&mdb, mdb.pg_buf, start, column.col_type, length));
}

} // namespace brindle::jet
