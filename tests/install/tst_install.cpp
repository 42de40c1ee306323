/*
 * Installs the build once into a temporary folder with "cmake --install" and then checks that
 * tree: which files are there, with which permissions, and whether their bytes match the build's
 * defaults. Further cases run the installed scanner as a user with a fresh home and look into the
 * desktop entry and the polkit policy. They all rely on what initTestCase() put under m_destdir.
 * Environment variables supply the CMake command and the source, build and program folders.
 */
#include "support/event_deadline.h"
#include "support/temp_program_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using brindle::test::TempProgramFolder;

namespace {

// exitCode stays -1 and both texts stay empty unless the program ran to a normal end, so a caller
// that compares with 0 or 1 fails in those cases too.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run result;
    // waitForFinished() is also false when the program could not be started, and exitStatus()
    // catches a crash; each leaves exitCode at -1 instead of a number that could pass for a
    // result.
    if (!process.waitForFinished(brindle::test::deadlineMs(120000)) ||
        process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The build's untouched copy of a default file: settings and documentation as
// the sources have them, databases as built, sound cues from the program
// folder (the program never rewrites them). Running the program from the
// build's program folder changes its settings, never these.
QString pristineCopyOf(const QString &name)
{
    const QString sources = qEnvironmentVariable("BRINDLE_SOURCE_DIR");
    // The order decides: the first folder that holds the name wins, so the program folder, whose
    // settings a run may change, is asked last.
    const QStringList folders{sources + u"/data/settings"_s, sources + u"/data"_s,
                              qEnvironmentVariable("BRINDLE_DEFAULT_INSTALLATION_DIR"),
                              qEnvironmentVariable("BRINDLE_PROGRAM_DIR")};
    for (const QString &folder : folders) {
        if (QFileInfo(folder + u'/' + name).isFile())
            return folder + u'/' + name;
    }
    // A name found nowhere gives a null path; bytesOf() cannot open that, and the comparison with
    // the installed file fails.
    return {};
}

// Sorted by name, so two folders' lists can be compared directly. Subfolders such as signatures
// are neither listed nor entered, which is why the hash list in there gets checks of its own.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

// One installation into a temporary DESTDIR with the prefix /usr, as the
// package has it, shared by the cases below.
class TestInstall : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void layout_data();
    void layout();
    void defaultInstallationIsTheBuildsDefaults();
    void installedScanUsesAFreshUsersOwnFolder();
    void desktopEntryValidates();
    void policyNamesTheInstalledHelper();

private:
    QString installed(const QString &path) const { return m_destdir.path() + u"/usr/"_s + path; }
    QProcessEnvironment freshUser(const QString &home) const;

    TempProgramFolder m_destdir;
    QString m_programFolder;
};

// Qt Test runs this before the other cases and skips them all if it fails, so none of them looks
// at a half-made installation.
void TestInstall::initTestCase()
{
    m_programFolder = qEnvironmentVariable("BRINDLE_PROGRAM_DIR");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // CMake puts DESTDIR in front of the prefix when it installs. Without it, "--prefix /usr"
    // would aim at the real /usr.
    environment.insert(u"DESTDIR"_s, m_destdir.path());
    const Run install =
        run(qEnvironmentVariable("CMAKE_COMMAND"),
            {u"--install"_s, qEnvironmentVariable("BRINDLE_BUILD_DIR"), u"--prefix"_s, u"/usr"_s},
            environment);
    QVERIFY2(install.exitCode == 0, qPrintable(install.err));
}

// Each tool gives three rows. For "brindle" they are bin/brindle, executable, then
// share/man/man1/brindle.1.gz and share/bash-completion/completions/brindle, both not executable.
void TestInstall::layout_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    for (const char *tool :
         {"brindle", "brindle-scan", "brindle-defs", "brindle-quarantine", "brindle-chatd"}) {
        const QString name = QString::fromLatin1(tool);
        QTest::newRow(tool) << u"bin/"_s + name << true;
        QTest::addRow("%s.1.gz", tool) << u"share/man/man1/"_s + name + u".1.gz"_s << false;
        QTest::addRow("%s completion", tool)
            << u"share/bash-completion/completions/"_s + name << false;
    }
    QTest::newRow("desktop entry") << u"share/applications/brindle.desktop"_s << false;
    QTest::newRow("Dolphin service menu")
        << u"share/kio/servicemenus/brindle-scan.desktop"_s << false;
    QTest::newRow("Nautilus extension")
        << u"share/nautilus-python/extensions/brindle_nautilus.py"_s << false;
    QTest::newRow("Nautilus script") << u"share/doc/brindle/examples/Scan with Brindle"_s << true;
    QTest::newRow("icon") << u"share/icons/hicolor/scalable/apps/brindle.svg"_s << false;
    QTest::newRow("copyright") << u"share/doc/brindle/copyright"_s << false;
    QTest::newRow("changelog") << u"share/doc/brindle/changelog.Debian.gz"_s << false;
    QTest::newRow("firewall helper") << u"libexec/brindle/brindle-firewall-helper"_s << true;
    QTest::newRow("the EICAR test file's hash list")
        << u"share/brindle/signatures/eicar.hsb"_s << false;
    QTest::newRow("polkit policy")
        << u"share/polkit-1/actions/org.example.brindle.firewall.policy"_s << false;
}

