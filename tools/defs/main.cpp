// brindle-defs: makes and reads the definition databases (Jet 4 ".mdb").
//
//   brindle-defs create OUT.mdb [password] [--created DATE]
//                --table NAME --csv FILE [--table NAME --csv FILE ...]
//   brindle-defs dump FILE.mdb [password] --table NAME
//   brindle-defs verify FILE.mdb [password] --key-file KEY [--signature FILE.minisig]
//   brindle-defs hash [--members] FILE...
//   brindle-defs publish FOLDER --secret-key FILE
//
// The password is given as --password PW, --password-file FILE or, when
// neither is given, the environment variable BRINDLE_DB_PASSWORD. Without
// any, the database has no password. The password file is read as the
// program reads its "DatabasePassword.txt" setting (the last value; the
// default password when it holds none), so a program folder's setting can
// be named directly and the file made opens in that program.
//
// --created stamps the file with an ISO 8601 date and time instead of the
// current time: the same tables, password and date give the same bytes.
//
// verify checks a database as the program's updater checks a download before
// installing it: the minisign signature beside it (FILE.mdb.minisig unless
// --signature names another) must be made with the key, and the file must open
// as a definition database with the password. The key file is read as the
// program reads its "UpdateKey.txt" setting, so either that file or the
// publisher's ".pub" file will do. Publishers run it on a signed folder
// before they put it on the update server.
//
// hash prints one hash list line (".hsb": SHA-256, size and the file's bare
// name) for each file, ready to be added to a list of the program folder's
// "signatures" folder. With --members, an archive (or compressed file) gives
// one line for each member instead, named by the member's bare name, as the
// scans look inside it; a file that is no archive gives its own line.

#include "hash_command.h"
#include "import_command.h"
#include "publish_command.h"

#include "core/settings_store.h"
#include "definitions/csv_codec.h"
#include "definitions/database_password.h"
#include "definitions/definition_database.h"
#include "definitions/jet_database.h"
#include "definitions/jet_writer.h"
#include "update/minisign_public_key.h"
#include "update/minisign_signature.h"
#include "update/signature_verifier.h"
#include "update/trusted_comment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <optional>

using namespace brindle;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr char kPasswordVariable[] = "BRINDLE_DB_PASSWORD";

struct Options {
    QString command;
    QString file;
    std::optional<QString> password;
    std::optional<QString> passwordFile;
    std::optional<QDateTime> created;
    QStringList tables;
    QStringList csvFiles;
    std::optional<QString> keyFile;
    std::optional<QString> signatureFile;

    bool hasVerifyOptions() const { return keyFile || signatureFile; }
};

int failWith(const QString &message, int code = kExitFailure)
{
    std::fprintf(stderr, "brindle-defs: %s\n", message.toLocal8Bit().constData());
    return code;
}

QString usageText()
{
    return QStringLiteral(
        "usage: brindle-defs create OUT.mdb [--password PW | --password-file FILE] "
        "[--created DATE] --table NAME --csv FILE [--table NAME --csv FILE ...]"
        " | brindle-defs dump FILE.mdb [--password PW | --password-file FILE] --table NAME"
        " | brindle-defs verify FILE.mdb [--password PW | --password-file FILE] --key-file KEY"
        " [--signature FILE.minisig] | brindle-defs hash [--members] FILE..."
        " | brindle-defs import-sha256 LIST [--name NAME]"
        " | brindle-defs publish FOLDER --secret-key FILE | brindle-defs --help");
}

int usage()
{
    return failWith(usageText(), kExitUsage);
}

// Asked for: the usage on standard output, and no error.
int help()
{
    std::fputs((usageText() + QStringLiteral("\nSee brindle-defs(1).\n")).toUtf8().constData(),
               stdout);
    return kExitOk;
}

std::optional<Options> parseArguments(const QStringList &arguments)
{
    if (arguments.size() < 3)
        return std::nullopt;
    Options options;
    options.command = arguments.at(1);
    options.file = arguments.at(2);
    for (qsizetype i = 3; i < arguments.size(); i += 2) {
        if (i + 1 >= arguments.size())
            return std::nullopt;
        const QString &flag = arguments.at(i);
        const QString &value = arguments.at(i + 1);
        if (flag == QLatin1String("--password"))
            options.password = value;
        else if (flag == QLatin1String("--password-file"))
            options.passwordFile = value;
        else if (flag == QLatin1String("--created"))
            options.created = QDateTime::fromString(value, Qt::ISODate);
        else if (flag == QLatin1String("--table"))
            options.tables.append(value);
        else if (flag == QLatin1String("--csv"))
            options.csvFiles.append(value);
        else if (flag == QLatin1String("--key-file"))
            options.keyFile = value;
        else if (flag == QLatin1String("--signature"))
            options.signatureFile = value;
        else
            return std::nullopt;
    }
    if (options.created && !options.created->isValid())
        return std::nullopt;
    return options;
}

std::optional<QString> resolvePassword(const Options &options, QString *error)
{
    if (options.password)
        return *options.password;
    if (options.passwordFile) {
        QFile file(*options.passwordFile);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the password file: ") + file.errorString();
            return std::nullopt;
        }
        return databasePasswordFromSetting(file.readAll());
    }
    return qEnvironmentVariable(kPasswordVariable);
}

