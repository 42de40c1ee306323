#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace brindle {

class DefinitionDatabase;
class SafeFileWriter;
class SettingsStore;

// A downloaded definition database on its way in. The bytes go to a
// temporary file beside the installed one; install() checks that the result
// is a definition database our reader can load with the database password,
// and only then renames it over the installed file. Until then, and whenever
// anything fails, the installed file is not touched, and a discarded or
// destroyed stage leaves no temporary file behind.
class StagedDatabase {
public:
    explicit StagedDatabase(QString installedPath);
    ~StagedDatabase();
    StagedDatabase(const StagedDatabase &) = delete;
    StagedDatabase &operator=(const StagedDatabase &) = delete;

    bool open(QString *error);
    bool write(const QByteArray &chunk, QString *error);
    // The temporary file that holds what was written, for checks before
    // install(); empty when nothing is staged.
    QString stagedPath() const;
    // On success *definitionCount holds the number of definitions now installed.
    bool install(const DefinitionDatabase &database, qsizetype *definitionCount, QString *error);
    // install() for a signed database: its signature's time is kept first
    // (DefinitionsSigned.txt, to refuse older databases later) and put back
    // as it was when the database cannot go in; the installed file is then
    // dated by that time.
    bool installSigned(const DefinitionDatabase &database, SettingsStore &settings, qint64 signedAt,
                       qsizetype *definitionCount, QString *error);
    void discard();

private:
    bool check(const DefinitionDatabase &database, qsizetype *definitionCount,
               QString *error) const;

    QString m_installedPath;
    std::unique_ptr<SafeFileWriter> m_file;
};

} // namespace brindle
