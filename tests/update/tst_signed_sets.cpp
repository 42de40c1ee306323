// Signed definition sets against a real HTTP server on 127.0.0.1, signed by
// the real minisign program: which files are fetched, what is installed,
// what is refused, and that a killed install leaves the old set or the new.

#include "support/event_deadline.h"
#include "support/minisign_tool.h"
#include "support/required_input.h"
#include "support/static_folder_server.h"
#include "update/server_address_update.h"
#include "update/set_installer.h"
#include "update/set_manifest.h"
#include "update/signature_download.h"
#include "update/update_key.h"
#include "updater_fixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

using namespace brindle;
using brindle::test::MinisignKeyPair;
using brindle::test::UpdaterFixture;
using Reply = brindle::test::HttpTestServer::Reply;
using Kind = MinisignKeyPair::Kind;
using Files = QMap<QString, QByteArray>;

namespace {

// These names are paths relative to the program folder, as a manifest lists them. The list sits
// one folder down on purpose, so that installing a set has to create and fill a sub-folder too.
const QString kDatabase = QStringLiteral("DatabaseMain12.mdb");
const QString kList = QStringLiteral("signatures/samples.hsb");
const QString kAddress = QStringLiteral("ServerIP.txt");
const QString kDatabaseDone =
    QStringLiteral("Downloading Latest Antivirus / Antispyware Defininition Updates... DONE!");

// Builds one line for each name from its SHA-256 in hex, its length and the name itself, so the
// "file" being hashed is just the name's own bytes. For "one" the line is the hash of those three
// bytes, then ":3:one". Different names therefore give lists with different bytes, and that is how
// tests make a changed file.
QByteArray hashList(const QStringList &names)
{
    QByteArray list = "# samples\n";
    for (const QString &name : names)
        list += SetManifest::sha256Of(name.toUtf8()).toHex() + ':' +
                QByteArray::number(name.size()) + ':' + name.toUtf8() + '\n';
    return list;
}

// Describes exactly the given bytes, so a set served from the same map is consistent. Tests that
// want a mismatch change the served bytes or the manifest afterwards.
SetManifest manifestOf(const Files &files, qint64 serial)
{
    SetManifest manifest;
    manifest.serial = serial;
    // Adding the serial makes a higher serial also the later signed one, while small serials stay
    // in the past: serial 5 is signed 3595 seconds ago, serial 4 one second before that.
    manifest.signedAt = QDateTime::currentSecsSinceEpoch() - 3600 + serial;
    for (auto it = files.begin(); it != files.end(); ++it)
        manifest.entries.append({it.key(), it.value().size(), SetManifest::sha256Of(it.value())});
    return manifest;
}

// The files of a folder, by path under it, hidden ones included.
Files folderFiles(const QString &folder)
{
    Files files;
    // Links to folders are not followed, so files behind a linked folder do not show up in the
    // result. A test with such a link has to look at the link's target separately.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(folder).relativeFilePath(path), file.readAll());
    }
    // A file that cannot be opened is left out rather than reported. Comparing two of these maps
    // compares paths and bytes at once, so a leftover file counts as a difference.
    return files;
}

// Writes the files into the installer's staging folder, as downloads do.
bool stage(const SetInstaller &installer, const Files &files)
{
    for (auto it = files.begin(); it != files.end(); ++it) {
        // A listed path may lie in a sub-folder, which opening the file for writing would not
        // create.
        QDir().mkpath(QFileInfo(installer.stagedPath(it.key())).absolutePath());
        QFile staged(installer.stagedPath(it.key()));
        if (!staged.open(QIODevice::WriteOnly) || staged.write(it.value()) != it.value().size())
            return false;
    }
    return true;
}

// The step at which a forked install kills itself (1 = the first step).
int g_killAt = 0;
// Both counters belong to the process. A forked child works on its own copies, so nothing it
// counts reaches the parent, and whoever installs the hook has to reset them first.
int g_stepsSeen = 0;
void killAtStep(SetInstaller::Step)
{
    // The count goes up before it is compared, so the first step is 1 and a g_killAt of 0 matches
    // no step. With 0 the hook merely counts. SIGKILL cannot be caught, so no destructor or
    // clean-up code runs, as in a real crash.
    if (++g_stepsSeen == g_killAt)
        ::raise(SIGKILL);
}

} // namespace

