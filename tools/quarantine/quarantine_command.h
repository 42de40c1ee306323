#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

namespace brindle {

class QuarantineStore;
struct QuarantineRecord;

// One run of brindle-quarantine over a program folder's quarantine:
//   list            one row per item (or JSON Lines with json)
//   restore ID      to its original place, or to `target`
//   delete ID       for ever
//   empty           every item for ever
// Exit status: 0 done, 1 the item could not be restored or deleted, 2 error
// or wrong use.
struct QuarantineOptions {
    QString programFolder;
    QString command = QStringLiteral("list");
    QStringList arguments; // the command's own: the ID
    QByteArray target;     // restore --to, absolute
    bool json = false;
};

class QuarantineCommand {
public:
    QuarantineCommand(QuarantineOptions options, QIODevice &out, QIODevice &err);
    int run();

    // One item as a row: ID, kept at, size, detection, original path (its
    // bytes as they are), tab-separated.
    static QByteArray itemRow(const QuarantineRecord &record);
    static QByteArray itemJson(const QuarantineRecord &record);

private:
    int list(QuarantineStore &store);
    int restore(QuarantineStore &store);
    int remove(QuarantineStore &store);
    int fail(const QString &message, int status);

    QuarantineOptions m_options;
    QIODevice &m_out;
    QIODevice &m_err;
};

} // namespace brindle
