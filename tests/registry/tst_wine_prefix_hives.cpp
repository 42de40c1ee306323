/*
 * Checks how a Wine prefix folder is read and edited as a registry, first with hive files written
 * by hand and then with a prefix made by Wine's own programs. Prefix joins a temporary folder to
 * WinePrefixHives and replaces the wineserver check by a flag, so the handmade cases run without
 * Wine. Listings come from system.reg for one root and from the two user hives for the other; a
 * delete changes system.reg or gives a reason for leaving it alone. The last test uses the real
 * server check and starts and stops a wineserver around its deletes.
 */
#include "hive_text.h"
#include "platform/linux/wine_hive_file.h"
#include "platform/linux/wine_prefix_hives.h"
#include "platform/linux/wine_server_probe.h"
#include "support/event_deadline.h"
#include "support/required_input.h"
#include "support/temp_program_folder.h"

#include <QtTest>

using namespace brindle;
using namespace Qt::StringLiterals;
using brindle::test::hiveHeader;
using brindle::test::hiveSection;
using brindle::test::TempProgramFolder;
using Root = RegistryHives::Root;
using Deletion = RegistryHives::Deletion;

namespace {

const QString kSystem = u"system.reg"_s;

// A prefix folder with the hives given, and no wineserver unless the test says so.
struct Prefix {
    // The order of the fields matters: hives is built from the folder's path, and its check reads
    // serverRunning through this. A test can therefore set the flag after construction, but a
    // Prefix must not be copied or moved.
    TempProgramFolder folder;
    bool serverRunning = false;
    WinePrefixHives hives{folder.path(), [this](const QString &) { return serverRunning; }};
};

// Wine's own programs on a prefix of our own, with their output kept quiet.
class WineTools {
public:
    explicit WineTools(const QString &prefix)
    {
        // Starts from the full system environment, since the programs are still found through
        // PATH.
        m_environment = QProcessEnvironment::systemEnvironment();
        // Keeps Wine on the given folder; without it the programs would work on the user's own
        // prefix.
        m_environment.insert(u"WINEPREFIX"_s, prefix);
        m_environment.insert(u"WINEDEBUG"_s, u"-all"_s);
        // An empty override disables both libraries, which keeps wineboot from offering to install
        // Mono and Gecko.
        m_environment.insert(u"WINEDLLOVERRIDES"_s, u"mscoree,mshtml="_s);
    }
    // Looks for wine alone. If wineboot or wineserver is missing, run() returns -1 for it.
    static bool installed() { return !QStandardPaths::findExecutable(u"wine"_s).isEmpty(); }

    // Runs a program to its end and gives its exit code, or -1 when it did not start, took too
    // long or crashed. Callers that need success compare with 0, which covers all of these.
    int run(const QString &program, const QStringList &arguments, int timeoutMs = 240000)
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(brindle::test::deadlineMs(timeoutMs))) {
            // The second wait lets the killed process end before its QProcess is destroyed. On
            // this path m_lastOutput still holds the output of the run before.
            process.kill();
            process.waitForFinished(brindle::test::deadlineMs());
            return -1;
        }
        m_lastOutput = process.readAll();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    // Starts a wineserver that stays until it is told to go.
    bool startServer()
    {
        m_server.setProcessEnvironment(m_environment);
        // -f keeps the server in the foreground, so m_server is the server itself and not a parent
        // that exits at once; -p keeps it running when it has no clients.
        m_server.start(u"wineserver"_s, {u"-f"_s, u"-p"_s});
        // True means that the process exists, not that it already serves the prefix. The caller
        // has to poll for that.
        return m_server.waitForStarted(brindle::test::deadlineMs());
    }
    // -k ends the server of this prefix and -w waits until it is gone. The reverse order would
    // wait on a persistent server that does not leave by itself. It also works for a server that
    // Wine started on its own, in which case m_server isn't running and is skipped.
    void stopServer()
    {
        run(u"wineserver"_s, {u"-k"_s});
        run(u"wineserver"_s, {u"-w"_s});
        if (m_server.state() != QProcess::NotRunning)
            m_server.waitForFinished(brindle::test::deadlineMs());
    }
    QByteArray lastOutput() const { return m_lastOutput; }

private:
    QProcessEnvironment m_environment;
    QProcess m_server;
    QByteArray m_lastOutput;
};

} // namespace