// Qt Test runs initTestCase first and then the other slots, feeding each test the rows of its
// _data slot where it has one. The tests share only the two key pairs and the first set. Each
// builds its own folders and servers, so their order does not matter.
class TestSignedSets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void manifestPaths_data();
    void manifestPaths();
    void setIsInstalledWhole();
    void onlyChangedFilesAreFetched();
    void equalSerialChangesNothing();
    void refusedSetLeavesTheOldOne_data();
    void refusedSetLeavesTheOldOne();
    void addressComesOnlyWithTheSet();
    void killedInstallLeavesOneSet();
    void publishedFolderIsVerifiedAndInstalled();

private:
    // Serves these files as a set with this serial, signed with `signer`.
    void serve(UpdaterFixture &f, const Files &files, qint64 serial,
               const MinisignKeyPair *signer = nullptr, const SetManifest *forced = nullptr,
               const QString &comment = QString()) const;
    // Puts the public half of m_ours in the fixture's folder. It has to come before the update
    // runs, since the updater checks the set against this key.
    void useKey(UpdaterFixture &f) const;

    // m_ours signs what the updater should accept, and its public key is the configured one.
    // m_theirs makes signatures that are valid in themselves but come from a key the updater was
    // not given.
    std::unique_ptr<MinisignKeyPair> m_ours;
    std::unique_ptr<MinisignKeyPair> m_theirs;
    // The starting point of the tests: a database, a list in a sub-folder and an address. Later
    // sets are copies of it with a change, or are compared with it.
    Files m_first;
};

void TestSignedSets::initTestCase()
{
    if (MinisignKeyPair::program().isEmpty())
        BRINDLE_SKIP_UNLESS_CI("minisign is not installed");
    m_ours = std::make_unique<MinisignKeyPair>();
    m_theirs = std::make_unique<MinisignKeyPair>();
    QVERIFY2(m_ours->isValid(), qPrintable(m_ours->error()));
    // The address already has the quotes and line end of a stored setting, because a set's files
    // are installed byte for byte. The updater still reads it back as plain chat.example.org.
    m_first = {{kDatabase, UpdaterFixture::database({QStringLiteral("fresh.exe")})},
               {kList, hashList({QStringLiteral("one"), QStringLiteral("two")})},
               {kAddress, "\"chat.example.org\"\r\n"}};
}

void TestSignedSets::useKey(UpdaterFixture &f) const
{
    f.folder.write(QStringLiteral("UpdateKey.txt"), '"' + m_ours->publicKeyLine() + "\"\r\n");
}

void TestSignedSets::serve(UpdaterFixture &f, const Files &files, qint64 serial,
                           const MinisignKeyPair *signer, const SetManifest *forced,
                           const QString &comment) const
{
    // With a forced manifest the serial argument is not used, and the files served need not match
    // the entries. That is how a correctly signed manifest with an unsafe path gets published.
    const SetManifest manifest = forced ? *forced : manifestOf(files, serial);
    const QByteArray text = manifest.text();
    // Files are served under their bare names, so signatures/samples.hsb is counted and replaced
    // as samples.hsb. Serving a name again replaces its earlier reply, which lets a test publish a
    // second set or spoil one file after calling this.
    for (auto it = files.begin(); it != files.end(); ++it)
        f.server.serve(QFileInfo(it.key()).fileName(), Reply{200, it.value()});
    f.server.serve(SetManifest::fileName(), Reply{200, text, "text/plain"});
    // The signature is made over the very bytes served above, so text() is called once and kept.
    // An empty comment means the manifest's own trusted comment.
    f.server.serve(SetManifest::signatureFileName(),
                   Reply{200, (signer ? signer : m_ours.get())
                                  ->sign(text, Kind::Prehashed,
                                         comment.isEmpty() ? manifest.trustedComment() : comment,
                                         SetManifest::fileName())});
}

void TestSignedSets::manifestPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("safe");
    QTest::newRow("database") << kDatabase << true;
    QTest::newRow("list in signatures") << kList << true;
    QTest::newRow("rules in a sub-folder") << QStringLiteral("signatures/rules/a.yar") << true;
    QTest::newRow("parent") << QStringLiteral("../x") << false;
    QTest::newRow("parent inside") << QStringLiteral("signatures/../../x") << false;
    QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << false;
    // This would name the same file as the first row, but it is refused, so a file cannot be
    // listed under a second spelling.
    QTest::newRow("dot") << QStringLiteral("./DatabaseMain12.mdb") << false;
    QTest::newRow("empty name") << QStringLiteral("signatures//a.hsb") << false;
    // On this platform a backslash is an ordinary character in a file name, yet it is refused as
    // if it were a separator.
    QTest::newRow("backslash") << QStringLiteral("..\\x") << false;
    // This name is plain and leads nowhere else, so the rule is about more than leaving the
    // folder: a set may not list its own manifest as one of its files.
    QTest::newRow("the manifest itself") << SetManifest::fileName() << false;
}

