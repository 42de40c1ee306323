/*
 * Carries out one command on the quarantine of a program folder. run() checks the folder and the
 * number of arguments, opens the store and passes it to the method for the command, whose return
 * value is the exit status. Those methods rely on run() for an open store and, where they need an
 * ID, for exactly one argument. Listed items and restored paths go to m_out, failures through
 * fail() to m_err.
 */
#include "quarantine_command.h"

#include "core/settings_store.h"
#include "platform/path_json.h"
#include "quarantine/program_quarantine.h"
#include "quarantine/quarantine_store.h"

#include <QFileInfo>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>

namespace brindle {

namespace {

// Works on its own copy and puts one blank for each separator, so that "a\tb" becomes "a b" and a
// value cannot add a column or a row.
QByteArray oneLine(QByteArray bytes)
{
    for (char &c : bytes) {
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    }
    return bytes;
}

} // namespace

// Both devices are kept as references and must outlive this object.
QuarantineCommand::QuarantineCommand(QuarantineOptions options, QIODevice &out, QIODevice &err)
    : m_options(std::move(options)), m_out(out), m_err(err)
{
}

// Hands the status back so that a caller can tell the reason and return in one statement.
int QuarantineCommand::fail(const QString &message, int status)
{
    m_err.write("brindle-quarantine: " + message.toUtf8() + '\n');
    return status;
}

int QuarantineCommand::run()
{
    // A mistyped folder ends here, before the settings are read or the store is opened.
    if (!QFileInfo(m_options.programFolder).isDir())
        return fail(QStringLiteral("program folder not found: ") + m_options.programFolder, 2);
    const QString &command = m_options.command;
    // An unknown command also wants 0 arguments: "foo" alone gets as far as the last return and is
    // told as unknown, while "foo 7" already ends at the check of the number.
    const int wanted =
        command == QStringLiteral("restore") || command == QStringLiteral("delete") ? 1 : 0;
    if (m_options.arguments.size() != wanted)
        return fail(QStringLiteral("wrong number of arguments for ") + command +
                        QStringLiteral(". See brindle-quarantine --help."),
                    2);
    // The program's bound of days: opening with another would remove items
    // the program still keeps.
    const SettingsStore settings(m_options.programFolder);
    QuarantineStore store(m_options.programFolder + u'/' + QuarantineStore::folderName(),
                          quarantineBoundsOf(settings));
    if (!store.open())
        return fail(QStringLiteral("the quarantine cannot be opened: ") + store.errorString(), 2);
    if (command == QStringLiteral("list"))
        return list(store);
    if (command == QStringLiteral("restore"))
        return restore(store);
    if (command == QStringLiteral("delete"))
        return remove(store);
    if (command == QStringLiteral("empty")) {
        // The count goes to m_err, and the status is 0 whatever the count.
        m_err.write(QByteArray::number(store.empty()) + " item(s) deleted for ever\n");
        return 0;
    }
    return fail(QStringLiteral("unknown command: ") + command +
                    QStringLiteral(". See brindle-quarantine --help."),
                2);
}

QByteArray QuarantineCommand::itemRow(const QuarantineRecord &record)
{
    // The time is given in UTC, so a row reads the same in every time zone. Only the detection and
    // the path go through oneLine(), as free text that may hold a separator.
    return record.id.toLatin1() + '\t' + record.keptAt.toUTC().toString(Qt::ISODate).toLatin1() +
           '\t' + QByteArray::number(record.size) + '\t' + oneLine(record.detection.toUtf8()) +
           '\t' + oneLine(record.originalPath) + '\n';
}

QByteArray QuarantineCommand::itemJson(const QuarantineRecord &record)
{
    // The mode is text in octal, as chmod writes it: 420 becomes "644".
    QJsonObject object{
        {QStringLiteral("type"), QStringLiteral("item")},
        {QStringLiteral("id"), record.id},
        {QStringLiteral("kept_at"), record.keptAt.toUTC().toString(Qt::ISODate)},
        {QStringLiteral("size"), record.size},
        {QStringLiteral("sha256"), QString::fromLatin1(record.sha256.toHex())},
        {QStringLiteral("mode"), QString::number(record.mode, 8)},
        {QStringLiteral("owner"), qint64(record.owner)},
        {QStringLiteral("group"), qint64(record.group)},
        {QStringLiteral("detection"), record.detection},
    };
    // A path's bytes need not be valid UTF-8, which JSON text has to be, so the path is left to a
    // helper instead of standing in the list above.
    putFileSystemText(object, QStringLiteral("path"), record.originalPath);
    // Compact output has no line breaks of its own, so the one added here keeps each object on a
    // single line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

int QuarantineCommand::list(QuarantineStore &store)
{
    // An empty quarantine prints nothing and still gives 0.
    for (const QuarantineRecord &record : store.items())
        m_out.write(m_options.json ? itemJson(record) : itemRow(record));
    return 0;
}

int QuarantineCommand::restore(QuarantineStore &store)
{
    const QString &id = m_options.arguments.first();
    QuarantineRecord record;
    // The record is read before the restore because its original path is needed afterwards, for
    // the message or the printed line.
    if (!store.find(id, &record))
        return fail(QStringLiteral("no item ") + id, 1);
    const QByteArray place = m_options.target.isEmpty() ? record.originalPath : m_options.target;
    // The store gets the target as it is, empty without --to; place only serves what is printed.
    const QuarantineStore::RestoreResult restored = store.restore(id, m_options.target);
    // This outcome has its own message since the user can get round it with another place; the
    // other failures are told by the store's reason.
    if (restored.outcome == QuarantineStore::RestoreResult::Outcome::Occupied)
        return fail(QStringLiteral("not restored: something stands at %1 now; choose another "
                                   "place with --to PATH")
                        .arg(QString::fromLocal8Bit(place)),
                    1);
    if (!restored.restored())
        return fail(QStringLiteral("not restored: ") + restored.reason, 1);
    m_out.write(oneLine(place) + '\n');
    return 0;
}

int QuarantineCommand::remove(QuarantineStore &store)
{
    const QString &id = m_options.arguments.first();
    if (!store.remove(id))
        return fail(QStringLiteral("no item ") + id, 1);
    return 0;
}

} // namespace brindle
