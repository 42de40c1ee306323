#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace brindle::test {

// The kinds of save the program makes, each through the code the program
// runs for it: the kill-point test starts a helper that repeats one of them
// and kills it at spread moments, then checks what is left on the disk.
enum class SaveKind {
    SettingValue,     // SettingsStore::writeValue
    SettingAppend,    // SettingsStore::appendValue (the exit's countdown line)
    SettingList,      // SettingsStore::writeList (the scan list)
    IgnoreList,       // IgnoreListEditor::saveAndDiscard
    StatusLog,        // StatusLog::save, into a folder outside the program folder
    DefinitionUpdate, // StagedDatabase: a downloaded database renamed into place
    HiveRewrite,      // WineHiveFile::removeKey
    JetFile,          // JetWriter::write (brindle-defs create)
    VerdictCache,     // VerdictCache::save (the verdicts a scan keeps)
};

QString saveKindName(SaveKind kind);
bool saveKindFromName(const QString &name, SaveKind *kind);
QList<SaveKind> allSaveKinds();

// One kind of save in one program folder: the contents it alternates
// between, the old file, and which bytes the file may hold.
class SaveRun {
public:
    SaveRun(SaveKind kind, QString programFolder);

    // Puts the old file in place (and the log folder), as before a save.
    void prepare() const;
    // Save number `index`; false when there is nothing left to save (the
    // hive has lost every key).
    bool perform(int index) const;

    // The file every save replaces.
    QString targetPath() const;
    // The folders a save writes into, where a temporary may be left.
    QStringList folders() const;
    // True when the bytes are the old file or the whole of one save's new
    // file; false for a mix, a cut file or a missing one.
    bool isWhole(const QByteArray &bytes) const;

private:
    QByteArray hiveState(int removedKeys) const;
    QString logFolder() const;

    SaveKind m_kind;
    QString m_folder;
    QList<QByteArray> m_contents; // the alternatives a save writes
};

} // namespace brindle::test