void TestSignedSets::manifestPaths()
{
    QFETCH(QString, path);
    QFETCH(bool, safe);
    QCOMPARE(SetManifest::isSafePath(path), safe);
    // A manifest naming it parses only when it is safe, and reads back as written.
    SetManifest manifest;
    manifest.serial = 7;
    manifest.signedAt = 1798970225;
    // The size 3 and the hash both fit "abc", which leaves the path as the only thing parse() can
    // object to. text() writes an unsafe path without complaint, so the refusal has to come from
    // the reading side.
    manifest.entries.append({path, 3, SetManifest::sha256Of("abc")});
    QString error;
    const std::optional<SetManifest> read = SetManifest::parse(manifest.text(), &error);
    QCOMPARE(read.has_value(), safe);
    if (safe) {
        QCOMPARE(read->serial, 7);
        QCOMPARE(read->entries, manifest.entries);
    }
}

// The plain successful run. Besides the installed bytes it checks that the staging folder and the
// journal are gone, since either one left behind would mean an unfinished install.
void TestSignedSets::setIsInstalledWhole()
{
    UpdaterFixture f;
    useKey(f);
    serve(f, m_first, 5);

    QVERIFY(f.runUpdate());

    const QString log = f.narrator.log();
    for (auto it = m_first.begin(); it != m_first.end(); ++it)
        QVERIFY2(f.folder.read(it.key()) == it.value(), qPrintable(it.key() + u'\n' + log));
    // The text stops before the key id, which differs from run to run because the keys are made
    // anew.
    QVERIFY2(log.contains(u"The signed set's manifest is good (set 5, key id "), qPrintable(log));
    QVERIFY2(log.contains(kDatabaseDone), qPrintable(log));
    QCOMPARE(SetInstaller(f.folder.path()).installed()->serial, 5);
    QVERIFY(!f.folder.exists(SetInstaller::stagingFolderName()));
    QVERIFY(!f.folder.exists(SetInstaller::journalFileName()));
    // The Main page dates the definitions by the set's signed time.
    QCOMPARE(f.definitions.definitionsDate().toSecsSinceEpoch(), manifestOf(m_first, 5).signedAt);
    // The one-file road is not taken, and the address came with the set.
    QCOMPARE(f.server.requestsFor(QStringLiteral("DatabaseMain12.mdb.minisig")), 0);
    QCOMPARE(f.server.requestsFor(QStringLiteral("ServerIP.txt.minisig")), 0);
    QCOMPARE(f.updater.serverAddress(), QStringLiteral("chat.example.org"));
}

void TestSignedSets::onlyChangedFilesAreFetched()
{
    UpdaterFixture f;
    useKey(f);
    serve(f, m_first, 1);
    QVERIFY(f.runUpdate());
    Files second = m_first;
    // Only the list changes. The database and the address keep their hashes, so the updater can
    // tell from the new manifest that the installed copies are still right.
    second[kList] = hashList({QStringLiteral("three")});
    serve(f, second, 2);

    QVERIFY(f.runUpdate());

    QCOMPARE(f.folder.read(kList), second[kList]);
    // The server counts over both updates. Two requests for the list are one per update, while one
    // request for each of the other files means the second update did not fetch them again.
    QCOMPARE(f.server.requestsFor(QFileInfo(kList).fileName()), 2);
    QCOMPARE(f.server.requestsFor(kDatabase), 1);
    QCOMPARE(f.server.requestsFor(kAddress), 1);
    QCOMPARE(SetInstaller(f.folder.path()).installed()->serial, 2);
}

