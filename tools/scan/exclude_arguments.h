#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace brindle {

// The folders a user keeps out of one brindle-scan run: each --exclude DIR,
// then each line of every --exclude-from FILE (one path a line, LF or CR LF,
// empty lines passed over). A list file that cannot be read is an error that
// ends the run, since the scan would enter what it names; a path that is no
// folder only gives a line, as it excludes nothing.
class ExcludeArguments {
public:
    // Both as path_text holds them.
    ExcludeArguments(const QStringList &folders, const QStringList &listFiles);

    // The folders, as bytes, in the order given.
    const QList<QByteArray> &folders() const { return m_folders; }
    // Why a list file could not be read; empty when all were.
    const QString &error() const { return m_error; }
    // One line (without a line end) for each path that names no folder.
    const QStringList &warnings() const { return m_warnings; }

private:
    void add(const QByteArray &folder);

    QList<QByteArray> m_folders;
    QString m_error;
    QStringList m_warnings;
};

} // namespace brindle
