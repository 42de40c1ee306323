#include "core/settings_store.h"
#include "platform/path_text.h"
#include "support/file_size_limit.h"
#include "support/temp_program_folder.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using brindle::SettingsStore;
using brindle::test::FileSizeLimit;
using brindle::test::TempProgramFolder;

namespace {

// Everything in a folder, to prove that a failed write left no temporary file.
QStringList folderContents(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readValue_data();
    void readValue();
    void pathFilesKeepTheirBytes();
    void readValueIntoKeepsTargetWithoutValue_data();
    void readValueIntoKeepsTargetWithoutValue();
    void largeFilesAreReadByTheSameRules();
    void missingFileReadsAsEmpty();

    void writeValueBytes_data();
    void writeValueBytes();
    void writtenValuesReadBack_data();
    void writtenValuesReadBack();
    void appendValue_data();
    void appendValue();
    void writeListAndPlainLineBytes();
    void readList_data();
    void readList();
    void valuesThatCannotBeStoredAreRefused_data();
    void valuesThatCannotBeStoredAreRefused();

    void namesMatchWithoutRegardToCase_data();
    void namesMatchWithoutRegardToCase();

    void replacementKeepsFilePermissions();
    void failedWriteKeepsOldFile();
    void writeIntoMissingFolderFails();
    void writeIntoReadOnlyFolderFails();
};

void TestSettingsStore::readValue_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("hasValue");
    QTest::addColumn<QString>("value");

    const auto row = [](const char *name, QByteArray bytes, bool has, QString value) {
        QTest::newRow(name) << bytes << has << value;
    };
    row("quoted value", "\"ONPerm\"\r\n", true, u"ONPerm"_s);
    row("last of two lines wins", "\"OFF\"\r\n\"ON\"\r\n", true, u"ON"_s);
    row("quoted comma stays", "\"/data, old\"\r\n", true, u"/data, old"_s);
    row("unquoted loses trailing blanks", "3600   \r\n", true, u"3600"_s);
    row("unquoted loses leading blanks and tabs", " \t3600\t\r\n", true, u"3600"_s);
    row("quoted keeps its blanks", "\"  x  \"\r\n", true, u"  x  "_s);
    row("quoted empty value empties", "\"\"\r\n", true, QString());
    row("empty file has no value", "", false, QString());
    row("blank lines are empty values", "\r\n\r\n\n", true, QString());
    row("a blank line after a value empties", "\"ON\"\r\n\r\n", true, QString());
    row("a line of blanks after a value empties", "\"ON\"\r\n  \t\r\n", true, QString());
    row("blank fields are empty values", "ON, ,\t,\r\n", true, QString());
    row("unquoted values split at commas", "a,b, c \r\n", true, u"c"_s);
    row("trailing comma at the end of the file", "ON,", true, QString());
    row("trailing comma before the line end", "\"ON\",\r\n", true, QString());
    row("the last line end starts no value", "\"ON\"\r\n", true, u"ON"_s);
    row("quoted then unquoted", "\"a\",b\r\n", true, u"b"_s);
    row("no final line end", "\"ON\"", true, u"ON"_s);
    row("LF line ends", "\"OFF\"\n\"ON\"\n", true, u"ON"_s);
    row("lone CR line ends", "\"OFF\"\r\"ON\"", true, u"ON"_s);
    row("text after the closing quote is dropped", "\"ON\" junk\r\n", true, u"ON"_s);
    row("unclosed quote ends at the line end", "\"abc\r\n", true, u"abc"_s);
    row("unclosed quote then another line", "\"abc\r\nDEF\r\n", true, u"DEF"_s);
    row("NUL tail of a cut file", QByteArray("\"ON\"\r\n\0\0\0\0", 10), true, u"ON"_s);
    row("NUL inside a value", QByteArray("O\0N\r\n", 5), true, u"ON"_s);
    row("stray bytes are a value of their own", "\"ON\"\r\n\xff\xfe", true, u"\uFFFD\uFFFD"_s);
    row("UTF-8 path", "\"/home/j\xc3\xb6rg/scans\"\r\n", true, u"/home/j\u00f6rg/scans"_s);
    row("growing countdown file", "\"3600\"\r\n\"1800\"\r\n\"42\"\r\n", true, u"42"_s);
}