void TestSignedSets::equalSerialChangesNothing()
{
    UpdaterFixture f;
    useKey(f);
    serve(f, m_first, 3);
    QVERIFY(f.runUpdate());
    // Taken after the first update, so it includes the manifest and signature of set 3. The second
    // update must leave those untouched as well.
    const Files before = folderFiles(f.folder.path());

    QVERIFY(f.runUpdate());

    const QString log = f.narrator.log();
    QVERIFY2(log.contains(u"Your definitions are up to date (set 3)."), qPrintable(log));
    // The first update wrote this line too, so the check relies on the log starting afresh with
    // each run.
    QVERIFY2(!log.contains(kDatabaseDone), qPrintable(log));
    QCOMPARE(folderFiles(f.folder.path()), before);
    QCOMPARE(f.server.requestsFor(kDatabase), 1);
}

void TestSignedSets::refusedSetLeavesTheOldOne_data()
{
    // The fault picks a branch in the test, and in the two path rows it is also the path put into
    // the manifest. The reason is a fragment expected in the log, so a set refused on other
    // grounds still fails the row.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("older serial") << "rollback"
                                  << "older than the installed set 4";
    QTest::newRow("bytes differ from the manifest")
        << "bytes"
        << "signatures/samples.hsb is not the file the signed manifest lists";
    QTest::newRow("parent path") << "../x"
                                 << "leads outside the program folder";
    QTest::newRow("absolute path") << "/tmp/x"
                                   << "leads outside the program folder";
    QTest::newRow("through a link") << "link"
                                    << "leads outside the program folder";
    QTest::newRow("missing file") << "missing"
                                  << "which the server does not have";
    QTest::newRow("stranger's signature") << "stranger"
                                          << "the set's manifest: ";
    QTest::newRow("comment names another file") << "comment"
                                                << "file:SetManifest.txt";
    QTest::newRow("manifest withheld") << "withheld"
                                       << "publishes no signed set";
}

void TestSignedSets::refusedSetLeavesTheOldOne()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    UpdaterFixture f;
    useKey(f);
    serve(f, m_first, 4);
    QVERIFY(f.runUpdate());
    QTemporaryDir outside;
    if (fault == u"link") {
        // The installed list moves out and its folder becomes a link elsewhere.
        QVERIFY(QDir(f.folder.filePath(QStringLiteral("signatures"))).removeRecursively());
        QVERIFY(QFile::link(outside.path(), f.folder.filePath(QStringLiteral("signatures"))));
    }
    // Taken after the link is made, so that the test's own change does not count as a difference
    // later.
    const Files before = folderFiles(f.folder.path());

    Files next = m_first;
    next[kList] = hashList({QStringLiteral("five")});
    if (fault == u"rollback") {
        // A valid signature over set 3, while set 4 is installed. Nothing but the serial speaks
        // against it.
        serve(f, next, 3);
    } else if (fault == u"bytes") {
        serve(f, next, 5);
        // Replaced after the manifest was signed. "evil" and "five" have the same length, so both
        // lists are 82 bytes long and only the hash can tell them apart.
        f.server.serve(QFileInfo(kList).fileName(), Reply{200, hashList({QStringLiteral("evil")})});
    } else if (fault == u"../x" || fault == u"/tmp/x") {
        SetManifest manifest = manifestOf(next, 5);
        // The extra entry goes into an otherwise good manifest and is signed with the right key.
        // No file is served for it, so the refusal has to be about the path and not about a
        // missing download.
        manifest.entries.append({fault, 1, SetManifest::sha256Of("x")});
        serve(f, next, 5, nullptr, &manifest);
    } else if (fault == u"link") {
        serve(f, next, 5);
    } else if (fault == u"missing") {
        serve(f, next, 5);
        f.server.serve(QFileInfo(kList).fileName(), Reply{404, "gone"});
    } else if (fault == u"stranger") {
        serve(f, next, 5, m_theirs.get());
    } else if (fault == u"comment") {
        // The signature is genuine and the serial is new, but the trusted comment vouches for
        // x.txt instead of the manifest.
        serve(f, next, 5, nullptr, nullptr, QStringLiteral("timestamp:1\tserial:5\tfile:x.txt"));
    } else if (fault == u"withheld") {
        // The database can still be had on its own, yet with a set installed the updater must not
        // fall back to fetching it singly. Otherwise hiding the manifest would be enough to get
        // round the set.
        f.server.serve(SetManifest::fileName(), Reply{404, "no"});
        f.server.serve(kDatabase, Reply{200, next[kDatabase]});
    }

    // This is true for a refused update as well: it says that the run came to its end, not that
    // something was installed.
    QVERIFY(f.runUpdate());

    const QString log = f.narrator.log();
    QVERIFY2(log.contains(u"The downloaded database was refused: ") && log.contains(reason),
             qPrintable(log));
    QVERIFY2(!log.contains(kDatabaseDone), qPrintable(log));
    QCOMPARE(folderFiles(f.folder.path()), before);
    QCOMPARE(SetInstaller(f.folder.path()).installed()->serial, 4);
    // For the link row this shows that nothing was written through the link. In the other rows the
    // folder is simply unused.
    QVERIFY(QDir(outside.path()).isEmpty());
}

