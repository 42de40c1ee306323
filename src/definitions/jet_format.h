#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

// Facts of the Jet 4 file format that both JetDatabase (the reader) and
// JetWriter rely on. Keeping them in one place means a file the writer makes
// is read back under the same assumptions.
namespace brindle::jet {

// Every Jet 4 file is a sequence of pages of this size.
inline constexpr int kPageSize = 4096;

// The first byte of a page says what it holds.
inline constexpr char kDataPageType = 0x01;
inline constexpr char kTableDefinitionPageType = 0x02;

// The definition page of MSysObjects, the catalog that lists every table.
inline constexpr quint32 kCatalogPage = 2;
// A catalog row's Id holds its table's definition page in the low three bytes.
inline constexpr quint32 kCatalogIdPageMask = 0x00ffffff;
// A catalog row's Type: the object type in the low seven bits, 1 for a table.
inline constexpr int kObjectTypeMask = 0x7f;
inline constexpr int kObjectTypeTable = 1;
// Catalog Flags marking Jet's own objects, which are not user tables.
inline constexpr quint32 kSystemObjectFlags = 0x80000002u;

// The "General" sort order, the one Access gives new databases and text columns.
inline constexpr quint16 kGeneralSortOrder = 0x0409;

// Jet 4 text is UTF-16LE; a value may instead start with the marker FF FE and
// hold runs of one-byte characters (U+0001..U+00FF) and two-byte characters,
// a zero byte switching between them.
QByteArray encodeText(const QString &text);
QString decodeText(QByteArrayView bytes);
// Plain UTF-16LE, as table and column names are stored.
QByteArray encodeUtf16(const QString &text);

// Jet's dates are OLE dates: days since 30 December 1899 with the time of day
// as the fraction (before that day, the fraction still counts forwards). The
// date and time are taken as they read, without converting the time zone.
double oleDate(const QDateTime &dateTime);

} // namespace brindle::jet