void TestSettingsStore::readValue()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, hasValue);
    QFETCH(QString, value);

    TempProgramFolder folder;
    folder.write(u"ScanTime.txt"_s, bytes);
    const SettingsStore store(folder.path());
    const std::optional<QString> read = store.readValue(u"ScanTime.txt"_s);
    QCOMPARE(read.has_value(), hasValue);
    if (hasValue)
        QCOMPARE(*read, value);
}

void TestSettingsStore::readValueIntoKeepsTargetWithoutValue_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty file keeps it") << QByteArray() << u"initial"_s;
    QTest::newRow("quoted empty empties it") << QByteArray("\"\"\r\n") << QString();
    QTest::newRow("a value replaces it") << QByteArray("\"day\"\r\n") << u"day"_s;
}

void TestSettingsStore::readValueIntoKeepsTargetWithoutValue()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    TempProgramFolder folder;
    folder.write(u"Autodatetype.txt"_s, bytes);
    const SettingsStore store(folder.path());
    QString target = u"initial"_s;
    store.readValueInto(u"Autodatetype.txt"_s, target);
    QCOMPARE(target, expected);
}

void TestSettingsStore::largeFilesAreReadByTheSameRules()
{
    TempProgramFolder folder;
    const SettingsStore store(folder.path());

    // A megabyte of short values, then the one that counts.
    QByteArray many = QByteArray("1,").repeated(512 * 1024) + "\"END\"";
    folder.write(u"many.txt"_s, many);
    QCOMPARE(store.readValue(u"many.txt"_s), std::optional<QString>(u"END"_s));

    // A megabyte without a single separator is one value.
    folder.write(u"one.txt"_s, QByteArray(1024 * 1024, 'x'));
    QCOMPARE(store.readValue(u"one.txt"_s)->size(), 1024 * 1024);

    // A megabyte of line ends is as many blank lines: empty values, empty entries.
    folder.write(u"ends.txt"_s, QByteArray(1024 * 1024, '\n'));
    QCOMPARE(store.readValue(u"ends.txt"_s), std::optional<QString>(QString()));
    QCOMPARE(store.readList(u"ends.txt"_s).size(), 1024 * 1024);
}

void TestSettingsStore::missingFileReadsAsEmpty()
{
    TempProgramFolder folder;
    const SettingsStore store(folder.path());
    QVERIFY(!store.readValue(u"realtime.txt"_s).has_value());
    QVERIFY(store.readList(u"scanlist.txt"_s).isEmpty());
    QVERIFY(store.readAll(u"timestamp.txt"_s).isEmpty());
    QCOMPARE(store.filePath(u"realtime.txt"_s), folder.filePath(u"realtime.txt"_s));
}

void TestSettingsStore::writeValueBytes_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("new file") << QByteArray() << u"ONPerm"_s << QByteArray("\"ONPerm\"\r\n");
    QTest::newRow("replaces a longer file") << QByteArray("\"OFFTemp\"\r\n\"ONPerm\"\r\n\"x\"\r\n")
                                            << u"ON"_s << QByteArray("\"ON\"\r\n");
    QTest::newRow("empty value") << QByteArray("\"3600\"\r\n") << QString()
                                 << QByteArray("\"\"\r\n");
    QTest::newRow("comma inside") << QByteArray() << u"/data, old"_s
                                  << QByteArray("\"/data, old\"\r\n");
}