class TestWinePrefixHives : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rootsThatCannotBeOpened_data();
    void rootsThatCannotBeOpened();
    void localMachineListsSystemHive();
    void usersListsOneKeyPerUserHive();
    void deletion_data();
    void deletion();
    void prefixFromEnvironment();
    void realPrefixMadeByWineboot();
};

// Two rows have no prefix folder at all. In the other two the folder exists but holds just a hive
// of the other root, which must not open the one asked for.
void TestWinePrefixHives::rootsThatCannotBeOpened_data()
{
    QTest::addColumn<bool>("prefixExists");
    QTest::addColumn<QString>("hiveFile");
    QTest::addColumn<int>("root");
    QTest::addColumn<QString>("note");
    QTest::newRow("no prefix") << false << QString() << int(Root::LocalMachine)
                               << "is not a folder.";
    QTest::newRow("no prefix, users")
        << false << QString() << int(Root::Users) << "is not a folder.";
    QTest::newRow("no system hive")
        << true << u"user.reg"_s << int(Root::LocalMachine) << "system.reg does not exist.";
    QTest::newRow("no user hives")
        << true << kSystem << int(Root::Users) << "user.reg does not exist.";
}

void TestWinePrefixHives::rootsThatCannotBeOpened()
{
    QFETCH(bool, prefixExists);
    QFETCH(QString, hiveFile);
    QFETCH(int, root);
    QFETCH(QString, note);
    TempProgramFolder folder;
    // "none" is never created, so this path doesn't exist although the folder around it does.
    const QString prefix = prefixExists ? folder.path() : folder.filePath(u"none"_s);
    if (!hiveFile.isEmpty())
        folder.write(hiveFile, hiveHeader() + hiveSection("Software"));
    WinePrefixHives hives(prefix, [](const QString &) { return false; });
    const RegistryHives::Listing listing = hives.subKeys(Root(root));
    QVERIFY(!listing.opened);
    QVERIFY(listing.subKeys.isEmpty());
    QVERIFY(!listing.notes.isEmpty());
    // The last note is compared because both user hives are missing in the last row, and user.reg
    // is the one reported last.
    QVERIFY2(listing.notes.last().endsWith(note), qPrintable(listing.notes.join(u'\n')));
    // Only a missing prefix is no registry at all: it names the folder and the way to make one.
    if (prefixExists) {
        QVERIFY(listing.noRegistry.isEmpty());
    } else {
        QVERIFY(listing.noRegistry.contains(prefix));
        QVERIFY(listing.noRegistry.contains(u"wineboot"_s));
    }
}

void TestWinePrefixHives::localMachineListsSystemHive()
{
    Prefix prefix;
    // Four backslashes here are two in the file, the escaped form of one separator. The section
    // Software\Classes has to be listed by its top name alone. The line "[Broken 1" has no closing
    // bracket: it is counted as damaged, and the section after it must still be found.
    prefix.folder.write(kSystem, hiveHeader() + hiveSection("Software\\\\Classes") +
                                     hiveSection("System") + "\n[Broken 1\n" +
                                     hiveSection("{ABC-123}"));
    const RegistryHives::Listing listing = prefix.hives.subKeys(Root::LocalMachine);
    QVERIFY(listing.opened);
    QCOMPARE(listing.subKeys, (QStringList{u"Software"_s, u"System"_s, u"{ABC-123}"_s}));
    QCOMPARE(listing.notes.size(), 1);
    QVERIFY2(listing.notes.first().contains(u"1 damaged key line(s) skipped"_s),
             qPrintable(listing.notes.first()));
}

