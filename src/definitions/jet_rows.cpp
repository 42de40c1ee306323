#include "definitions/jet_rows.h"

#include <QtEndian>

#include <algorithm>

namespace brindle::jet {

namespace {

void appendU16(QByteArray &buffer, quint16 value)
{
    char bytes[2];
    qToLittleEndian<quint16>(value, bytes);
    buffer.append(bytes, 2);
}

} // namespace

void putU16(QByteArray &buffer, qsizetype offset, quint16 value)
{
    qToLittleEndian<quint16>(value, buffer.data() + offset);
}

void putU32(QByteArray &buffer, qsizetype offset, quint32 value)
{
    qToLittleEndian<quint32>(value, buffer.data() + offset);
}

QByteArray encodeRow(const QList<Column> &columns, const QList<Cell> &cells)
{
    QByteArray row;
    appendU16(row, static_cast<quint16>(columns.size()));

    int fixedSize = 0;
    int varCount = 0;
    for (const Column &column : columns) {
        if (column.fixed)
            fixedSize = std::max(fixedSize, column.fixedOffset + column.size);
        else
            ++varCount;
    }
    const qsizetype fixedStart = row.size();
    row.append(fixedSize, '\0');
    QList<quint16> varOffsets(varCount, 0);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].fixed && cells[i].present)
            row.replace(fixedStart + columns[i].fixedOffset, cells[i].bytes.size(), cells[i].bytes);
    }
    for (int varIndex = 0; varIndex < varCount; ++varIndex) {
        varOffsets[varIndex] = static_cast<quint16>(row.size());
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (!columns[i].fixed && columns[i].varIndex == varIndex && cells[i].present)
                row.append(cells[i].bytes);
        }
    }
    if (varCount > 0) {
        appendU16(row, static_cast<quint16>(row.size()));
        for (int varIndex = varCount - 1; varIndex >= 0; --varIndex)
            appendU16(row, varOffsets[varIndex]);
        appendU16(row, static_cast<quint16>(varCount));
    }
    QByteArray nullMask((columns.size() + 7) / 8, '\0');
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (cells[i].present)
            nullMask[i / 8] = static_cast<char>(nullMask[i / 8] | (1 << (i % 8)));
    }
    row.append(nullMask);
    return row;
}

DataPage::DataPage(quint32 ownerPage) : m_page(kPageSize, '\0')
{
    m_page[0] = kDataPageType;
    m_page[1] = 0x01;
    putU32(m_page, kDataOwnerOffset, ownerPage);
    update();
}

bool DataPage::fits(qsizetype rowSize) const
{
    return m_rowCount < kMaxRowsPerPage &&
           m_rowStart - rowSize >= kDataHeaderSize + 2 * (m_rowCount + 1);
}

int DataPage::add(const QByteArray &row)
{
    m_rowStart -= static_cast<int>(row.size());
    m_page.replace(m_rowStart, row.size(), row);
    putU16(m_page, kDataHeaderSize + 2 * m_rowCount, static_cast<quint16>(m_rowStart));
    ++m_rowCount;
    update();
    return m_rowCount - 1;
}

void DataPage::update()
{
    putU16(m_page, kDataRowCountOffset, static_cast<quint16>(m_rowCount));
    putU16(m_page, kDataFreeSpaceOffset,
           static_cast<quint16>(m_rowStart - kDataHeaderSize - 2 * m_rowCount));
}

} // namespace brindle::jet
