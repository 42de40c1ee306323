#include "core/program_folder.h"
#include "support/temp_program_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;
using brindle::ProgramFolder;
using brindle::test::TempProgramFolder;

namespace {

// A machine with an installed copy: the executables' folder, the read-only
// default installation, and a home whose data folder is still empty.
struct InstalledCopy {
    TempProgramFolder root;
    ProgramFolder::Places places{root.makeFolder(u"usr/bin"_s),
                                 root.makeFolder(u"usr/share/brindle"_s),
                                 root.filePath(u"home/.local/share/brindle"_s)};

    InstalledCopy()
    {
        root.write(u"usr/share/brindle/DatabaseMain12.mdb"_s, "jet\0bytes"_ba);
        root.write(u"usr/share/brindle/audio.txt"_s, "\"ONPerm\"\r\n");
        root.write(u"usr/share/brindle/Autodatetype.txt"_s, "\"day\"\r\n");
        root.makeFolder(u"usr/share/brindle/signatures"_s);
        root.write(u"usr/share/brindle/signatures/eicar.hsb"_s, "hash:68:EICAR-Test-File\n");
        QFile database(root.filePath(u"usr/share/brindle/DatabaseMain12.mdb"_s));
        const QDateTime released(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
        if (!database.open(QIODevice::ReadWrite) ||
            !database.setFileTime(released, QFileDevice::FileModificationTime))
            qFatal("cannot date the test database");
    }
    QByteArray userFile(const QString &name) const
    {
        return root.read(u"home/.local/share/brindle/"_s + name);
    }
};

// Owner, group and others; Qt's "user" bits repeat the owner's for us.
QFileDevice::Permissions modeOf(const QString &path)
{
    return QFileInfo(path).permissions() &
           ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

} // namespace

class TestProgramFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void programFolderBesideTheExecutableWins();
    void firstUseCopiesTheDefaultsPrivately();
    void userFilesAreKeptAndMissingOnesAdded();
    void theUsersListsAreTheUsers();
    void distributorsKeyReachesAnEmptyKeyFile_data();
    void distributorsKeyReachesAnEmptyKeyFile();
    void failsWithoutAPlaceToKeepFiles_data();
    void failsWithoutAPlaceToKeepFiles();
    void standardPlacesFollowTheInstallLayout();
};

void TestProgramFolder::programFolderBesideTheExecutableWins()
{
    InstalledCopy copy;
    copy.root.write(u"usr/bin/databasemain12.mdb"_s, "jet"); // any letter case

    const ProgramFolder::Choice choice = ProgramFolder::choose(copy.places);

    QCOMPARE(choice.folder, copy.places.executableFolder);
    QVERIFY(choice.error.isEmpty());
    QVERIFY(!QFileInfo::exists(copy.places.perUserFolder));
}

void TestProgramFolder::firstUseCopiesTheDefaultsPrivately()
{
    InstalledCopy copy;

    const ProgramFolder::Choice choice = ProgramFolder::choose(copy.places);

    QVERIFY2(choice.ok(), qPrintable(choice.error));
    QCOMPARE(choice.folder, copy.places.perUserFolder);
    const QStringList names = QDir(choice.folder).entryList(QDir::Files, QDir::Name);
    QCOMPARE(names, (QStringList{u"Autodatetype.txt"_s, u"DatabaseMain12.mdb"_s, u"audio.txt"_s}));
    for (const QString &name : names) {
        const QString original = copy.root.filePath(u"usr/share/brindle/"_s + name);
        QCOMPARE(copy.userFile(name), copy.root.read(u"usr/share/brindle/"_s + name));
        // The definitions' date shown on the Main page is the database's own.
        QCOMPARE(QFileInfo(choice.folder + u'/' + name).lastModified(),
                 QFileInfo(original).lastModified());
    }
    QCOMPARE(modeOf(choice.folder),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(modeOf(choice.folder + u"/audio.txt"_s),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The hash lists come in their folder.
    QCOMPARE(QDir(choice.folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"signatures"_s});
    QCOMPARE(copy.userFile(u"signatures/eicar.hsb"_s), "hash:68:EICAR-Test-File\n"_ba);
    QCOMPARE(modeOf(choice.folder + u"/signatures"_s),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestProgramFolder::userFilesAreKeptAndMissingOnesAdded()
{
    // A user who changed a setting, and whose first start was cut short
    // before the database was copied.
    InstalledCopy copy;
    copy.root.write(u"home/.local/share/brindle/audio.txt"_s, "\"OFFPerm\"\r\n");
    copy.root.write(u"home/.local/share/brindle/autodatetype.txt"_s, "\"Week\"\r\n");

    const ProgramFolder::Choice choice = ProgramFolder::choose(copy.places);

    QVERIFY2(choice.ok(), qPrintable(choice.error));
    QCOMPARE(copy.userFile(u"audio.txt"_s), "\"OFFPerm\"\r\n"_ba);
    QCOMPARE(copy.userFile(u"autodatetype.txt"_s), "\"Week\"\r\n"_ba);
    QVERIFY(!QFileInfo::exists(choice.folder + u"/Autodatetype.txt"_s));
    QCOMPARE(copy.userFile(u"DatabaseMain12.mdb"_s), "jet\0bytes"_ba);
    // A program folder made before there were hash lists gets their folder.
    QCOMPARE(copy.userFile(u"signatures/eicar.hsb"_s), "hash:68:EICAR-Test-File\n"_ba);
}

void TestProgramFolder::theUsersListsAreTheUsers()
{
    // A user who took the test list out and added a list of their own, and
    // an earlier copy of the folder that was cut short.
    InstalledCopy copy;
    copy.root.makeFolder(u"home/.local/share/brindle/signatures"_s);
    copy.root.write(u"home/.local/share/brindle/signatures/mine.sha256"_s, "mine\n");
    copy.root.makeFolder(u"home/.local/share/brindle/.signatures.partial"_s);

    const ProgramFolder::Choice choice = ProgramFolder::choose(copy.places);

    QVERIFY2(choice.ok(), qPrintable(choice.error));
    QCOMPARE(QDir(choice.folder + u"/signatures"_s).entryList(QDir::Files),
             QStringList{u"mine.sha256"_s});
    QVERIFY(!QFileInfo::exists(choice.folder + u"/.signatures.partial"_s));
}

void TestProgramFolder::distributorsKeyReachesAnEmptyKeyFile_data()
{
    QTest::addColumn<QByteArray>("usersFile");
    QTest::addColumn<bool>("replaced");
    const QByteArray ownKey = "\"RWQf6LRCGA9i53mlYecO4IzT51TGPpvWucNSCh1CBM0QTaLn73Y7GFO3\"\r\n";
    QTest::newRow("still the shipped empty file") << QByteArray() << true;
    QTest::newRow("the user's own key") << ownKey << false;
    QTest::newRow("a quoted empty value the user wrote") << QByteArray("\"\"\r\n") << false;
}

void TestProgramFolder::distributorsKeyReachesAnEmptyKeyFile()
{
    QFETCH(QByteArray, usersFile);
    QFETCH(bool, replaced);
    InstalledCopy copy;
    const QByteArray distributors =
        "\"RWTcmYUoHGEGWxfRk2YR4VoyX0PHRMwXxMRjX3c5CdTKCqaYODW2QDaT\"\r\n";
    copy.root.write(u"usr/share/brindle/UpdateKey.txt"_s, distributors);
    copy.root.write(u"home/.local/share/brindle/DatabaseMain12.mdb"_s, "jet\0bytes"_ba);
    copy.root.write(u"home/.local/share/brindle/UpdateKey.txt"_s, usersFile);

    const ProgramFolder::Choice choice = ProgramFolder::choose(copy.places);

    QVERIFY2(choice.ok(), qPrintable(choice.error));
    QCOMPARE(copy.userFile(u"UpdateKey.txt"_s), replaced ? distributors : usersFile);
    if (replaced)
        QCOMPARE(modeOf(choice.folder + u"/UpdateKey.txt"_s),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The next start changes nothing more.
    QVERIFY(ProgramFolder::choose(copy.places).ok());
    QCOMPARE(copy.userFile(u"UpdateKey.txt"_s), replaced ? distributors : usersFile);
}

void TestProgramFolder::failsWithoutAPlaceToKeepFiles_data()
{
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("no default installation") << u"defaults"_s << u"no default installation"_s;
    QTest::newRow("no home") << u"home"_s << u"HOME"_s;
    QTest::newRow("data folder is a file") << u"file"_s << u"cannot create"_s;
}

void TestProgramFolder::failsWithoutAPlaceToKeepFiles()
{
    QFETCH(QString, breakage);
    QFETCH(QString, errorPart);
    InstalledCopy copy;
    if (breakage == u"defaults"_s)
        QVERIFY(QDir(copy.places.defaultInstallation).removeRecursively());
    else if (breakage == u"home"_s)
        copy.places.perUserFolder.clear();
    else
        copy.root.write(u"home/.local/share"_s, "not a folder");

    const ProgramFolder::Choice choice = ProgramFolder::choose(copy.places);

    QVERIFY(!choice.ok());
    QVERIFY2(choice.error.contains(errorPart), qPrintable(choice.error));
    QVERIFY(!QFileInfo::exists(copy.places.perUserFolder + u"/audio.txt"_s));
}

void TestProgramFolder::standardPlacesFollowTheInstallLayout()
{
    TempProgramFolder home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());

    const ProgramFolder::Places places = ProgramFolder::standardPlaces(u"/opt/x/bin"_s);

    QCOMPARE(places.executableFolder, u"/opt/x/bin"_s);
    QCOMPARE(places.defaultInstallation, u"/opt/x/share/brindle"_s);
    QCOMPARE(places.perUserFolder, home.path() + u"/brindle"_s);
    qunsetenv("XDG_DATA_HOME");
}

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_program_folder.moc"