void TestSettingsStore::writeValueBytes()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    TempProgramFolder folder;
    if (!before.isEmpty())
        folder.write(u"audio.txt"_s, before);
    SettingsStore store(folder.path());
    QSignalSpy failures(&store, &SettingsStore::writeFailed);
    QVERIFY(store.writeValue(u"audio.txt"_s, value));
    QCOMPARE(folder.read(u"audio.txt"_s), after);
    QCOMPARE(failures.count(), 0);
    QCOMPARE(folderContents(folder.path()), QStringList{u"audio.txt"_s});
}

void TestSettingsStore::writtenValuesReadBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << u"OFFPerm"_s;
    QTest::newRow("comma") << u"/mnt/data, old"_s;
    QTest::newRow("blanks") << u"  padded  "_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("non-ASCII") << u"/home/\u00e5sa/\u65e5\u672c"_s;
}

void TestSettingsStore::writtenValuesReadBack()
{
    QFETCH(QString, value);
    TempProgramFolder folder;
    SettingsStore store(folder.path());
    QVERIFY(store.writeValue(u"Scanlocation.txt"_s, value));
    QCOMPARE(store.readValue(u"Scanlocation.txt"_s), std::optional<QString>(value));
}

void TestSettingsStore::appendValue_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("to a value file")
        << QByteArray("\"3600\"\r\n") << QByteArray("\"3600\"\r\n\"42\"\r\n");
    QTest::newRow("to a missing file") << QByteArray() << QByteArray("\"42\"\r\n");
    QTest::newRow("to a last line without line end")
        << QByteArray("\"3600\"") << QByteArray("\"3600\"\r\n\"42\"\r\n");
    QTest::newRow("to a file of many exits") << QByteArray("\"1\"\r\n\"2\"\r\n\"3\"\r\n")
                                             << QByteArray("\"1\"\r\n\"2\"\r\n\"3\"\r\n\"42\"\r\n");
}

void TestSettingsStore::appendValue()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    TempProgramFolder folder;
    if (!before.isEmpty())
        folder.write(u"Autodatetime.txt"_s, before);
    SettingsStore store(folder.path());
    QVERIFY(store.appendValue(u"Autodatetime.txt"_s, u"42"_s));
    QCOMPARE(folder.read(u"Autodatetime.txt"_s), after);
    QCOMPARE(store.readValue(u"Autodatetime.txt"_s), std::optional<QString>(u"42"_s));
}

void TestSettingsStore::writeListAndPlainLineBytes()
{
    TempProgramFolder folder;
    folder.write(u"scanlist.txt"_s, "/old\r\n/older\r\n/oldest\r\n");
    SettingsStore store(folder.path());
    const QStringList entries{u"/home/user"_s, u"/mnt/data, \"old\""_s, QString()};
    QVERIFY(store.writeList(u"scanlist.txt"_s, entries));
    QCOMPARE(folder.read(u"scanlist.txt"_s),
             QByteArray("/home/user\r\n/mnt/data, \"old\"\r\n\r\n"));
    QCOMPARE(store.readList(u"scanlist.txt"_s), entries);

    QVERIFY(store.writeList(u"AntiIgnore.txt"_s, {}));
    QCOMPARE(folder.read(u"AntiIgnore.txt"_s), QByteArray());
    QVERIFY(folder.exists(u"AntiIgnore.txt"_s));

    QVERIFY(store.writePlainLine(u"timestamp.txt"_s, u"14:03:59"_s));
    QCOMPARE(folder.read(u"timestamp.txt"_s), QByteArray("14:03:59\r\n"));
}

void TestSettingsStore::readList_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("CR LF") << QByteArray("a\r\nb, \"c\"\r\n") << QStringList{u"a"_s, u"b, \"c\""_s};
    QTest::newRow("LF") << QByteArray("a\nb\n") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("no final line end") << QByteArray("a\r\nb") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("empty line kept")
        << QByteArray("a\r\n\r\nb\r\n") << QStringList{u"a"_s, QString(), u"b"_s};
    QTest::newRow("blanks kept") << QByteArray(" a \r\n") << QStringList{u" a "_s};
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("NUL dropped") << QByteArray("a\0b\r\n\0\0", 7) << QStringList{u"ab"_s};
}

