#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace brindle {

// A Jet 4 ".mdb" file opened for reading through libmdb.
//
// The file is read into memory, its header and catalog page are checked and
// its database password is verified before libmdb sees it, so a file that is
// not a Jet 4 database, is cut short or has the wrong password is refused
// with a message instead of reaching libmdb's less careful paths.
// Tables and columns are found without regard to case.
class JetDatabase {
public:
    enum class OpenFailure { None, Missing, Unreadable, NotJet4, Damaged, WrongPassword };

    // Larger files are refused: no definition database comes near this.
    static constexpr qint64 kMaxFileSize = qint64(1) << 30;

    ~JetDatabase();
    JetDatabase(const JetDatabase &) = delete;
    JetDatabase &operator=(const JetDatabase &) = delete;

    // nullptr on failure, with *failure and a one-line *error (never the password).
    static std::unique_ptr<JetDatabase> open(const QString &filePath, const QString &password,
                                             QString *error = nullptr,
                                             OpenFailure *failure = nullptr);

    // The same for a file already in memory (a download to check before it
    // replaces the installed file); displayName stands for it in messages.
    static std::unique_ptr<JetDatabase> fromBytes(QByteArray contents, const QString &displayName,
                                                  const QString &password, QString *error = nullptr,
                                                  OpenFailure *failure = nullptr);

    QStringList tableNames() const;
    // The table's column names in column order; false with *error when the
    // table is missing or cannot be read.
    bool columnNames(const QString &table, QStringList &out, QString *error = nullptr) const;

    // Calls onRow once per row, in table order, with the texts of the named
    // columns (a null value gives an empty text) until it returns false.
    // False with *error when the table or a column is missing, or the table
    // turns out damaged.
    using RowHandler = std::function<bool(const QStringList &values)>;
    bool readRows(const QString &table, const QStringList &columns, const RowHandler &onRow,
                  QString *error = nullptr) const;

    // One column of every row, in table order.
    bool readColumn(const QString &table, const QString &column, QStringList &out,
                    QString *error = nullptr) const;

private:
    struct Handle; // the libmdb handle and the file contents it reads from
    explicit JetDatabase(std::unique_ptr<Handle> handle);

    std::unique_ptr<Handle> m_handle;
};

} // namespace brindle