void TestSignedSets::addressComesOnlyWithTheSet()
{
    UpdaterFixture f;
    useKey(f);
    serve(f, m_first, 1);
    QVERIFY(f.runUpdate());
    // An address signed on its own (an older one, say) is served beside the set.
    const QByteArray older = "old-chat.example.org\r\n";
    // This replaces the set's own address file on the server. The signature below is genuine and
    // names the right file, so the refusal can only come from a set being installed.
    f.server.serve(kAddress, Reply{200, older, "text/plain"});
    f.server.serve(kAddress + QStringLiteral(".minisig"),
                   Reply{200, m_ours->sign(older, Kind::Prehashed, QString(), kAddress)});

    ServerAddressUpdate refresh(f.settings, f.network, DefinitionUpdater::defaultAddressLimits(),
                                DefinitionUpdater::defaultSignatureLimits());
    QSignalSpy failed(&refresh, &ServerAddressUpdate::failed);
    refresh.start(UpdateKey(f.settings).key());

    // wait() sees only signals that arrive while it runs, so the failure has to be reported after
    // start() has returned.
    QVERIFY(failed.wait(brindle::test::deadlineMs()));
    QVERIFY(failed.first().first().toString().contains(u"comes only with the set"));
    QCOMPARE(f.folder.read(kAddress), m_first[kAddress]);
}

// First counts the steps of a complete install, then repeats the install once for each step and
// kills it there. After recover() the folder must hold one whole set, with no mixture and no
// leftovers.
void TestSignedSets::killedInstallLeavesOneSet()
{
    const Files second = {
        {kDatabase, UpdaterFixture::database({QStringLiteral("new.exe")})},
        {QStringLiteral("signatures/added.hsb"), hashList({QStringLiteral("added")})},
        {kAddress, "\"other.example.org\"\r\n"}};
    // Stages `files` as the set `serial` and installs it, killed at step `killAt` (0: never).
    const auto installInChild = [](const QString &folder, const Files &files, qint64 serial,
                                   int killAt) {
        // The install runs in a child so that SIGKILL ends the child and not the test. The child
        // leaves through _exit, which skips the exit handlers and clean-up it inherited from the
        // test program. Status 3 means staging failed, 5 that the install did.
        const pid_t child = ::fork();
        if (child == 0) {
            SetInstaller installer(folder);
            QString error;
            if (!installer.beginStaging(&error) || !stage(installer, files))
                ::_exit(3);
            if (killAt < 0)
                ::raise(SIGKILL); // killed while staging
            g_killAt = killAt;
            g_stepsSeen = 0;
            installer.setStepHook(killAtStep);
            // install() takes the signature as bytes to store and does not check it, so the word
            // "sig" will do. Verification happens earlier, in the updater.
            const bool installed = installer.install(manifestOf(files, serial), "sig", &error);
            ::_exit(installed ? 0 : 5);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // This is the raw wait status. Zero means a normal exit with code 0, and a killed child
        // shows up through WIFSIGNALED.
        return status;
    };

    // The number of steps of a whole install over the first set.
    int steps = 0;
    {
        QTemporaryDir folder;
        QCOMPARE(installInChild(folder.path(), m_first, 1, 0), 0);
        SetInstaller installer(folder.path());
        // This install runs in the test's own process, because a child's step count would be lost
        // with it. The kill step must be 0 here, or the hook would end the test program.
        g_killAt = 0;
        g_stepsSeen = 0;
        installer.setStepHook(killAtStep);
        QString error;
        QVERIFY(installer.beginStaging(&error) && stage(installer, second));
        QVERIFY2(installer.install(manifestOf(second, 2), "sig", &error), qPrintable(error));
        steps = g_stepsSeen;
    }
    // Journal, three files in, the first set's list out, two records in, journal gone.
    QCOMPARE(steps, 8);

    // Ten rounds: -1 dies after staging, 0 runs through, and 1 to 8 die at that step.
    for (int killAt = -1; killAt <= steps; ++killAt) {
        QTemporaryDir folder;
        QCOMPARE(installInChild(folder.path(), m_first, 1, 0), 0);
        const int status = installInChild(folder.path(), second, 2, killAt);
        if (killAt == 0)
            QCOMPARE(status, 0);
        else
            QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
                     qPrintable(QString::number(killAt)));
        QString error;
        // Recovery must succeed in the rounds without a journal too, namely when nothing was
        // decided yet or the install had already finished.
        QVERIFY2(SetInstaller(folder.path()).recover(&error), qPrintable(error));

        Files found = folderFiles(folder.path());
        const std::optional<SetManifest> installed = SetInstaller(folder.path()).installed();
        QVERIFY(installed);
        // The two records are not among the files of either map, so they are taken out before the
        // comparison. Anything else left over, such as a staged file or the journal, would still
        // make it fail.
        found.remove(SetManifest::fileName());
        found.remove(SetManifest::signatureFileName());
        // Before the journal is written the old set stays; from then on the new one.
        const bool decided = killAt >= 0; // -1: killed while staging, 0: not killed
        // A kill at step 1 already counts as decided, so the hook must be called once the journal
        // is written and not before.
        QCOMPARE(installed->serial, decided ? 2 : 1);
        QVERIFY2(found == (decided ? second : m_first),
                 qPrintable(QString::number(killAt) + u": " + found.keys().join(u' ')));
    }
}

