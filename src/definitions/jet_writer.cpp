#include "definitions/jet_writer.h"

#include "definitions/failure.h"
#include "definitions/jet_format.h"
#include "definitions/jet_header.h"
#include "definitions/jet_rows.h"
#include "definitions/jet_table_check.h"
#include "platform/safe_file_writer.h"

#include <QFileInfo>

#include <algorithm>

namespace brindle {

namespace {

using namespace jet;

// Table definition pages.
constexpr int kTdefLengthOffset = 8;
constexpr int kTdefRowCountOffset = 16;
constexpr int kTdefTableTypeOffset = 40;
constexpr int kTdefMaxColumnsOffset = 41;
constexpr int kTdefVarColumnsOffset = 43;
constexpr int kTdefColumnsOffset = 45;
constexpr int kTdefUsageMapOffset = 55;
constexpr int kTdefFreeMapOffset = 59;
constexpr int kTdefColumnStart = 63;
constexpr int kColumnEntrySize = 25;
constexpr char kUserTable = 0x4e;
constexpr char kSystemTable = 0x53;

// Column flags.
constexpr quint8 kColumnFixed = 0x01;
constexpr quint8 kColumnNullable = 0x02;
constexpr quint8 kTextCompressible = 0x01;

// Catalog.
constexpr quint32 kFirstMapPage = 1;
constexpr int kMaxCatalogNameLength = 128;

// A type-0 usage map in one row: map type, first page, then one bit per page.
constexpr int kUsageMapHeaderSize = 5;
constexpr qsizetype kMaxPagesPerTable = qsizetype(kMaxRowSize - kUsageMapHeaderSize) * 8;

struct TableLayout {
    QString name;
    bool system = false;
    QList<Column> columns;
    QList<QByteArray> rows;
    quint32 definitionPage = 0;
    quint32 firstDataPage = 0;
    quint32 dataPageCount = 0;
    quint32 usageMapPointer = 0;
    quint32 freeMapPointer = 0;
};

QByteArray buildDefinitionPage(const TableLayout &table)
{
    QByteArray page(kPageSize, '\0');
    page[0] = jet::kTableDefinitionPageType;
    page[1] = 0x01;
    const auto columnCount = static_cast<quint16>(table.columns.size());
    const auto varCount = static_cast<quint16>(std::count_if(
        table.columns.cbegin(), table.columns.cend(), [](const Column &c) { return !c.fixed; }));
    putU32(page, kTdefRowCountOffset, static_cast<quint32>(table.rows.size()));
    page[kTdefTableTypeOffset] = table.system ? kSystemTable : kUserTable;
    putU16(page, kTdefMaxColumnsOffset, columnCount);
    putU16(page, kTdefVarColumnsOffset, varCount);
    putU16(page, kTdefColumnsOffset, columnCount);
    putU32(page, kTdefUsageMapOffset, table.usageMapPointer);
    putU32(page, kTdefFreeMapOffset, table.freeMapPointer);

    qsizetype pos = kTdefColumnStart;
    for (quint16 number = 0; number < columnCount; ++number) {
        const Column &column = table.columns[number];
        page[pos] = static_cast<char>(column.type);
        putU16(page, pos + 5, number);
        putU16(page, pos + 7, column.fixed ? 0 : column.varIndex);
        putU16(page, pos + 9, number);
        if (column.type == kTypeText)
            putU16(page, pos + 11, jet::kGeneralSortOrder);
        page[pos + 15] = static_cast<char>((column.fixed ? kColumnFixed : 0) | kColumnNullable);
        page[pos + 16] = static_cast<char>(column.type == kTypeText ? kTextCompressible : 0);
        putU16(page, pos + 21, column.fixed ? column.fixedOffset : 0);
        putU16(page, pos + 23, column.size);
        pos += kColumnEntrySize;
    }
    for (const Column &column : table.columns) {
        const QByteArray name = jet::encodeUtf16(column.name);
        putU16(page, pos, static_cast<quint16>(name.size()));
        page.replace(pos + 2, name.size(), name);
        pos += 2 + name.size();
    }
    putU16(page, pos, 0xffff); // no long-value columns follow
    pos += 2;
    putU16(page, 2, static_cast<quint16>(kPageSize - pos));
    putU32(page, kTdefLengthOffset, static_cast<quint32>(pos - kTdefLengthOffset));
    return page;
}

QList<Column> catalogColumns()
{
    return {
        {QStringLiteral("Id"), kTypeLong, 4, true, 0, 0},
        {QStringLiteral("ParentId"), kTypeLong, 4, true, 4, 0},
        {QStringLiteral("Name"), kTypeText, 2 * kMaxCatalogNameLength, false, 0, 0},
        {QStringLiteral("Type"), kTypeInt, 2, true, 8, 0},
        {QStringLiteral("Flags"), kTypeLong, 4, true, 10, 0},
        {QStringLiteral("LvProp"), kTypeOle, 0, false, 0, 1},
    };
}

Cell longCell(quint32 value)
{
    QByteArray bytes(4, '\0');
    putU32(bytes, 0, value);
    return {true, bytes};
}

QByteArray catalogRow(const QList<Column> &columns, quint32 definitionPage, const QString &name,
                      quint32 flags)
{
    QByteArray type(2, '\0');
    putU16(type, 0, static_cast<quint16>(jet::kObjectTypeTable));
    return encodeRow(columns,
                     {longCell(definitionPage), longCell(0), Cell{true, jet::encodeText(name)},
                      Cell{true, type}, longCell(flags), Cell{}});
}

// Lays the rows of one table onto new pages appended to `pages`.
bool appendDataPages(TableLayout &table, QList<QByteArray> &pages, QString *error)
{
    table.firstDataPage = static_cast<quint32>(pages.size());
    DataPage current(table.definitionPage);
    for (const QByteArray &row : table.rows) {
        if (!current.fits(row.size())) {
            pages.append(current.bytes());
            current = DataPage(table.definitionPage);
        }
        current.add(row);
    }
    if (!current.isEmpty())
        pages.append(current.bytes());
    table.dataPageCount = static_cast<quint32>(pages.size()) - table.firstDataPage;
    if (table.dataPageCount == 0)
        table.firstDataPage = 0;
    if (table.dataPageCount > kMaxPagesPerTable)
        return failWith(
            error,
            QStringLiteral("table %1 is too large for one file").arg(jet::quoted(table.name)));
    return true;
}

QByteArray usageMap(const TableLayout &table)
{
    QByteArray map(kUsageMapHeaderSize + std::max<qsizetype>(1, (table.dataPageCount + 7) / 8),
                   '\0');
    putU32(map, 1, table.firstDataPage);
    for (quint32 i = 0; i < table.dataPageCount; ++i)
        map[kUsageMapHeaderSize + i / 8] =
            static_cast<char>(map[kUsageMapHeaderSize + i / 8] | (1 << (i % 8)));
    return map;
}

// Usage maps live as rows of map pages (data pages owned by no table);
// the first is page 1, further ones are appended when it fills up.
void placeUsageMaps(QList<TableLayout> &layouts, QList<QByteArray> &pages)
{
    quint32 mapPageNumber = kFirstMapPage;
    DataPage mapPage(0);
    auto place = [&](const QByteArray &record) {
        if (!mapPage.fits(record.size())) {
            pages[mapPageNumber] = mapPage.bytes();
            mapPageNumber = static_cast<quint32>(pages.size());
            pages.append(QByteArray());
            mapPage = DataPage(0);
        }
        const int row = mapPage.add(record);
        return (mapPageNumber << 8) | static_cast<quint32>(row);
    };
    const QByteArray emptyFreeMap(kUsageMapHeaderSize + 1, '\0');
    for (TableLayout &table : layouts) {
        table.usageMapPointer = place(usageMap(table));
        table.freeMapPointer = place(emptyFreeMap);
    }
    pages[mapPageNumber] = mapPage.bytes();
}

TableLayout userLayout(const JetTable &table, quint32 definitionPage)
{
    TableLayout layout;
    layout.name = table.name;
    layout.definitionPage = definitionPage;
    for (qsizetype i = 0; i < table.columns.size(); ++i)
        layout.columns.append({table.columns[i], kTypeText, 2 * JetWriter::kMaxTextLength, false, 0,
                               static_cast<quint16>(i)});
    layout.rows.reserve(table.rows.size());
    QList<Cell> cells(table.columns.size());
    for (const QStringList &values : table.rows) {
        for (qsizetype i = 0; i < values.size(); ++i)
            cells[i] = Cell{true, jet::encodeText(values[i])};
        layout.rows.append(encodeRow(layout.columns, cells));
    }
    return layout;
}

} // namespace

QDateTime JetWriter::fixedCreationDate()
{
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0));
}