void TestInstall::layout()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo file(installed(path));
    QVERIFY2(file.isFile(), qPrintable(path));
    QCOMPARE(file.isExecutable(), executable);
    // Installed files are the system's: no one else may change them.
    QVERIFY(!(file.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther)));
}

// Checks both directions: each expected name must be installed, and each installed file, expected
// or not, must equal its pristine copy.
void TestInstall::defaultInstallationIsTheBuildsDefaults()
{
    const QString defaults = installed(u"share/brindle"_s);
    const QStringList names = filesIn(defaults);
    // The settings come from the source folder's listing, so a new file there is expected here
    // without a change; the names below have to be kept up by hand.
    QStringList expected =
        filesIn(qEnvironmentVariable("BRINDLE_SOURCE_DIR") + u"/data/settings"_s);
    expected << u"Documentation.txt"_s << u"DatabaseMain12.mdb"_s << u"badname.mdb"_s
             << u"RegBase.mdb"_s << u"Welcome.WAV"_s << u"Attnetion.WAV"_s;
    for (const QString &name : std::as_const(expected))
        QVERIFY2(names.contains(name), qPrintable(name + u" is not installed"_s));
    for (const QString &name : names) {
        // Each installed file is also laid into the build's program folder.
        QVERIFY2(QFileInfo::exists(m_programFolder + u'/' + name), qPrintable(name));
        QVERIFY2(bytesOf(defaults + u'/' + name) == bytesOf(pristineCopyOf(name)),
                 qPrintable(name + u" differs from the build's default"_s));
        const QFileInfo info(defaults + u'/' + name);
        QVERIFY2(!info.isExecutable() && !(info.permissions() & QFileDevice::WriteOther),
                 qPrintable(name));
    }
}

QProcessEnvironment TestInstall::freshUser(const QString &home) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home);
    // XDG_DATA_HOME takes precedence over .local/share under HOME; if the caller's value were
    // kept, the scan could use the real user's data folder.
    environment.remove(u"XDG_DATA_HOME"_s);
    return environment;
}

void TestInstall::installedScanUsesAFreshUsersOwnFolder()
{
    TempProgramFolder home;
    TempProgramFolder tree;
    // Both files hold the same single byte, so only the name can set them apart.
    tree.write(u"downloads/msblast.exe"_s, "x");
    tree.write(u"downloads/notes.txt"_s, "x");
    const QString scan = installed(u"bin/brindle-scan"_s);

    const Run first = run(scan, {tree.filePath(u"downloads"_s)}, freshUser(home.path()));

    QCOMPARE(first.exitCode, 1);
    QVERIFY2(first.out.startsWith(u"msblast.exe\tW32.Blaster (Lovsan)\tWorm\tHigh\t"_s),
             qPrintable(first.out + first.err));
    const QString userFolder = home.filePath(u".local/share/brindle"_s);
    QCOMPARE(filesIn(userFolder), filesIn(installed(u"share/brindle"_s)));
    QCOMPARE(bytesOf(userFolder + u"/signatures/eicar.hsb"_s),
             bytesOf(installed(u"share/brindle/signatures/eicar.hsb"_s)));

    // From then on the user's folder is the program folder: its ignore list counts.
    home.write(u".local/share/brindle/AntiIgnore.txt"_s, "msblast.exe\r\n");
    const Run second = run(scan, {tree.filePath(u"downloads"_s)}, freshUser(home.path()));
    QCOMPARE(second.exitCode, 0);
    QVERIFY2(!second.out.contains(u"W32.Blaster"_s), qPrintable(second.out));
    QCOMPARE(bytesOf(userFolder + u"/AntiIgnore.txt"_s), "msblast.exe\r\n"_ba);
}

void TestInstall::desktopEntryValidates()
{
    const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
    if (validator.isEmpty())
        QSKIP("desktop-file-validate is not installed (scripts/install-deps.sh installs it)");
    const Run validate = run(validator, {installed(u"share/applications/brindle.desktop"_s)});
    QCOMPARE(validate.exitCode, 0);
    QVERIFY2(validate.out.isEmpty(), qPrintable(validate.out)); // no hints either
}

// Gives the cases a QCoreApplication only, so they run without a display.
QTEST_GUILESS_MAIN(TestInstall)
// pkexec matches the action by the helper's absolute path, so the policy
// must name where the package puts it, not where the build configured it.
void TestInstall::policyNamesTheInstalledHelper()
{
    QFile policy(installed(u"share/polkit-1/actions/org.example.brindle.firewall.policy"_s));
    QVERIFY(policy.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(policy.readAll());
    // The enclosing angle brackets make this match the element's whole text, so a path with the
    // temporary or build folder in front of it fails.
    QVERIFY(text.contains(u">/usr/libexec/brindle/brindle-firewall-helper<"_s));
    // polkit lets a user in the active local session go ahead after an administrator's password,
    // remembered for a short while; "no" for allow_any refuses clients outside local sessions.
    QVERIFY(text.contains(u"<allow_active>auth_admin_keep</allow_active>"_s));
    QVERIFY(text.contains(u"<allow_any>no</allow_any>"_s));
}

#include "tst_install.moc"
