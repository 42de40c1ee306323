#include "support/save_kinds.h"

#include "core/settings_store.h"
#include "core/status_box.h"
#include "core/status_log.h"
#include "definitions/definition_database.h"
#include "definitions/jet_writer.h"
#include "platform/linux/wine_hive_file.h"
#include "platform/safe_file_writer.h"
#include "results/ignore_list_editor.h"
#include "scan/verdict_cache.h"
#include "support/fake_clock.h"
#include "support/scripted_prompts.h"
#include "update/staged_database.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <limits>

namespace brindle::test {

namespace {

const QString kPassword = QStringLiteral("pelltower9");
constexpr int kHiveKeys = 1500;
constexpr qsizetype kDownloadChunk = 16 * 1024;

// A scan's verdicts of many files (about a megabyte), told apart by `index`.
bool saveVerdicts(const QString &path, int index)
{
    VerdictCache verdicts(path, "save kinds");
    for (quint64 inode = 1; inode <= 20000; ++inode)
        verdicts.remember(2049, FileStatus{inode, inode * 3, 1000, 2000},
                          quint32(index + inode % 7), std::numeric_limits<qint64>::max());
    return verdicts.save();
}

struct KindInfo {
    SaveKind kind;
    const char *name;
    const char *fileName;
};

constexpr KindInfo kKinds[] = {
    {SaveKind::SettingValue, "setting-value", "Scanlocation.txt"},
    {SaveKind::SettingAppend, "setting-append", "Autodatetime.txt"},
    {SaveKind::SettingList, "setting-list", "scanlist.txt"},
    {SaveKind::IgnoreList, "ignore-list", "AntiIgnore.txt"},
    {SaveKind::StatusLog, "status-log", "2008-08-12log.txt"},
    {SaveKind::DefinitionUpdate, "definition-update", "DatabaseMain12.mdb"},
    {SaveKind::HiveRewrite, "hive-rewrite", "system.reg"},
    {SaveKind::JetFile, "jet-file", "badname.mdb"},
    {SaveKind::VerdictCache, "verdict-cache", "verdicts.cache"},
};

const KindInfo &infoOf(SaveKind kind)
{
    for (const KindInfo &info : kKinds) {
        if (info.kind == kind)
            return info;
    }
    return kKinds[0];
}

// Two alternatives of very different sizes, so that a mix of them, or a cut
// file, can never pass for either.
QStringList numbered(const QString &pattern, int count)
{
    QStringList entries;
    for (int i = 0; i < count; ++i)
        entries.append(pattern.arg(i, 5, 10, QLatin1Char('0')));
    return entries;
}

QByteArray listBytes(const QStringList &entries)
{
    QByteArray bytes;
    for (const QString &entry : entries)
        bytes += entry.toUtf8() + "\r\n";
    return bytes;
}

QList<JetTable> definitionTables(int rows)
{
    JetTable table{QStringLiteral("Table1"),
                   {QStringLiteral("VirusList"), QStringLiteral("NameOfItem"),
                    QStringLiteral("TypeofFile"), QStringLiteral("Severity"),
                    QStringLiteral("Description")},
                   {}};
    for (const QString &name : numbered(QStringLiteral("dropper%1.exe"), rows))
        table.rows.append({name, QStringLiteral("Dropper"), QStringLiteral("Trojan"),
                           QStringLiteral("High"), QStringLiteral("Installs other programs.")});
    return {table};
}

QList<JetTable> exclusionTables(int rows)
{
    JetTable table{QStringLiteral("badname"), {QStringLiteral("field1")}, {}};
    for (const QString &text : numbered(QStringLiteral("\\excluded%1\\"), rows))
        table.rows.append({text});
    return {table};
}

QByteArray hiveHeader()
{
    return "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=win64\n";
}

QByteArray hiveSection(int key)
{
    const QByteArray number = QByteArray::number(key).rightJustified(5, '0');
    return "\n[Software\\\\Vendor" + number + "] 1797263753\n#time=1dd8be3992c6568\n" +
           "\"Path\"=\"C:\\\\Program Files\\\\Vendor" + number + "\"\n";
}

QString valueText(int index)
{
    return index % 2 == 0 ? QStringLiteral("/home/user/") + QString(3000, QLatin1Char('a'))
                          : QStringLiteral("/srv/backup");
}

QStringList listEntries(int index)
{
    return index % 2 == 0 ? numbered(QStringLiteral("/home/user/folder%1"), 2000)
                          : numbered(QStringLiteral("/mnt/disk%1"), 30);
}

QStringList ignoredNames(int index)
{
    return index % 2 == 0 ? numbered(QStringLiteral("virus%1.exe"), 1500)
                          : numbered(QStringLiteral("adware%1.dll"), 12);
}

void fillStatusBox(StatusBox &box, int index)
{
    box.reset();
    const int lines = index % 2 == 0 ? 3000 : 5;
    for (const QString &line :
         numbered(QStringLiteral("Scanning Complete, Results are below %1"), lines))
        box.append(line);
}

int databaseRows(int index)
{
    return index % 2 == 0 ? 3000 : 10;
}

} // namespace

QString saveKindName(SaveKind kind)
{
    return QString::fromLatin1(infoOf(kind).name);
}

bool saveKindFromName(const QString &name, SaveKind *kind)
{
    for (const KindInfo &info : kKinds) {
        if (name == QLatin1String(info.name)) {
            *kind = info.kind;
            return true;
        }
    }
    return false;
}

QList<SaveKind> allSaveKinds()
{
    QList<SaveKind> kinds;
    for (const KindInfo &info : kKinds)
        kinds.append(info.kind);
    return kinds;
}

SaveRun::SaveRun(SaveKind kind, QString programFolder)
    : m_kind(kind), m_folder(std::move(programFolder))
{
    for (int index = 0; index < 2; ++index) {
        switch (m_kind) {
        case SaveKind::SettingValue:
            m_contents.append('"' + valueText(index).toUtf8() + "\"\r\n");
            break;
        case SaveKind::SettingList:
            m_contents.append(listBytes(listEntries(index)));
            break;
        case SaveKind::IgnoreList:
            m_contents.append(listBytes(ignoredNames(index)));
            break;
        case SaveKind::StatusLog: {
            StatusBox box;
            fillStatusBox(box, index);
            m_contents.append((box.text() + QStringLiteral("\r\n")).toUtf8());
            break;
        }
        case SaveKind::DefinitionUpdate:
            m_contents.append(JetWriter::build(definitionTables(databaseRows(index)), kPassword));
            break;
        case SaveKind::JetFile:
            m_contents.append(JetWriter::build(exclusionTables(databaseRows(index)), kPassword));
            break;
        case SaveKind::VerdictCache: {
            QTemporaryDir scratch;
            const QString path = scratch.filePath(QStringLiteral("verdicts.cache"));
            saveVerdicts(path, index);
            QFile saved(path);
            if (saved.open(QIODevice::ReadOnly))
                m_contents.append(saved.readAll());
            break;
        }
        case SaveKind::SettingAppend:
        case SaveKind::HiveRewrite:
            break; // their states are made as they are checked
        }
    }
}

QString SaveRun::logFolder() const
{
    return m_folder + QStringLiteral("/logs");
}

QString SaveRun::targetPath() const
{
    const QString name = QString::fromLatin1(infoOf(m_kind).fileName);
    if (m_kind == SaveKind::StatusLog)
        return logFolder() + u'/' + name;
    return m_folder + u'/' + name;
}

QStringList SaveRun::folders() const
{
    if (m_kind == SaveKind::StatusLog)
        return {m_folder, logFolder()};
    return {m_folder};
}

void SaveRun::prepare() const
{
    QDir().mkpath(logFolder());
    QByteArray old;
    switch (m_kind) {
    case SaveKind::SettingAppend:
        old = "\"3600\"\r\n";
        break;
    case SaveKind::HiveRewrite:
        old = hiveState(0);
        break;
    default:
        old = m_contents.at(1);
        break;
    }
    SafeFileWriter::replace(targetPath(), old);
}

bool SaveRun::perform(int index) const
{
    SettingsStore settings(m_folder);
    const QString fileName = QString::fromLatin1(infoOf(m_kind).fileName);
    switch (m_kind) {
    case SaveKind::SettingValue:
        return settings.writeValue(fileName, valueText(index));
    case SaveKind::SettingAppend:
        return settings.appendValue(fileName, QString::number(index));
    case SaveKind::SettingList:
        return settings.writeList(fileName, listEntries(index));
    case SaveKind::IgnoreList: {
        StatusBox box;
        IgnoreListEditor editor(settings, box);
        editor.create({});
        editor.empty();
        editor.appendToIgnoreList(ignoredNames(index));
        return editor.saveAndDiscard();
    }
    case SaveKind::StatusLog: {
        ScriptedPrompts prompts;
        prompts.folderAnswers.enqueue(logFolder());
        const FakeClock clock;
        StatusBox box;
        fillStatusBox(box, index);
        return !StatusLog(prompts, clock, box).save().isEmpty();
    }
    case SaveKind::DefinitionUpdate: {
        const QByteArray &download = m_contents.at(index % 2);
        StagedDatabase staged(targetPath());
        QString error;
        if (!staged.open(&error))
            return false;
        for (qsizetype at = 0; at < download.size(); at += kDownloadChunk) {
            if (!staged.write(download.mid(at, kDownloadChunk), &error))
                return false;
        }
        qsizetype count = 0;
        return staged.install(DefinitionDatabase(m_folder, kPassword), &count, &error);
    }
    case SaveKind::HiveRewrite:
        if (index >= kHiveKeys)
            return false;
        return WineHiveFile::removeKey(
                   targetPath(), {QStringLiteral("Software"),
                                  QStringLiteral("Vendor%1").arg(index, 5, 10, QLatin1Char('0'))})
                   .result == WineHiveFile::Removal::Removed;
    case SaveKind::JetFile:
        return JetWriter::write(targetPath(), exclusionTables(databaseRows(index)), kPassword);
    case SaveKind::VerdictCache:
        return saveVerdicts(targetPath(), index % 2);
    }
    return false;
}

QByteArray SaveRun::hiveState(int removedKeys) const
{
    QByteArray hive = hiveHeader();
    for (int key = removedKeys; key < kHiveKeys; ++key)
        hive += hiveSection(key);
    return hive;
}

bool SaveRun::isWhole(const QByteArray &bytes) const
{
    switch (m_kind) {
    case SaveKind::SettingAppend: {
        // The old line, then whole lines only: a cut append would leave a
        // line without its closing quote or line end.
        static const QRegularExpression wholeLines(
            QStringLiteral("^\"3600\"\r\n(\"[0-9]+\"\r\n)*$"));
        return wholeLines.match(QString::fromLatin1(bytes)).hasMatch();
    }
    case SaveKind::HiveRewrite: {
        // Each removal drops the first key left, so the hive is the old one
        // with its first k keys gone.
        const qsizetype sectionSize = hiveSection(0).size();
        const qsizetype removed = (hiveState(0).size() - bytes.size()) / sectionSize;
        return removed >= 0 && removed <= kHiveKeys && bytes == hiveState(int(removed));
    }
    default:
        return m_contents.contains(bytes);
    }
}

} // namespace brindle::test