QByteArray JetWriter::build(const QList<JetTable> &tables, const QString &password, QString *error)
{
    return build(tables, password, fixedCreationDate(), error);
}

bool JetWriter::write(const QString &filePath, const QList<JetTable> &tables,
                      const QString &password, QString *error)
{
    return write(filePath, tables, password, fixedCreationDate(), error);
}

QByteArray JetWriter::build(const QList<JetTable> &tables, const QString &password,
                            const QDateTime &created, QString *error)
{
    if (!jet::checkTables(tables, password, error))
        return {};

    // Page 0 header, page 1 usage maps, page 2 catalog, then one definition
    // page per table, then the data pages.
    QList<QByteArray> pages(3 + tables.size());
    QList<TableLayout> layouts;
    TableLayout catalog;
    catalog.name = QStringLiteral("MSysObjects");
    catalog.system = true;
    catalog.definitionPage = jet::kCatalogPage;
    catalog.columns = catalogColumns();
    catalog.rows.append(
        catalogRow(catalog.columns, jet::kCatalogPage, catalog.name, jet::kSystemObjectFlags));
    layouts.append(catalog);
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const auto definitionPage = static_cast<quint32>(3 + i);
        layouts[0].rows.append(catalogRow(catalog.columns, definitionPage, tables[i].name, 0));
        layouts.append(userLayout(tables[i], definitionPage));
    }
    for (TableLayout &layout : layouts) {
        for (qsizetype r = 0; r < layout.rows.size(); ++r) {
            if (layout.rows[r].size() > kMaxRowSize) {
                failWith(error, QStringLiteral("table %1, row %2 is too long for one page")
                                    .arg(jet::quoted(layout.name))
                                    .arg(r + 1));
                return {};
            }
        }
        if (!appendDataPages(layout, pages, error))
            return {};
        layout.rows.squeeze();
    }
    placeUsageMaps(layouts, pages);
    for (const TableLayout &layout : layouts)
        pages[layout.definitionPage] = buildDefinitionPage(layout);
    pages[0] = JetHeader::build(password, jet::oleDate(created));

    QByteArray file;
    file.reserve(pages.size() * kPageSize);
    for (const QByteArray &page : pages)
        file.append(page);
    return file;
}

bool JetWriter::write(const QString &filePath, const QList<JetTable> &tables,
                      const QString &password, const QDateTime &created, QString *error)
{
    const QByteArray contents = build(tables, password, created, error);
    if (contents.isEmpty())
        return false;
    QString problem;
    if (!SafeFileWriter::replace(filePath, contents, &problem))
        return failWith(error, QStringLiteral("%1 cannot be written: %2")
                                   .arg(jet::quoted(QFileInfo(filePath).fileName()), problem));
    return true;
}

} // namespace brindle
