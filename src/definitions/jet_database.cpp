#include "definitions/jet_database.h"

#include "definitions/jet_format.h"
#include "definitions/jet_header.h"
#include "definitions/jet_value_text.h"

#include <QFile>
#include <QFileInfo>

#include <glib.h>
#include <mdbtools.h>

#include <vector>

namespace brindle {

namespace {

struct TableDefDeleter {
    void operator()(MdbTableDef *table) const { mdb_free_tabledef(table); }
};
using TableDefPtr = std::unique_ptr<MdbTableDef, TableDefDeleter>;

void report(QString *error, JetDatabase::OpenFailure *failure, JetDatabase::OpenFailure kind,
            const QString &message)
{
    if (error)
        *error = message;
    if (failure)
        *failure = kind;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Reads the rows of an opened table. No column is bound: libmdb only finds
// where each value lies, and valueText reads it from the page after checking
// that it lies there.
bool readTableRows(MdbHandle *mdb, MdbTableDef *def, const QString &displayName,
                   const QString &table, const QStringList &columns,
                   const JetDatabase::RowHandler &onRow, QString *error)
{
    std::vector<const MdbColumn *> wantedColumns;
    for (const QString &wanted : columns) {
        const MdbColumn *found = nullptr;
        for (guint i = 0; i < def->columns->len && !found; ++i) {
            auto *column = static_cast<const MdbColumn *>(g_ptr_array_index(def->columns, i));
            if (QString::fromUtf8(column->name).compare(wanted, Qt::CaseInsensitive) == 0)
                found = column;
        }
        if (!found) {
            if (error)
                *error = displayName + QStringLiteral(": table ") + quoted(table) +
                         QStringLiteral(" has no column ") + quoted(wanted);
            return false;
        }
        wantedColumns.push_back(found);
    }

    // A table whose page usage map could not be read has none, and libmdb
    // would follow that null map on the first row: the file is damaged.
    if (!def->usage_map || def->map_sz == 0) {
        if (error)
            *error = displayName + QStringLiteral(": table ") + quoted(table) +
                     QStringLiteral(" is damaged: its page map cannot be read");
        return false;
    }
    mdb_rewind_table(def);
    QStringList values;
    values.reserve(columns.size());
    quint64 rowsRead = 0;
    while (mdb_fetch_row(def)) {
        values.clear();
        for (const MdbColumn *column : wantedColumns) {
            std::optional<QString> value = jet::valueText(*mdb, *column);
            if (!value) {
                if (error)
                    *error = displayName + QStringLiteral(" is damaged: a row of table ") +
                             quoted(table) + QStringLiteral(" runs off its page");
                return false;
            }
            values.append(std::move(*value));
        }
        ++rowsRead;
        if (!onRow(values))
            return true;
    }
    // The table definition counts its rows; fewer rows found means pages
    // were lost or overwritten.
    if (def->num_rows != 0 && rowsRead != def->num_rows) {
        if (error)
            *error = displayName + QStringLiteral(" is damaged: table ") + quoted(table) +
                     QStringLiteral(" has lost rows");
        return false;
    }
    return true;
}

} // namespace

struct JetDatabase::Handle {
    QByteArray contents; // libmdb reads straight from this buffer: it must outlive mdb
    MdbHandle *mdb = nullptr;
    QString displayName;
    // The tables of MSysObjects. Read here rather than by mdb_read_catalog,
    // which also parses every object's property blob and can spin for
    // minutes on a damaged one; the properties are not needed.
    std::vector<std::unique_ptr<MdbCatalogEntry>> tables;

    ~Handle()
    {
        if (mdb)
            mdb_close(mdb);
    }

    bool readCatalog(QString *error)
    {
        MdbCatalogEntry catalog{};
        catalog.mdb = mdb;
        catalog.object_type = MDB_TABLE;
        catalog.table_pg = jet::kCatalogPage;
        qstrncpy(catalog.object_name, "MSysObjects", sizeof(catalog.object_name));
        TableDefPtr def(mdb_read_table(&catalog));
        if (!def || !mdb_read_columns(def.get()))
            return false;
        const QStringList columns = {QStringLiteral("Id"), QStringLiteral("Name"),
                                     QStringLiteral("Type"), QStringLiteral("Flags")};
        return readTableRows(
            mdb, def.get(), displayName, QStringLiteral("MSysObjects"), columns,
            [this](const QStringList &values) {
                if ((values.at(2).toInt() & jet::kObjectTypeMask) != jet::kObjectTypeTable)
                    return true;
                auto entry = std::make_unique<MdbCatalogEntry>();
                *entry = MdbCatalogEntry{};
                entry->mdb = mdb;
                entry->object_type = MDB_TABLE;
                entry->table_pg =
                    static_cast<unsigned long>(values.at(0).toLongLong() & jet::kCatalogIdPageMask);
                entry->flags = static_cast<int>(values.at(3).toLongLong());
                qstrncpy(entry->object_name, values.at(1).toUtf8().constData(),
                         sizeof(entry->object_name));
                const bool system =
                    (static_cast<quint32>(entry->flags) & jet::kSystemObjectFlags) != 0;
                if (!system || entry->table_pg != jet::kCatalogPage)
                    tables.push_back(std::move(entry));
                return true;
            },
            error);
    }

    MdbCatalogEntry *findTable(const QString &name) const
    {
        for (const auto &entry : tables) {
            if (QString::fromUtf8(entry->object_name).compare(name, Qt::CaseInsensitive) == 0)
                return entry.get();
        }
        return nullptr;
    }