void TestSignedSets::publishedFolderIsVerifiedAndInstalled()
{
    if (brindle::test::StaticFolderServer::python().isEmpty())
        BRINDLE_SKIP_UNLESS_CI("python3 is not installed");
    QTemporaryDir site;
    const QString root = site.filePath(QStringLiteral("brindle"));
    QDir().mkpath(root + QStringLiteral("/signatures"));
    for (auto it = m_first.begin(); it != m_first.end(); ++it) {
        QFile file(root + u'/' + it.key());
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(it.value()) == it.value().size());
    }
    // The key lies beside the published folder and not in it, so the publish command does not find
    // it among the files to list.
    const QString secretKey = site.filePath(QStringLiteral("publisher.key"));
    QFile key(secretKey);
    QVERIFY(key.open(QIODevice::WriteOnly) && key.write(m_ours->secretKeyFile()) > 0);
    key.close();
    // Publishing twice over the same folder has to raise the serial from 1 to 2, and the manifest
    // and signature of the first round must not be taken for files of the set. Hence three entries
    // below.
    for (int round = 1; round <= 2; ++round) {
        QProcess publish;
        publish.start(QStringLiteral(BRINDLE_DEFS),
                      {QStringLiteral("publish"), root, QStringLiteral("--secret-key"), secretKey});
        QVERIFY(publish.waitForFinished(brindle::test::deadlineMs()));
        QVERIFY2(publish.exitCode() == 0, publish.readAllStandardError().constData());
    }
    // The web server started below serves the whole site folder, so the secret key has to be gone
    // before that.
    key.remove();
    const Files set = folderFiles(root);
    QString error;
    const std::optional<SetManifest> manifest =
        SetManifest::parse(set[SetManifest::fileName()], &error);
    QVERIFY2(manifest, qPrintable(error));
    QCOMPARE(manifest->serial, 2);
    QCOMPARE(manifest->entries.size(), 3);
    // This signature was made by the publish command and not by the test's sign(), so the two ways
    // of signing are checked against each other.
    QVERIFY(m_ours->minisignAccepts(set[SetManifest::fileName()],
                                    set[SetManifest::signatureFileName()]));

    // The folder as a plain static web server serves it, files by their paths.
    brindle::test::StaticFolderServer server;
    QVERIFY2(server.start(site.path(), &error), qPrintable(error));
    UpdaterFixture f;
    useKey(f);
    // Points the updater at the static server in place of the fixture's own, including the
    // sub-folder in the address.
    f.folder.write(QStringLiteral("UpdateServer.txt"),
                   '"' + server.url(QStringLiteral("brindle")).toString().toUtf8() + "\"\r\n");
    QVERIFY(f.runUpdate());
    QVERIFY2(f.narrator.log().contains(kDatabaseDone), qPrintable(f.narrator.log()));
    QCOMPARE(SetInstaller(f.folder.path()).installed()->serial, 2);
    QCOMPARE(f.folder.read(kList), m_first[kList]);
}

// Starts the tests with a core application only, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSignedSets)
#include "tst_signed_sets.moc"