void TestSettingsStore::readList()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, entries);
    TempProgramFolder folder;
    folder.write(u"AntiIgnore.txt"_s, bytes);
    const SettingsStore store(folder.path());
    QCOMPARE(store.readList(u"AntiIgnore.txt"_s), entries);
}

void TestSettingsStore::valuesThatCannotBeStoredAreRefused_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("double quote") << u"say \"hi\""_s;
    QTest::newRow("line feed") << u"two\nlines"_s;
    QTest::newRow("carriage return") << u"two\rlines"_s;
}

void TestSettingsStore::valuesThatCannotBeStoredAreRefused()
{
    QFETCH(QString, value);
    TempProgramFolder folder;
    folder.write(u"Scanlocation.txt"_s, "\"/home\"\r\n");
    SettingsStore store(folder.path());
    QSignalSpy failures(&store, &SettingsStore::writeFailed);

    QVERIFY(!store.writeValue(u"Scanlocation.txt"_s, value));
    QVERIFY(!store.appendValue(u"Scanlocation.txt"_s, value));
    QCOMPARE(folder.read(u"Scanlocation.txt"_s), QByteArray("\"/home\"\r\n"));
    QCOMPARE(failures.count(), 2);
    QCOMPARE(failures.at(0).at(0).toString(), folder.filePath(u"Scanlocation.txt"_s));

    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))) {
        QVERIFY(!store.writeList(u"Scanlocation.txt"_s, {u"ok"_s, value}));
        QVERIFY(!store.writePlainLine(u"Scanlocation.txt"_s, value));
        QCOMPARE(folder.read(u"Scanlocation.txt"_s), QByteArray("\"/home\"\r\n"));
    }
}

void TestSettingsStore::namesMatchWithoutRegardToCase_data()
{
    QTest::addColumn<QString>("onDisk");
    QTest::addColumn<QString>("asked");
    QTest::newRow("lower asked") << u"Autodatetype.txt"_s << u"autodatetype.txt"_s;
    QTest::newRow("capital asked") << u"Blacklistspyware.txt"_s << u"BlacklistSpyware.txt"_s;
    QTest::newRow("all capitals") << u"audio.txt"_s << u"AUDIO.TXT"_s;
}

void TestSettingsStore::namesMatchWithoutRegardToCase()
{
    QFETCH(QString, onDisk);
    QFETCH(QString, asked);
    TempProgramFolder folder;
    folder.write(onDisk, "\"day\"\r\n");
    SettingsStore store(folder.path());

    QCOMPARE(store.filePath(asked), folder.filePath(onDisk));
    QCOMPARE(store.readValue(asked), std::optional<QString>(u"day"_s));
    QVERIFY(store.writeValue(asked, u"Week"_s));
    // The existing file was replaced, no second one made beside it.
    QCOMPARE(folderContents(folder.path()), QStringList{onDisk});
    QCOMPARE(folder.read(onDisk), QByteArray("\"Week\"\r\n"));
}

void TestSettingsStore::replacementKeepsFilePermissions()
{
    // A file the user has made private (the database password) stays private.
    TempProgramFolder folder;
    folder.write(u"DatabasePassword.txt"_s, "\"pelltower9\"\r\n");
    const QString path = folder.filePath(u"DatabasePassword.txt"_s);
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    QVERIFY(QFile::setPermissions(path, ownerOnly));
    SettingsStore store(folder.path());
    QVERIFY(store.writeValue(u"DatabasePassword.txt"_s, u"another"_s));
    QVERIFY(store.appendValue(u"DatabasePassword.txt"_s, u"third"_s));
    QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser), ownerOnly);
}

