#include "scan_tool_run.h"
#include "signatures/signature_folder.h"
#include "support/event_deadline.h"
#include "support/hash_list_files.h"
#include "support/required_input.h"
#include "support/scan_fixture.h"
#include "support/tree_builder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QtTest>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

const QString kClamTestFiles = u"/usr/share/clamav-testfiles"_s;

// A peer tool run to its end (clamscan, sha256sum).
RawRun runPeer(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    RawRun run;
    if (!tool.waitForFinished(deadlineMs(120000)) || tool.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = tool.exitCode();
    run.out = tool.readAllStandardOutput();
    run.err = tool.readAllStandardError();
    return run;
}

// The hash line of a file as sha256sum gives its hash.
QByteArray sha256Line(const QString &path, qint64 size, const QByteArray &name)
{
    const RawRun sum = runPeer(u"sha256sum"_s, {path});
    return sum.out.left(64) + ':' + QByteArray::number(size) + ':' + name + '\n';
}

} // namespace

class ArchiveScansTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clamavTestFilesAsClamscanFinds();
    void theSummaryCountsArchivesNotLookedInside();
};

// The sample of clamav-testfiles wrapped every way that package wraps it,
// with the sample's hash line from sha256sum: brindle-scan finds every file
// clamscan finds with the same line, but for the formats libarchive does not
// read (named below, with why), and no other file.
void ArchiveScansTest::clamavTestFilesAsClamscanFinds()
{
    if (!QFile::exists(kClamTestFiles + u"/clam.exe"_s))
        BRINDLE_SKIP_UNLESS_CI("clamav-testfiles is not installed");
    const ScanSetup setup;
    const QString signatures = SignatureFolder::pathIn(setup.program.path());
    writeHashList(signatures, u"clam.hsb"_s,
                  sha256Line(kClamTestFiles + u"/clam.exe"_s, 544, "ClamAV-Test-File"));

    const RawRun ours =
        runToolRaw({u"--program-folder"_s, setup.program.path(), u"--json"_s, kClamTestFiles});
    QCOMPARE(ours.exitCode, 1);
    const QSet<QString> found = detectedPaths(ours.out);

    const RawRun clam =
        runPeer(u"clamscan"_s, {u"--no-summary"_s, u"--infected"_s, u"-r"_s, u"-d"_s,
                                signatures + u"/clam.hsb"_s, kClamTestFiles});
    if (clam.exitCode < 0)
        BRINDLE_SKIP_UNLESS_CI("clamscan did not run");
    QSet<QString> clamFound;
    for (const QByteArray &line : clam.out.split('\n')) {
        if (line.endsWith(" FOUND"))
            clamFound.insert(QString::fromUtf8(line.left(line.lastIndexOf(": "))));
    }
    // What clamscan unpacks with readers of its own and libarchive has none
    // for: packed and installer executables, mail and its encodings,
    // documents, and compressions libarchive lacks.
    const QStringList unread{
        // executables packed by UPX, ASPack, FSG, MEW, PESpin, Petite,
        // Upack, WWPack, yC; NSIS, AutoIt and InstallShield installers
        u"clam-aspack.exe"_s, u"clam-fsg.exe"_s, u"clam-mew.exe"_s, u"clam-nsis.exe"_s,
        u"clam-pespin.exe"_s, u"clam-petite.exe"_s, u"clam-upack.exe"_s, u"clam-upx.exe"_s,
        u"clam-wwpack.exe"_s, u"clam-yc.exe"_s, u"clam.ea05.exe"_s, u"clam.ea06.exe"_s,
        u"clam_IScab_ext.exe"_s, u"clam_IScab_int.exe"_s, u"clam_ISmsi_ext.exe"_s,
        u"clam_ISmsi_int.exe"_s,
        // mail, MIME, uuencode, BinHex, TNEF, and the file inside HTML and RTF
        u"clam.mail"_s, u"clam.exe.mbox.base64"_s, u"clam.exe.mbox.uu"_s, u"clam.exe.binhex"_s,
        u"clam.tnef"_s, u"clam.exe.html"_s, u"clam.exe.rtf"_s,
        // OLE2 documents, PDF, CHM help, Symbian installers
        u"clam.ole.doc"_s, u"clam.ppt"_s, u"clam.pdf"_s, u"clam.chm"_s, u"clam.sis"_s,
        // ARJ, SZDD, and zip's implode and deflate64 methods
        u"clam.arj"_s, u"clam.exe.szdd"_s, u"clam.impl.zip"_s, u"clam.d64.zip"_s};
    QSet<QString> unreadPaths;
    for (const QString &name : unread)
        unreadPaths.insert(kClamTestFiles + u'/' + name);
    QVERIFY2(found.size() >= 12, ours.out.constData());
    QCOMPARE(found, clamFound - unreadPaths);
    for (const QJsonObject &row : detections(ours.out)) {
        if (row.value(u"path"_s).toString().endsWith(u"/clam.exe"_s))
            continue;
        QCOMPARE(row.value(u"detected_by"_s).toString(), u"archive_member"_s);
        QVERIFY(!row.value(u"member"_s).toString().isEmpty());
    }
}

// A bomb and an encrypted zip are one line each on standard error, counted in
// the summary, and no detection: the exit status says nothing was found.
void ArchiveScansTest::theSummaryCountsArchivesNotLookedInside()
{
    const ScanSetup setup;
    writeHashList(SignatureFolder::pathIn(setup.program.path()), u"eicar.hsb"_s,
                  hsbLine(eicarTestFile(), "EICAR-Test-File"));
    QProcess python;
    python.start(
        u"python3"_s,
        {u"-c"_s,
         u"import struct, sys, zipfile\n"
         "with zipfile.ZipFile(sys.argv[1] + '/zeros.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
         "    z.writestr('zeros.bin', bytes(40 << 20))\n"
         "with zipfile.ZipFile(sys.argv[1] + '/locked.zip', 'w') as z:\n"
         "    z.writestr('secret.txt', b'hidden')\n"
         "b = bytearray(open(sys.argv[1] + '/locked.zip', 'rb').read())\n"
         "struct.pack_into('<H', b, 6, 1)\n"
         "c = b.rfind(b'PK\\x01\\x02')\n"
         "struct.pack_into('<H', b, c + 8, 1)\n"
         "open(sys.argv[1] + '/locked.zip', 'wb').write(b)\n"_s,
         setup.location});
    QVERIFY(python.waitForFinished(deadlineMs(60000)));
    QCOMPARE(python.exitCode(), 0);

    const RawRun run =
        runToolRaw({u"--program-folder"_s, setup.program.path(), u"--json"_s, setup.location});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(detections(run.out).isEmpty());
    const QList<QJsonObject> objects = jsonObjects(run.out);
    QCOMPARE(objects.last().value(u"archives_not_looked_inside"_s).toInteger(), 2);
    QVERIFY2(run.err.contains("/zeros.zip not looked inside in full: it expands to more than 100 "
                              "times its size, as a bomb does\n"),
             run.err.constData());
    QVERIFY2(run.err.contains("/locked.zip not looked inside in full: secret.txt is encrypted\n"),
             run.err.constData());
}

QTEST_GUILESS_MAIN(ArchiveScansTest)
#include "tst_archive_scans.moc"
