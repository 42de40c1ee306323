#include "support/scan_fixture.h"

#include "definitions/jet_table.h"
#include "definitions/jet_writer.h"
#include "signatures/signature_folder.h"
#include "support/tree_builder.h"

#include <QDir>

namespace brindle::test {

void writeScanDatabases(const QString &programFolder, const QList<DefinitionRow> &definitions,
                        const QStringList &exclusions, const QString &password)
{
    JetTable main{QStringLiteral("Table1"),
                  {QStringLiteral("VirusList"), QStringLiteral("NameOfItem"),
                   QStringLiteral("TypeofFile"), QStringLiteral("Severity"),
                   QStringLiteral("Description")},
                  {}};
    for (const DefinitionRow &row : definitions)
        main.rows.append(
            {row.name, row.problemName, row.problemType, row.severity, row.description});
    JetTable excluded{QStringLiteral("badname"), {QStringLiteral("field1")}, {}};
    for (const QString &text : exclusions)
        excluded.rows.append({text});
    QString error;
    if (!JetWriter::write(QDir(programFolder).filePath(QStringLiteral("DatabaseMain12.mdb")),
                          {main}, password, &error) ||
        !JetWriter::write(QDir(programFolder).filePath(QStringLiteral("badname.mdb")), {excluded},
                          password, &error))
        qFatal("cannot write test databases: %s", qPrintable(error));
}

ScanFixture::ScanFixture(DirectoryWalker *walker)
{
    tempFolder = folder.makeFolder(QStringLiteral("temp"));
    engine = std::make_unique<ScanEngine>(ScanEngine::Services{settings, database, processes,
                                                               walker ? *walker : realWalker, clock,
                                                               tempFolder, signatureFolder()});
    narrator = std::make_unique<ScanNarrator>(*engine);
    narrator->speakThrough(statusBox, sound, attention);
    report.follow(*engine);
}

QString ScanFixture::makeLocation(const QString &name, const QList<QByteArray> &files) const
{
    const QString path = folder.makeFolder(QStringLiteral("locations/") + name);
    TreeBuilder tree(path);
    for (const QByteArray &file : files)
        tree.file(file);
    return path;
}

QString ScanFixture::signatureFolder() const
{
    return SignatureFolder::pathIn(folder.path());
}

QStringList ScanFixture::statusLines() const
{
    QStringList lines = statusBox.text().split(QStringLiteral("\r\n"));
    lines.removeFirst();
    return lines;
}

QStringList ScanFixture::reportNames() const
{
    return report.fileNames();
}

} // namespace brindle::test