void TestSettingsStore::failedWriteKeepsOldFile()
{
    TempProgramFolder folder;
    const QByteArray old = "/home\r\n/mnt/data\r\n";
    folder.write(u"scanlist.txt"_s, old);
    SettingsStore store(folder.path());
    QSignalSpy failures(&store, &SettingsStore::writeFailed);

    // The new list is larger than the room left, so the disk "fills" mid-write.
    const QStringList big(200, u"/a/rather/long/folder/name/that/fills/the/disk"_s);
    bool written = true;
    {
        FileSizeLimit limit(256);
        written = store.writeList(u"scanlist.txt"_s, big);
    }
    QVERIFY(!written);
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.at(0).at(0).toString(), folder.filePath(u"scanlist.txt"_s));
    QVERIFY(!failures.at(0).at(1).toString().isEmpty());
    QCOMPARE(folder.read(u"scanlist.txt"_s), old);
    QCOMPARE(folderContents(folder.path()), QStringList{u"scanlist.txt"_s});
}

void TestSettingsStore::writeIntoMissingFolderFails()
{
    TempProgramFolder folder;
    SettingsStore store(folder.filePath(u"not-there"_s));
    QSignalSpy failures(&store, &SettingsStore::writeFailed);
    QVERIFY(!store.writeValue(u"audio.txt"_s, u"ONPerm"_s));
    QVERIFY(!store.appendValue(u"Autodatetime.txt"_s, u"42"_s));
    QCOMPARE(failures.count(), 2);
    QCOMPARE(failures.at(0).at(0).toString(), folder.filePath(u"not-there/audio.txt"_s));
    QVERIFY(!folder.exists(u"not-there"_s));
}

void TestSettingsStore::writeIntoReadOnlyFolderFails()
{
    TempProgramFolder folder;
    folder.write(u"realtime.txt"_s, "\"ON\"\r\n");
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(folder.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (access(QFile::encodeName(folder.path()).constData(), W_OK) == 0)
        QSKIP("this user may write into read-only folders (root); the disk-full case covers it");

    SettingsStore store(folder.path());
    QSignalSpy failures(&store, &SettingsStore::writeFailed);
    QVERIFY(!store.writeValue(u"realtime.txt"_s, u"OFF"_s));
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.at(0).at(0).toString(), folder.filePath(u"realtime.txt"_s));
    QCOMPARE(folder.read(u"realtime.txt"_s), QByteArray("\"ON\"\r\n"));
    QCOMPARE(folderContents(folder.path()), QStringList{u"realtime.txt"_s});
}

// The scan list and the default location hold paths, which are bytes: one
// that is not UTF-8 reads as the path it names and is written back as it was.
void TestSettingsStore::pathFilesKeepTheirBytes()
{
    TempProgramFolder folder;
    SettingsStore store(folder.path());
    const QByteArray list = "/media/d\xff\xfe\r\n/home/ann/\xc3\xa9t\xc3\xa9\r\n/srv/caf\xe9\r\n";
    folder.write(QStringLiteral("scanlist.txt"), list);
    const QStringList entries = store.read(brindle::settings_schema::scanList);
    QCOMPARE(entries.size(), 3);
    QCOMPARE(brindle::path_text::toBytes(entries.first()), QByteArray("/media/d\xff\xfe"));
    QCOMPARE(entries.at(1), QStringLiteral(u"/home/ann/\u00e9t\u00e9"));
    QVERIFY(store.write(brindle::settings_schema::scanList, entries));
    QCOMPARE(folder.read(QStringLiteral("scanlist.txt")), list);

    folder.write(QStringLiteral("Scanlocation.txt"), "\"/old\"\r\n\"/mnt/\xff\"\r\n");
    QString location = QStringLiteral("/");
    store.read(brindle::settings_schema::defaultScanLocation, location);
    QCOMPARE(brindle::path_text::toBytes(location), QByteArray("/mnt/\xff"));
    folder.write(QStringLiteral("Scanlocation.txt"), "");
    store.read(brindle::settings_schema::defaultScanLocation, location);
    QCOMPARE(brindle::path_text::toBytes(location), QByteArray("/mnt/\xff")); // no value: kept
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
