// Detections inside archives, through the whole program's path: the report's
// row, brindle-scan's row and JSON line, the status line of an archive not
// looked inside in full, and the removal, which takes the archive file.
#include "core/windows/twips_layout.h"
#include "results/instance_finder.h"
#include "results/protected_paths.h"
#include "scan/windows/report_view.h"
#include "scan/windows/scan_page.h"
#include "scan_output.h"
#include "support/event_deadline.h"
#include "support/hash_list_files.h"
#include "support/scan_fixture.h"
#include "support/tree_builder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

// Writes a zip of the members given (name, then content) with Python's
// zipfile, a writer of its own; each content goes through a file beside it.
bool writeZip(const QString &path, const QList<std::pair<QByteArray, QByteArray>> &members)
{
    QStringList arguments{
        u"-c"_s,
        u"import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
        "for i in range(2, len(sys.argv), 2): z.write(sys.argv[i + 1], sys.argv[i])\n"_s,
        path};
    QStringList contents;
    for (const auto &[name, content] : members) {
        QFile file(path + u".member"_s + QString::number(contents.size()));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return false;
        contents.append(file.fileName());
        arguments << QString::fromUtf8(name) << file.fileName();
    }
    QProcess python;
    python.start(u"python3"_s, arguments);
    const bool written = python.waitForFinished(deadlineMs(60000)) && python.exitCode() == 0;
    for (const QString &content : contents)
        QFile::remove(content);
    return written;
}

bool agentPass(ScanEngine &engine, const QString &location)
{
    QSignalSpy finished(&engine, &ScanEngine::finished);
    return engine.startAgentPass(location) && finished.wait(deadlineMs());
}

bool manualScan(ScanEngine &engine, const QString &location)
{
    QSignalSpy finished(&engine, &ScanEngine::finished);
    return engine.startManualScan({location}) && finished.wait(deadlineMs());
}

} // namespace

class ArchiveDetectionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aMemberFoundIsARowOfTheArchive();
    void memberNamesCountOnlyWhenContentIsRead();
    void anArchiveNotLookedInsideInFullIsOneLine();
    void theAgentKeepsAMemberFoundAcrossPasses();
};

void ArchiveDetectionsTest::aMemberFoundIsARowOfTheArchive()
{
    ScanFixture fixture;
    writeScanDatabases(fixture.folder.path(), {}, {}, u"pelltower9"_s);
    writeHashList(fixture.signatureFolder(), u"eicar.hsb"_s,
                  hsbLine(eicarTestFile(), "EICAR-Test-File"));
    const QString location = fixture.makeLocation(u"home"_s, {"Documents/readme.txt"});
    const QString zip = location + u"/Downloads/bundle.zip"_s;
    QVERIFY(QDir().mkpath(location + u"/Downloads"_s));
    QVERIFY(
        writeZip(zip, {{"docs/readme.txt", "nothing here"}, {"docs/eicar.com", eicarTestFile()}}));

    QVERIFY(manualScan(*fixture.engine, location));
    QCOMPARE(fixture.report.rowCount(), 1);
    const Detection row = fixture.report.row(0);
    QCOMPARE(row.found.rawPath, QFile::encodeName(zip));
    QCOMPARE(row.problem.fileName, u"bundle.zip"_s);
    QCOMPARE(row.problem.problemName, u"EICAR-Test-File"_s);
    QCOMPARE(row.problem.problemType, u"Content match"_s);
    QVERIFY2(row.problem.description.startsWith(u"bundle.zip \u00bb docs/eicar.com: Its content "
                                                u"matches the hash list eicar.hsb"_s),
             qPrintable(row.problem.description));

    // The scan page: the archive under "Problem Filename", the member in the
    // description a click on the row shows.
    ScanPage page(TwipsLayout(96), fixture.statusBox, fixture.report, nullptr);
    page.show();
    QCOMPARE(fixture.report.index(0, 0).data().toString(), u"bundle.zip"_s);
    page.report().setCurrentIndex(fixture.report.index(0, 0));
    QVERIFY(page.findChild<QLabel *>(u"Label36"_s)
                ->text()
                .contains(u"bundle.zip \u00bb docs/eicar.com"_s));
    QCOMPARE(page.findChild<QLabel *>(u"Label15"_s)->text(), u"Filename: "_s + zip);

    // brindle-scan's row and JSON line carry the member.
    QVERIFY(scan_output::detectionRow(row, true).contains("bundle.zip \xc2\xbb docs/eicar.com"));
    const QJsonObject json = QJsonDocument::fromJson(scan_output::detectionJson(row)).object();
    QCOMPARE(json.value("path"_L1).toString(), zip);
    QCOMPARE(json.value("detected_by"_L1).toString(), u"archive_member"_s);
    QCOMPARE(json.value("member"_L1).toString(), u"docs/eicar.com"_s);
    QCOMPARE(json.value("member_detected_by"_L1).toString(), u"content"_s);

    // The removal takes the archive file and a copy of it, not another zip
    // of the same size, nor the member's own content lying loose.
    QVERIFY(QFile::copy(zip, location + u"/copy.zip"_s));
    QVERIFY(writeZip(location + u"/other.zip"_s, {{"docs/readme.txt", "nothing here"},
                                                  {"docs/eicar.com", QByteArray(68, 'x')}}));
    TreeBuilder(location).file("loose/eicar.com", eicarTestFile());
    PosixDirectoryWalker walker;
    const ProtectedPaths none;
    const std::atomic<bool> cancel{false};
    QStringList found;
    for (const Instance &instance : InstanceFinder(walker, none).find({location}, {row}, cancel))
        found.append(QFile::decodeName(instance.file.path));
    found.sort();
    QCOMPARE(found, (QStringList{zip, location + u"/copy.zip"_s}));
}

