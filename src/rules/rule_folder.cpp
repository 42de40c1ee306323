#include "rules/rule_folder.h"

#include "rules/yara_runtime.h"
#include "signatures/signature_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <yara.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace brindle {

namespace {

QByteArray folderStamp(const QString &folder, const QStringList &names)
{
    QByteArray stamp;
    for (const QString &name : names)
        stamp += name.toUtf8() + '\0' +
                 SignatureFolder::fileStamp(QFile::encodeName(QDir(folder).filePath(name)));
    return stamp;
}

// The first error libyara tells of a compile, where it is.
struct CompileError {
    bool found = false;
    int line = 0;
    QString file;
    QString message;
};

void onCompileMessage(int level, const char *fileName, int line, const YR_RULE *,
                      const char *message, void *userData)
{
    auto *error = static_cast<CompileError *>(userData);
    if (level != YARA_ERROR_LEVEL_ERROR || error->found)
        return;
    *error = CompileError{true, line, fileName ? QFile::decodeName(fileName) : QString(),
                          QString::fromUtf8(message)};
}

struct Compiler {
    Compiler()
    {
        if (YaraRuntime::ensureInitialized() && yr_compiler_create(&compiler) != ERROR_SUCCESS)
            compiler = nullptr;
        if (compiler)
            yr_compiler_set_callback(compiler, onCompileMessage, &error);
    }
    ~Compiler()
    {
        if (compiler)
            yr_compiler_destroy(compiler);
    }
    Compiler(const Compiler &) = delete;
    Compiler &operator=(const Compiler &) = delete;

    // Adds the text of the rules file `path` under the namespace `name`:
    // whether it compiled. Errors are told with `path`, which also roots
    // the file's includes.
    bool add(const QByteArray &text, const QString &path, const QString &name)
    {
        if (!compiler)
            return false;
        // libyara reads the rules from a stream; this one reads the text
        // already in memory, so that the text compiled is the text stamped.
        FILE *stream =
            ::fmemopen(const_cast<char *>(text.constData()), std::size_t(text.size()), "r");
        if (!stream)
            return false;
        const int errors = yr_compiler_add_file(compiler, stream, name.toUtf8().constData(),
                                                QFile::encodeName(path).constData());
        std::fclose(stream);
        return errors == 0;
    }

    YR_COMPILER *compiler = nullptr;
    CompileError error;
};

QString errorLine(const QString &name, const QString &path, const CompileError &error)
{
    if (!error.found)
        return QStringLiteral("Rules file %1 not loaded: it cannot be compiled.").arg(name);
    const QString where = error.file.isEmpty() || error.file == path
                              ? QStringLiteral("line %1").arg(error.line)
                              : QStringLiteral("line %1 of %2").arg(error.line).arg(error.file);
    return QStringLiteral("Rules file %1 not loaded: %2: %3.").arg(name, where, error.message);
}

// The text of a rules file, or the line that says why it is not loaded.
std::optional<QByteArray> readRulesText(const QString &name, const QString &path,
                                        QStringList &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        lines.append(QStringLiteral("Rules file %1 not loaded: it cannot be read (%2).")
                         .arg(name, file.errorString()));
        return std::nullopt;
    }
    QByteArray text = file.read(RuleFolder::kRulesFileBytesLimit + 1);
    if (text.size() > RuleFolder::kRulesFileBytesLimit) {
        lines.append(
            QStringLiteral("Rules file %1 not loaded: it is larger than 16 MB.").arg(name));
        return std::nullopt;
    }
    return text;
}

} // namespace

QStringList RuleFolder::rulesFileNames(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    return QDir(folder).entryList({QStringLiteral("*.yar"), QStringLiteral("*.yara")},
                                  QDir::Files | QDir::Hidden, QDir::Name);
}

std::optional<RuleFolder::Load> RuleFolder::refresh()
{
    const QStringList names = rulesFileNames(m_folder);
    QByteArray stamp = folderStamp(m_folder, names);
    if (m_stamp && *m_stamp == stamp)
        return std::nullopt;
    m_stamp = std::move(stamp);
    return load(m_folder);
}

RuleFolder::Load RuleFolder::load(const QString &folder)
{
    struct RulesText {
        QString name, path;
        QByteArray text;
    };
    Load loaded;
    std::vector<RulesText> good;
    for (const QString &name : rulesFileNames(folder)) {
        const QString path = QDir(folder).filePath(name);
        std::optional<QByteArray> text = readRulesText(name, path, loaded.statusLines);
        if (!text)
            continue;
        // A compiler that met an error takes no more files: each file is
        // tried on one of its own first.
        Compiler alone;
        if (alone.add(*text, path, name))
            good.push_back(RulesText{name, path, std::move(*text)});
        else
            loaded.statusLines.append(errorLine(name, path, alone.error));
    }
    loaded.rules = std::make_shared<const RuleSet>();
    while (!good.empty()) {
        Compiler together;
        QCryptographicHash serialHash(QCryptographicHash::Sha256);
        auto failed = good.begin();
        for (; failed != good.end(); ++failed) {
            if (!together.add(failed->text, failed->path, failed->name))
                break;
            serialHash.addData(QByteArray(failed->name.toUtf8() + '\0' + failed->text + '\0'));
        }
        if (failed != good.end()) {
            // Good alone, not beside the others: left out, and the rest
            // compiled again without it.
            loaded.statusLines.append(errorLine(failed->name, failed->path, together.error));
            good.erase(failed);
            continue;
        }
        YR_RULES *compiled = nullptr;
        if (yr_compiler_get_rules(together.compiler, &compiled) == ERROR_SUCCESS) {
            quint64 serial = 0;
            std::memcpy(&serial, serialHash.result().constData(), sizeof serial);
            loaded.rules = std::make_shared<const RuleSet>(compiled, serial | 1);
        }
        break;
    }
    return loaded;
}

} // namespace brindle