int create(const Options &options, const QString &password)
{
    if (options.tables.isEmpty() || options.tables.size() != options.csvFiles.size() ||
        options.hasVerifyOptions())
        return usage();
    QList<JetTable> tables;
    for (qsizetype i = 0; i < options.tables.size(); ++i) {
        QFile csv(options.csvFiles.at(i));
        if (!csv.open(QIODevice::ReadOnly))
            return failWith(QStringLiteral("cannot read %1: %2")
                                .arg(options.csvFiles.at(i), csv.errorString()));
        QList<QStringList> records;
        QString error;
        if (!CsvCodec::parse(csv.readAll(), records, &error))
            return failWith(options.csvFiles.at(i) + QStringLiteral(", ") + error);
        if (records.isEmpty())
            return failWith(options.csvFiles.at(i) + QStringLiteral(" has no header row"));
        JetTable table;
        table.name = options.tables.at(i);
        table.columns = records.takeFirst();
        table.rows = std::move(records);
        tables.append(std::move(table));
    }
    QString error;
    const QDateTime created = options.created.value_or(QDateTime::currentDateTime());
    if (!JetWriter::write(options.file, tables, password, created, &error))
        return failWith(error);
    return kExitOk;
}

int dump(const Options &options, const QString &password)
{
    if (options.tables.size() != 1 || !options.csvFiles.isEmpty() || options.created ||
        options.hasVerifyOptions())
        return usage();
    QString error;
    const auto database = JetDatabase::open(options.file, password, &error);
    if (!database)
        return failWith(error);
    const QString &table = options.tables.first();
    QStringList columns;
    if (!database->columnNames(table, columns, &error))
        return failWith(error);

    QByteArray out = CsvCodec::formatRecord(columns);
    const bool ok = database->readRows(
        table, columns,
        [&out](const QStringList &values) {
            out.append(CsvCodec::formatRecord(values));
            return true;
        },
        &error);
    if (!ok)
        return failWith(error);
    if (std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout) !=
            static_cast<size_t>(out.size()) ||
        std::fflush(stdout) != 0)
        return failWith(QStringLiteral("cannot write to standard output"));
    return kExitOk;
}

// At most `limit` bytes of a file; nullopt (and *error) when it cannot be
// read or is longer.
std::optional<QByteArray> readBounded(const QString &path, qint64 limit, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit) {
        *error = QStringLiteral("%1 is longer than %2 bytes").arg(path).arg(limit);
        return std::nullopt;
    }
    return bytes;
}

std::optional<MinisignPublicKey> readKey(const QString &path, QString *error)
{
    const std::optional<QByteArray> text =
        readBounded(path, MinisignPublicKey::kMaxTextBytes, error);
    if (!text)
        return std::nullopt;
    const QStringList values = SettingsStore::parseValues(*text);
    QString problem = QStringLiteral("it holds no key");
    if (!values.isEmpty()) {
        if (auto key = MinisignPublicKey::parse(values.constLast().toUtf8(), &problem))
            return key;
    }
    *error = QStringLiteral("%1 is not a minisign public key: %2").arg(path, problem);
    return std::nullopt;
}

int verify(const Options &options, const QString &password)
{
    if (!options.keyFile || !options.tables.isEmpty() || !options.csvFiles.isEmpty() ||
        options.created)
        return usage();
    QString error;
    const std::optional<MinisignPublicKey> key = readKey(*options.keyFile, &error);
    if (!key)
        return failWith(error);
    const QString signaturePath =
        options.signatureFile.value_or(MinisignSignature::fileNameFor(options.file));
    const std::optional<QByteArray> signature =
        readBounded(signaturePath, MinisignSignature::kMaxTextBytes, &error);
    if (!signature)
        return failWith(error);
    const SignatureCheck check = SignatureVerifier(*key).verifyFile(options.file, *signature);
    if (!check.verified())
        return failWith(options.file + QStringLiteral(": ") + check.reason);
    // The updater takes a signature only for the file it names, and no time
    // before the installed one: a publisher learns here of a comment it refuses.
    const QString refusal = TrustedComment::parse(check.trustedComment)
                                .refusalFor(QFileInfo(options.file).fileName(), std::nullopt);
    if (!refusal.isEmpty())
        return failWith(options.file + QStringLiteral(": ") + refusal);

    QFile database(options.file);
    QStringList definitions;
    if (!database.open(QIODevice::ReadOnly) ||
        !DefinitionDatabase::loadDefinitionListFrom(database.readAll(), password, definitions,
                                                    &error))
        return failWith(options.file + QStringLiteral(": ") +
                        (error.isEmpty() ? database.errorString() : error));
    const QString report =
        QStringLiteral("%1: signed with key %2, %3 definitions\ntrusted comment: %4\n")
            .arg(options.file, key->keyIdText())
            .arg(definitions.size())
            .arg(check.trustedComment);
    std::fputs(report.toLocal8Bit().constData(), stdout);
    return kExitOk;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 2 &&
        (arguments.at(1) == QLatin1String("--help") || arguments.at(1) == QLatin1String("-h")))
        return help();
    if (arguments.size() > 1 && arguments.at(1) == QLatin1String("hash")) {
        const bool members = arguments.size() > 2 && arguments.at(2) == QLatin1String("--members");
        const QStringList files = arguments.mid(members ? 3 : 2);
        return files.isEmpty() ? usage() : hashFiles(files, members);
    }
    if (arguments.size() > 1 && arguments.at(1) == QLatin1String("import-sha256"))
        return importSha256(arguments.mid(2));
    if (arguments.size() > 1 && arguments.at(1) == QLatin1String("publish"))
        return publishSet(arguments.mid(2));
    const auto options = parseArguments(arguments);
    if (!options)
        return usage();
    QString error;
    const auto password = resolvePassword(*options, &error);
    if (!password)
        return failWith(error);
    if (options->command == QLatin1String("create"))
        return create(*options, *password);
    if (options->command == QLatin1String("dump"))
        return dump(*options, *password);
    if (options->command == QLatin1String("verify"))
        return verify(*options, *password);
    return usage();
}