// Each user hive gives one name, the last part of the path in its header line. The sections
// inside, Software and Control Panel, are not keys of this root and must not be listed.
void TestWinePrefixHives::usersListsOneKeyPerUserHive()
{
    Prefix prefix;
    prefix.folder.write(u"userdef.reg"_s,
                        hiveHeader("REGISTRY\\\\User\\\\.Default") + hiveSection("Software"));
    prefix.folder.write(u"user.reg"_s, hiveHeader("REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000") +
                                           hiveSection("Control Panel"));
    RegistryHives::Listing listing = prefix.hives.subKeys(Root::Users);
    QVERIFY(listing.opened);
    QCOMPARE(listing.subKeys, (QStringList{u".Default"_s, u"S-1-5-21-0-0-0-1000"_s}));
    QVERIFY(listing.notes.isEmpty());

    // One hive gone: the root still opens with the other, and says what is missing.
    QVERIFY(QFile::remove(prefix.folder.filePath(u"userdef.reg"_s)));
    listing = prefix.hives.subKeys(Root::Users);
    QVERIFY(listing.opened);
    QCOMPARE(listing.subKeys, QStringList{u"S-1-5-21-0-0-0-1000"_s});
    QCOMPARE(listing.notes.size(), 1);
}

// fileChanges is true just where the outcome is Deleted; in the other rows system.reg must keep
// every byte.
void TestWinePrefixHives::deletion_data()
{
    QTest::addColumn<int>("root");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("serverRunning");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("fileChanges");
    QTest::newRow("a listed key") << int(Root::LocalMachine) << u"{BAD-KEY}"_s << false
                                  << int(Deletion::Deleted) << true;
    QTest::newRow("spelt in other letters")
        << int(Root::LocalMachine) << u"{bad-key}"_s << false << int(Deletion::Deleted) << true;
    QTest::newRow("no such key") << int(Root::LocalMachine) << u"Missing"_s << false
                                 << int(Deletion::NotFound) << false;
    // The small first letter shows that protection, like the lookup of a key, takes no notice of
    // case.
    QTest::newRow("a hive of its own")
        << int(Root::LocalMachine) << u"software"_s << false << int(Deletion::Protected) << false;
    // Refused as protected although no user hive is written for this test, so the answer doesn't
    // depend on finding the file.
    QTest::newRow("a user's hive")
        << int(Root::Users) << u".Default"_s << false << int(Deletion::Protected) << false;
    // The same key as in the first row; the flag alone turns a delete into a refusal.
    QTest::newRow("wine is running") << int(Root::LocalMachine) << u"{BAD-KEY}"_s << true
                                     << int(Deletion::RegistryBusy) << false;
}

void TestWinePrefixHives::deletion()
{
    QFETCH(int, root);
    QFETCH(QString, name);
    QFETCH(bool, serverRunning);
    QFETCH(int, result);
    QFETCH(bool, fileChanges);
    Prefix prefix;
    prefix.serverRunning = serverRunning;
    const QByteArray kept =
        hiveHeader() + hiveSection("Software\\\\Wine", "\"Version\"=\"win10\"\n");
    // {BAD-KEY} has no section of its own, just one for the key Run below it. Deleting the key
    // must take such sections too.
    const QByteArray bad = hiveSection("{BAD-KEY}\\\\Run", "\"x\"=\"evil.exe\"\n");
    const QByteArray original = kept + bad + hiveSection("System\\\\Setup");
    prefix.folder.write(kSystem, original);

    const RegistryHives::DeleteOutcome outcome = prefix.hives.deleteSubKey(Root(root), name);
    QCOMPARE(int(outcome.result), result);
    // The detail is empty exactly when the key was deleted, so each refusal has to give a reason.
    QCOMPARE(outcome.detail.isEmpty(), outcome.result == Deletion::Deleted);
    // After a delete the file must be the first and last parts joined, byte for byte, with the cut
    // section's leading blank line, time and value gone as well.
    QCOMPARE(prefix.folder.read(kSystem),
             fileChanges ? kept + hiveSection("System\\\\Setup") : original);
}

void TestWinePrefixHives::prefixFromEnvironment()
{
    const QByteArray saved = qgetenv("WINEPREFIX");
    qputenv("WINEPREFIX", "/srv/prefixes/office");
    QCOMPARE(WinePrefixHives::prefixFromEnvironment(), u"/srv/prefixes/office"_s);
    qunsetenv("WINEPREFIX");
    QCOMPARE(WinePrefixHives::prefixFromEnvironment(), QDir::home().filePath(u".wine"_s));
    // Put back only if it was set before, since the variable belongs to the whole process.
    // Otherwise the unset above has already left it as it was found.
    if (!saved.isNull())
        qputenv("WINEPREFIX", saved);
}

