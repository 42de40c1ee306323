#include "platform/safe_file_writer.h"
#include "support/temp_program_folder.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using brindle::SafeFileWriter;
using brindle::test::TempProgramFolder;
using namespace Qt::StringLiterals;

namespace {

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestSafeFileWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void temporaryNames_data();
    void temporaryNames();
    void leftoversGoAndNothingElse();
    void nextSaveOfTheSameFileClearsItsLeftover();
    void linkAtTheTargetIsReplacedNotFollowed();
    void permissionsOfTheOldFileStay();
    void failedSaveLeavesOldFileAndNoTemporary();
    void longNameStillSaves();
};

void TestSafeFileWriter::temporaryNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("temporary");
    QTest::newRow("ours") << u".audio.txt.brindle-save-aB3xY9"_s << true;
    QTest::newRow("ours, name with blanks") << u".2008-08-12 log.txt.brindle-save-000000"_s << true;
    QTest::newRow("not hidden") << u"audio.txt.brindle-save-aB3xY9"_s << false;
    QTest::newRow("no name before the marker") << u"..brindle-save-aB3xY9"_s << false;
    QTest::newRow("five letters") << u".audio.txt.brindle-save-aB3xY"_s << false;
    QTest::newRow("seven letters") << u".audio.txt.brindle-save-aB3xY9z"_s << false;
    QTest::newRow("not a letter") << u".audio.txt.brindle-save-aB3x-9"_s << false;
    QTest::newRow("another program's") << u".audio.txt.aB3xY9"_s << false;
    QTest::newRow("the setting itself") << u"audio.txt"_s << false;
}

void TestSafeFileWriter::temporaryNames()
{
    QFETCH(QString, name);
    QTEST(SafeFileWriter::isTemporaryName(name), "temporary");
}

// Start-up clears what killed saves left: regular files of the pattern only,
// never a folder, a link (nor what it points to) or a user's file.
void TestSafeFileWriter::leftoversGoAndNothingElse()
{
    TempProgramFolder folder;
    folder.write(u"audio.txt"_s, "\"ONPerm\"\r\n");
    folder.write(u".audio.txt.brindle-save-aB3xY9"_s, "\"ON");
    folder.write(u".scanlist.txt.brindle-save-Zz0000"_s, "");
    folder.write(u"precious.txt"_s, "keep me");
    folder.write(u"audio.txt.brindle-save-aB3xY9"_s, "a user's file, not hidden");
    folder.makeFolder(u".photos.brindle-save-Qq1111"_s);
    QVERIFY(QFile::link(folder.filePath(u"precious.txt"_s),
                        folder.filePath(u".link.brindle-save-Rr2222"_s)));

    QCOMPARE(SafeFileWriter::removeLeftovers(folder.path()), 2);
    QCOMPARE(entriesOf(folder.path()),
             (QStringList{u".link.brindle-save-Rr2222"_s, u".photos.brindle-save-Qq1111"_s,
                          u"audio.txt"_s, u"audio.txt.brindle-save-aB3xY9"_s, u"precious.txt"_s}));
    QCOMPARE(folder.read(u"precious.txt"_s), QByteArray("keep me"));
    QCOMPARE(SafeFileWriter::removeLeftovers(folder.filePath(u"no such folder"_s)), 0);
}

void TestSafeFileWriter::nextSaveOfTheSameFileClearsItsLeftover()
{
    TempProgramFolder folder;
    folder.write(u".2008-08-12log.txt.brindle-save-aB3xY9"_s, "++--");
    folder.write(u".2008-08-11log.txt.brindle-save-aB3xY9"_s, "another day's");
    QVERIFY(SafeFileWriter::replace(folder.filePath(u"2008-08-12log.txt"_s), "log\r\n"));
    QCOMPARE(entriesOf(folder.path()),
             (QStringList{u".2008-08-11log.txt.brindle-save-aB3xY9"_s, u"2008-08-12log.txt"_s}));
}

// A link planted where a log is saved must not send the bytes elsewhere.
void TestSafeFileWriter::linkAtTheTargetIsReplacedNotFollowed()
{
    TempProgramFolder folder;
    folder.write(u"elsewhere.txt"_s, "untouched");
    QVERIFY(QFile::link(folder.filePath(u"elsewhere.txt"_s), folder.filePath(u"log.txt"_s)));
    QVERIFY(SafeFileWriter::replace(folder.filePath(u"log.txt"_s), "new"));
    QCOMPARE(folder.read(u"elsewhere.txt"_s), QByteArray("untouched"));
    QVERIFY(!QFileInfo(folder.filePath(u"log.txt"_s)).isSymLink());
    QCOMPARE(folder.read(u"log.txt"_s), QByteArray("new"));
}

void TestSafeFileWriter::permissionsOfTheOldFileStay()
{
    TempProgramFolder folder;
    const QByteArray path = QFile::encodeName(folder.filePath(u"Blacklistspyware.txt"_s));
    folder.write(u"Blacklistspyware.txt"_s, "old");
    QCOMPARE(::chmod(path.constData(), 0640), 0);
    QVERIFY(SafeFileWriter::replace(QFile::decodeName(path), "new"));
    struct stat status {};
    QCOMPARE(::stat(path.constData(), &status), 0);
    QCOMPARE(status.st_mode & 07777, mode_t(0640));
}

void TestSafeFileWriter::failedSaveLeavesOldFileAndNoTemporary()
{
    TempProgramFolder folder;
    const QString target = folder.makeFolder(u"scanlist.txt"_s); // a folder stands there
    QString error;
    QVERIFY(!SafeFileWriter::replace(target, "entry\r\n", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(target).isDir());
    QCOMPARE(entriesOf(folder.path()), QStringList{u"scanlist.txt"_s});

    SafeFileWriter unfinished(folder.filePath(u"audio.txt"_s));
    QVERIFY(unfinished.open());
    QVERIFY(unfinished.write("\"ONP"));
    QVERIFY(QFile::exists(unfinished.temporaryPath()));
    unfinished.discard();
    QCOMPARE(entriesOf(folder.path()), QStringList{u"scanlist.txt"_s});
}

// The temporary name has room for the marker however long the name is.
void TestSafeFileWriter::longNameStillSaves()
{
    TempProgramFolder folder;
    const QString name = QString(255, u'n');
    QVERIFY(SafeFileWriter::replace(folder.filePath(name), "whole"));
    QCOMPARE(folder.read(name), QByteArray("whole"));
    QCOMPARE(entriesOf(folder.path()), QStringList{name});
}

QTEST_GUILESS_MAIN(TestSafeFileWriter)
#include "tst_safe_file_writer.moc"
