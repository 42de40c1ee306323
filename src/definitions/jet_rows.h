#pragma once

#include "definitions/jet_format.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// The writer's rows and data pages: how one row of values is encoded, and how
// rows fill a page. The writer's table definitions, catalog and usage maps are
// built from these.
namespace brindle::jet {

// Data pages: type, a constant 1, free space, owning table definition page,
// four reserved bytes, then the row count and the row offsets.
inline constexpr int kDataFreeSpaceOffset = 2;
inline constexpr int kDataOwnerOffset = 4;
inline constexpr int kDataRowCountOffset = 12;
inline constexpr int kDataHeaderSize = 14;
inline constexpr int kMaxRowsPerPage = 255; // a page-row pointer keeps the row in one byte
inline constexpr int kMaxRowSize = kPageSize - kDataHeaderSize - 2;

// Column types and flags.
inline constexpr quint8 kTypeInt = 0x03;
inline constexpr quint8 kTypeLong = 0x04;
inline constexpr quint8 kTypeText = 0x0a;
inline constexpr quint8 kTypeOle = 0x0b;

struct Column {
    QString name;
    quint8 type = kTypeText;
    quint16 size = 0;
    bool fixed = false;
    quint16 fixedOffset = 0;
    quint16 varIndex = 0;
};

// One value of a row: absent means null.
struct Cell {
    bool present = false;
    QByteArray bytes;
};

void putU16(QByteArray &buffer, qsizetype offset, quint16 value);
void putU32(QByteArray &buffer, qsizetype offset, quint32 value);

// Row layout: column count, fixed-length area, variable-length values, the
// end-of-data offset, the variable offsets last to first, their count, and a
// null mask with one bit per column (set = has a value).
QByteArray encodeRow(const QList<Column> &columns, const QList<Cell> &cells);

// A data page being filled from the end towards its header.
class DataPage {
public:
    explicit DataPage(quint32 ownerPage);

    bool fits(qsizetype rowSize) const;
    // The row's number on this page.
    int add(const QByteArray &row);
    bool isEmpty() const { return m_rowCount == 0; }
    const QByteArray &bytes() const { return m_page; }

private:
    void update();

    QByteArray m_page;
    int m_rowStart = kPageSize;
    int m_rowCount = 0;
};

} // namespace brindle::jet