    // The table with its columns read, or null with *error.
    TableDefPtr openTable(const QString &name, QString *error) const
    {
        MdbCatalogEntry *entry = findTable(name);
        if (!entry) {
            if (error)
                *error = displayName + QStringLiteral(" has no table ") + quoted(name);
            return nullptr;
        }
        TableDefPtr table(mdb_read_table(entry));
        if (!table || !mdb_read_columns(table.get())) {
            if (error)
                *error = displayName + QStringLiteral(" is damaged: table ") + quoted(name) +
                         QStringLiteral(" cannot be read");
            return nullptr;
        }
        return table;
    }
};

JetDatabase::JetDatabase(std::unique_ptr<Handle> handle) : m_handle(std::move(handle))
{
}

JetDatabase::~JetDatabase() = default;

std::unique_ptr<JetDatabase> JetDatabase::open(const QString &filePath, const QString &password,
                                               QString *error, OpenFailure *failure)
{
    report(error, failure, OpenFailure::None, QString());
    const QString name = quoted(QFileInfo(filePath).fileName());
    QFile file(filePath);
    if (!file.exists()) {
        report(error, failure, OpenFailure::Missing, name + QStringLiteral(" is missing"));
        return nullptr;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        report(error, failure, OpenFailure::Unreadable,
               name + QStringLiteral(" cannot be read: ") + file.errorString());
        return nullptr;
    }
    if (file.size() > kMaxFileSize) {
        report(error, failure, OpenFailure::Damaged,
               name + QStringLiteral(" is too large to be a definition database"));
        return nullptr;
    }
    QByteArray contents = file.readAll();
    if (contents.size() != file.size()) {
        report(error, failure, OpenFailure::Unreadable,
               name + QStringLiteral(" cannot be read completely"));
        return nullptr;
    }
    return fromBytes(std::move(contents), QFileInfo(filePath).fileName(), password, error, failure);
}

std::unique_ptr<JetDatabase> JetDatabase::fromBytes(QByteArray contents, const QString &displayName,
                                                    const QString &password, QString *error,
                                                    OpenFailure *failure)
{
    report(error, failure, OpenFailure::None, QString());
    auto handle = std::make_unique<Handle>();
    handle->displayName = quoted(displayName);
    handle->contents = std::move(contents);
    const QString &name = handle->displayName;
    const QByteArray &bytes = handle->contents;
    if (bytes.size() > kMaxFileSize) {
        report(error, failure, OpenFailure::Damaged,
               name + QStringLiteral(" is too large to be a definition database"));
        return nullptr;
    }

    QString headerError;
    const auto header = JetHeader::read(bytes, &headerError);
    if (!header) {
        report(error, failure, OpenFailure::NotJet4, name + QStringLiteral(": ") + headerError);
        return nullptr;
    }
    if (!header->passwordMatches(password)) {
        report(error, failure, OpenFailure::WrongPassword,
               name + QStringLiteral(" cannot be opened: the database password is wrong"));
        return nullptr;
    }
    // Jet writes whole pages; a file that ends inside one was cut short.
    if (bytes.size() % jet::kPageSize != 0 ||
        bytes.size() <= qsizetype(jet::kCatalogPage) * jet::kPageSize) {
        report(error, failure, OpenFailure::Damaged,
               name + QStringLiteral(" is damaged: the file is cut short"));
        return nullptr;
    }
    if (header->pageKey() == 0 &&
        bytes.at(qsizetype(jet::kCatalogPage) * jet::kPageSize) != jet::kTableDefinitionPageType) {
        report(error, failure, OpenFailure::Damaged,
               name + QStringLiteral(" is damaged: its catalog is missing"));
        return nullptr;
    }

    handle->mdb =
        mdb_open_buffer(handle->contents.data(), static_cast<size_t>(bytes.size()), MDB_NOFLAGS);
    if (!handle->mdb || !handle->readCatalog(nullptr)) {
        report(error, failure, OpenFailure::Damaged,
               name + QStringLiteral(" is damaged: its catalog cannot be read"));
        return nullptr;
    }
    return std::unique_ptr<JetDatabase>(new JetDatabase(std::move(handle)));
}

QStringList JetDatabase::tableNames() const
{
    QStringList names;
    for (const auto &entry : m_handle->tables) {
        if ((static_cast<quint32>(entry->flags) & jet::kSystemObjectFlags) == 0)
            names.append(QString::fromUtf8(entry->object_name));
    }
    return names;
}

bool JetDatabase::columnNames(const QString &table, QStringList &out, QString *error) const
{
    out.clear();
    const TableDefPtr def = m_handle->openTable(table, error);
    if (!def)
        return false;
    for (guint i = 0; i < def->columns->len; ++i)
        out.append(
            QString::fromUtf8(static_cast<MdbColumn *>(g_ptr_array_index(def->columns, i))->name));
    return true;
}

bool JetDatabase::readRows(const QString &table, const QStringList &columns,
                           const RowHandler &onRow, QString *error) const
{
    const TableDefPtr def = m_handle->openTable(table, error);
    return def && readTableRows(m_handle->mdb, def.get(), m_handle->displayName, table, columns,
                                onRow, error);
}

bool JetDatabase::readColumn(const QString &table, const QString &column, QStringList &out,
                             QString *error) const
{
    out.clear();
    const bool ok = readRows(
        table, {column},
        [&out](const QStringList &values) {
            out.append(values.first());
            return true;
        },
        error);
    if (!ok)
        out.clear();
    return ok;
}

} // namespace brindle