void TestWinePrefixHives::realPrefixMadeByWineboot()
{
    if (!WineTools::installed())
        BRINDLE_SKIP_UNLESS_CI("wine is not installed: scripts/install-deps.sh installs it");
    TempProgramFolder folder;
    const QString prefixPath = folder.filePath(u"prefix"_s);
    WineTools wine(prefixPath);
    // The folder does not exist yet; wineboot -i makes and fills it.
    QCOMPARE(wine.run(u"wineboot"_s, {u"-i"_s}), 0);
    QCOMPARE(wine.run(u"wine"_s, {u"reg"_s, u"add"_s, u"HKLM\\{BRINDLE-TEST}\\Run"_s, u"/v"_s,
                                  u"x"_s, u"/d"_s, u"evil.exe"_s, u"/f"_s}),
             0);
    // Waits for the server to exit. Without this, system.reg could be read before the added key is
    // in it.
    wine.run(u"wineserver"_s, {u"-w"_s}); // the server writes the hives as it goes

    // No check is passed in, so this object finds a running wineserver by itself.
    WinePrefixHives hives(prefixPath);
    const RegistryHives::Listing machine = hives.subKeys(Root::LocalMachine);
    QVERIFY2(machine.opened, qPrintable(machine.notes.join(u'\n')));
    QVERIFY(machine.subKeys.contains(u"Software"_s));
    QVERIFY(machine.subKeys.contains(u"System"_s));
    QVERIFY(machine.subKeys.contains(u"{BRINDLE-TEST}"_s));
    // A note here would mean that the reader skipped or missed something in a hive written by
    // Wine.
    QVERIFY(machine.notes.isEmpty());
    const RegistryHives::Listing users = hives.subKeys(Root::Users);
    QCOMPARE(users.subKeys.size(), 2);
    QCOMPARE(users.subKeys.first(), u".Default"_s);
    QVERIFY(users.subKeys.last().startsWith(u"S-1-5-21-"_s));

    // While a wineserver holds the registry, the file is left alone.
    const QByteArray hiveBefore = folder.read(u"prefix/system.reg"_s);
    QVERIFY(wine.startServer());
    // The server needs a moment after its start before it holds the prefix, and a delete tried too
    // early would not be refused.
    BRINDLE_TRY_VERIFY(WineServerProbe::serves(prefixPath));
    QCOMPARE(hives.deleteSubKey(Root::LocalMachine, u"{BRINDLE-TEST}"_s).result,
             Deletion::RegistryBusy);
    QCOMPARE(folder.read(u"prefix/system.reg"_s), hiveBefore);
    wine.stopServer();
    // A server left over would make the next delete fail as busy.
    QVERIFY(!WineServerProbe::serves(prefixPath));

    // Without one, the key goes, and Wine reads the rest of the hive as before.
    QCOMPARE(hives.deleteSubKey(Root::LocalMachine, u"{BRINDLE-TEST}"_s).result, Deletion::Deleted);
    QVERIFY(!hives.subKeys(Root::LocalMachine).subKeys.contains(u"{BRINDLE-TEST}"_s));
    // run() gives -1 for a program that fails to start, which would pass here too. The next query
    // has to return 0 and so shows that Wine does run on the edited hive.
    QVERIFY(wine.run(u"wine"_s, {u"reg"_s, u"query"_s, u"HKLM\\{BRINDLE-TEST}"_s}) != 0);
    QCOMPARE(wine.run(u"wine"_s, {u"reg"_s, u"query"_s,
                                  u"HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion"_s,
                                  u"/v"_s, u"CurrentVersion"_s}),
             0);
    QVERIFY(wine.lastOutput().contains("CurrentVersion"));
    // The queries started a server of their own, which has to end before the temporary folder goes
    // out of scope.
    wine.stopServer();
}

QTEST_GUILESS_MAIN(TestWinePrefixHives)
#include "tst_wine_prefix_hives.moc"