// A member named as a known name is found by its name, while some list makes
// the scan read: with no list and no rule, nothing beyond names is read.
void ArchiveDetectionsTest::memberNamesCountOnlyWhenContentIsRead()
{
    ScanFixture fixture;
    writeScanDatabases(fixture.folder.path(),
                       {{u"evil.exe"_s, u"Evil"_s, u"Trojan"_s, u"High"_s, u"Does harm"_s}}, {},
                       u"pelltower9"_s);
    fixture.engine->setDefinitionList({u"evil.exe"_s});
    const QString location = fixture.makeLocation(u"home"_s, {"Documents/readme.txt"});
    QVERIFY(writeZip(location + u"/tools.zip"_s, {{"bin/EVIL.EXE", "an unlisted content"}}));

    QVERIFY(manualScan(*fixture.engine, location));
    QCOMPARE(fixture.report.rowCount(), 0);

    writeHashList(fixture.signatureFolder(), u"eicar.hsb"_s,
                  hsbLine(eicarTestFile(), "EICAR-Test-File"));
    QVERIFY(manualScan(*fixture.engine, location));
    QVERIFY2(fixture.report.rowCount() == 1, qPrintable(fixture.statusLines().join(u'\n')));
    const ProblemDetail &row = fixture.reportRow(0);
    QCOMPARE(row.fileName, u"tools.zip"_s);
    QCOMPARE(row.problemName, u"Evil"_s);
    QCOMPARE(row.problemType, u"Trojan"_s);
    QCOMPARE(row.description, u"tools.zip \u00bb bin/EVIL.EXE: Does harm"_s);
}

void ArchiveDetectionsTest::anArchiveNotLookedInsideInFullIsOneLine()
{
    ScanFixture fixture;
    writeScanDatabases(fixture.folder.path(), {}, {}, u"pelltower9"_s);
    writeHashList(fixture.signatureFolder(), u"eicar.hsb"_s,
                  hsbLine(eicarTestFile(), "EICAR-Test-File"));
    const QString location = fixture.makeLocation(u"home"_s, {"Documents/readme.txt"});
    QVERIFY(writeZip(location + u"/zeros.zip"_s, {{"zeros.bin", QByteArray(40 << 20, '\0')}}));

    QVERIFY(manualScan(*fixture.engine, location));
    QCOMPARE(fixture.report.rowCount(), 0);
    const QString line = location +
                         u"/zeros.zip not looked inside in full: it expands to more than 100 "
                         "times its size, as a bomb does"_s;
    QCOMPARE(fixture.statusLines().count(line), 1);
}

// The agent's memory gives the find back while the archive stays as it was,
// in the same words; a list changed counts from the next pass.
void ArchiveDetectionsTest::theAgentKeepsAMemberFoundAcrossPasses()
{
    ScanFixture fixture;
    writeScanDatabases(fixture.folder.path(), {}, {}, u"pelltower9"_s);
    writeHashList(fixture.signatureFolder(), u"eicar.hsb"_s,
                  hsbLine(eicarTestFile(), "EICAR-Test-File"));
    const QString location = fixture.makeLocation(u"home"_s, {"Documents/readme.txt"});
    QVERIFY(writeZip(location + u"/bundle.zip"_s, {{"eicar.com", eicarTestFile()}}));

    for (int pass = 0; pass < 3; ++pass) {
        QVERIFY(agentPass(*fixture.engine, location));
        QCOMPARE(fixture.engine->detectionList().size(), 1);
        const Detection &found = fixture.engine->detectionList().entries().first();
        QCOMPARE(found.found.name, u"bundle.zip"_s);
        QCOMPARE(found.archiveMember()->memberPath, QByteArray("eicar.com"));
    }
    writeHashList(fixture.signatureFolder(), u"eicar.hsb"_s,
                  hsbLine("another sample altogether", "Other"));
    QVERIFY(agentPass(*fixture.engine, location));
    QCOMPARE(fixture.engine->detectionList().size(), 0);
}

QTEST_MAIN(ArchiveDetectionsTest)
#include "tst_archive_detections.moc"
