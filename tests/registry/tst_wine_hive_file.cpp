/*
 * Checks how WineHiveFile reads and edits the text files in which Wine keeps its registry. The
 * first tests feed single lines to the two line parsers; the later ones write a whole hive into a
 * temporary folder, then list its top-level keys or remove a key. Listing has to survive damaged,
 * huge and foreign files, and removal has to leave the bytes outside the removed key as they were.
 * Hives are put together from hiveHeader() and hiveSection(), so the expected file after a removal
 * is the same text without the removed sections.
 */
#include "hive_text.h"
#include "platform/linux/wine_hive_file.h"
#include "support/temp_program_folder.h"

#include <QtTest>

using namespace brindle;
using namespace Qt::StringLiterals;
using brindle::test::hiveHeader;
using brindle::test::hiveSection;
using brindle::test::TempProgramFolder;

class TestWineHiveFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sectionPath_data();
    void sectionPath();
    void relativeToKey_data();
    void relativeToKey();
    void listsFirstNamesInFileOrder();
    void unreadableFiles_data();
    void unreadableFiles();
    void damagedSectionLinesAreSkipped();
    void manyDirectSubKeys();
    void hugeFileWithLongLines();
    void removalKeepsEveryOtherByte_data();
    void removalKeepsEveryOtherByte();
    void removalOfMissingKeyLeavesFileAlone();
    void removalKeepsPermissionsAndLeavesNoTemporaryFile();
    void removalRefusesWhatIsNotAHive();
};

// Rows hold the line as it stands in the file, so a backslash there is written twice here. In the
// file, two backslashes part the names of a path, and a single one starts an escape.
void TestWineHiveFile::sectionPath_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("wellFormed");
    QTest::addColumn<QStringList>("path");
    QTest::newRow("one name") << QByteArray("[Software] 1797263753\n") << true
                              << QStringList{u"Software"_s};
    QTest::newRow("path") << QByteArray("[Software\\\\Classes\\\\*] 1\n") << true
                          << QStringList{u"Software"_s, u"Classes"_s, u"*"_s};
    QTest::newRow("no time") << QByteArray("[System]\n") << true << QStringList{u"System"_s};
    // An escaped bracket belongs to the name, so the path runs on to the next bare one: "A]B",
    // then "C".
    QTest::newRow("escaped bracket")
        << QByteArray("[A\\]B\\\\C] 1\n") << true << QStringList{u"A]B"_s, u"C"_s};
    QTest::newRow("escaped quote")
        << QByteArray("[Say \\\"hi\\\"] 1\n") << true << QStringList{u"Say \"hi\""_s};
    QTest::newRow("hex escape") << QByteArray("[Caf\\xe9] 1\n") << true << QStringList{u"Café"_s};
    // A hex escape takes at most four digits: 00e9 gives "é", and the "a" after it stays a letter
    // although it is a hex digit too.
    QTest::newRow("hex escape before a hex digit")
        << QByteArray("[\\x00e9a] 1\n") << true << QStringList{u"éa"_s};
    QTest::newRow("raw UTF-8") << QByteArray("[Caf\xc3\xa9] 1\n") << true << QStringList{u"Café"_s};
    // The escape \t becomes a tab and \001 the character U+0001; the "c" is no octal digit and
    // ends the number.
    QTest::newRow("octal and letter escapes")
        << QByteArray("[a\\tb\\001c] 1\n") << true << QStringList{u"a\tb\u0001c"_s};
    // With no hex digit after the x there is no number to read, so the backslash is dropped and
    // the letters stay.
    QTest::newRow("x without digits") << QByteArray("[\\xyz] 1\n") << true << QStringList{u"xyz"_s};
    // Well formed with an empty path, which is a different answer from a line that does not parse.
    QTest::newRow("base key's own section") << QByteArray("[] 1\n") << true << QStringList{};
    QTest::newRow("no closing bracket")
        << QByteArray("[Software\\\\Classes 1\n") << false << QStringList{};
    // The one bracket is escaped and thus part of the name, so the section is never closed.
    QTest::newRow("escaped closing bracket only")
        << QByteArray("[Software\\]\n") << false << QStringList{};
    QTest::newRow("backslash at the end") << QByteArray("[Software\\") << false << QStringList{};
    // Four backslashes in the file are two separators with nothing between them, and an empty name
    // makes the whole line malformed.
    QTest::newRow("empty name inside") << QByteArray("[A\\\\\\\\B] 1\n") << false << QStringList{};
    // The length is given because QByteArray would otherwise end the text at the NUL.
    QTest::newRow("NUL inside") << QByteArray("[A\0B] 1\n", 8) << false << QStringList{};
    QTest::newRow("not a section") << QByteArray("\"Value\"=\"[x]\"\n") << false << QStringList{};
}

void TestWineHiveFile::sectionPath()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, wellFormed);
    QFETCH(QStringList, path);
    const std::optional<QStringList> parsed = WineHiveFile::sectionPath(line);
    // A malformed line gives no value at all. The path is compared for well-formed lines alone, as
    // there is nothing to dereference otherwise.
    QCOMPARE(parsed.has_value(), wellFormed);
    if (wellFormed)
        QCOMPARE(*parsed, path);
}

// The key wanted is the last name of the path in the header comment, whether or not the path
// begins with REGISTRY, and without the line end, CR LF included.
void TestWineHiveFile::relativeToKey_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("key");
    QTest::newRow("Wine 8 user")
        << QByteArray(";; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n")
        << "S-1-5-21-0-0-0-1000";
    QTest::newRow("older user") << QByteArray(";; All keys relative to \\\\User\\\\.Default\r\n")
                                << ".Default";
    QTest::newRow("machine") << QByteArray(";; All keys relative to \\\\Machine\n") << "Machine";
    QTest::newRow("no path") << QByteArray(";; All keys relative to \n") << QString();
    QTest::newRow("other comment") << QByteArray(";; something else\n") << QString();
}

void TestWineHiveFile::relativeToKey()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, key);
    // "No key" is compared as an empty string, so the rows without a path expect QString().
    QCOMPARE(WineHiveFile::relativeToKey(line).value_or(QString()), key);
}

void TestWineHiveFile::listsFirstNamesInFileOrder()
{
    TempProgramFolder folder;
    // Software has no section of its own; "SOFTWARE" is the same key; a value
    // that goes on over lines may hold a '[' at a line's start; CR LF lines too.
    folder.write(u"system.reg"_s,
                 hiveHeader("REGISTRY\\\\User\\\\S-1-5-21-7") +
                     hiveSection("Software\\\\Borland\\\\Settings", "\"A\"=\"[not a key]\"\n") +
                     hiveSection("System", "\"Bin\"=hex:01,02,\\\n[Fake],03\n") +
                     hiveSection("SOFTWARE\\\\Wine") + hiveSection("Zeta\\xe9") +
                     "\r\n[Crlf\\\\Key] 1\r\n#time=1\r\n" + hiveSection("") +
                     hiveSection("system\\\\CurrentControlSet", "#link\n"));
    const WineHiveFile::SubKeyListing listing =
        WineHiveFile::readSubKeys(folder.filePath(u"system.reg"_s));
    QVERIFY2(listing.ok, qPrintable(listing.problem));
    // A key is listed at its first appearance and in that spelling: "SOFTWARE" and "system" add
    // nothing, "Crlf\Key" counts as "Crlf", and the base key's own section has no name to list.
    QCOMPARE(listing.subKeys, (QStringList{u"Software"_s, u"System"_s, u"Zetaé"_s, u"Crlf"_s}));
    QCOMPARE(listing.relativeTo, QStringLiteral("S-1-5-21-7"));
    // The "[Fake],03" line continues a hex value, so it is neither listed as a key nor counted as
    // damage.
    QCOMPARE(listing.damagedLines, 0);
}

void TestWineHiveFile::unreadableFiles_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("problem");
    QTest::newRow("empty") << QByteArray() << "is not a Wine registry file.";
    // The literal is split after \x7f because the E that follows would be read as another hex
    // digit. The explicit length keeps the bytes after the NULs.
    QTest::newRow("binary") << QByteArray("\x7f"
                                          "ELF\x02\x01\x01\0\0\0[Software] 1\n",
                                          22)
                            << "is not a Wine registry file.";
    // An export has section lines much like a hive's, so the first line has to decide.
    QTest::newRow("a registry export, not a hive")
        << QByteArray("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software]\n")
        << "is not a Wine registry file.";
}

void TestWineHiveFile::unreadableFiles()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, problem);
    TempProgramFolder folder;
    folder.write(u"system.reg"_s, contents);
    const WineHiveFile::SubKeyListing listing =
        WineHiveFile::readSubKeys(folder.filePath(u"system.reg"_s));
    QVERIFY(!listing.ok);
    // A problem text starts with the file's full path and ends with the reason, so it can be shown
    // as it is.
    QVERIFY2(listing.problem.endsWith(problem), qPrintable(listing.problem));
    QVERIFY(listing.problem.startsWith(folder.filePath(u"system.reg"_s)));
}

void TestWineHiveFile::damagedSectionLinesAreSkipped()
{
    TempProgramFolder folder;
    // Unbalanced brackets, a section line longer than any real one, and a file
    // cut off in the middle of a section line.
    folder.write(u"system.reg"_s, hiveHeader() + hiveSection("Good") + "\n[Open\\\\Ended 1\n" +
                                      "\n[" + QByteArray(200 * 1024, 'k') + "] 1\n" +
                                      hiveSection("Also]Good") + "\n[Cut\\\\Of");
    const WineHiveFile::SubKeyListing listing =
        WineHiveFile::readSubKeys(folder.filePath(u"system.reg"_s));
    QVERIFY2(listing.ok, qPrintable(listing.problem));
    // The bare bracket in "Also]Good" closes the path early, so the key is listed as "Also" and
    // the line is not counted as damaged.
    QCOMPARE(listing.subKeys, (QStringList{u"Good"_s, u"Also"_s}));
    // One for the missing bracket, one for the line of 200 KiB and one for the line cut off at the
    // end of the file. Damage costs just those lines: the listing stays ok.
    QCOMPARE(listing.damagedLines, 3);

    QVERIFY(!WineHiveFile::readSubKeys(folder.filePath(u"missing.reg"_s)).ok);
    QVERIFY(WineHiveFile::readSubKeys(folder.filePath(u"missing.reg"_s))
                .problem.endsWith(u"does not exist."_s));
    QVERIFY(!WineHiveFile::readSubKeys(folder.path()).ok); // a folder is no hive
}

void TestWineHiveFile::manyDirectSubKeys()
{
    TempProgramFolder folder;
    QByteArray hive = hiveHeader();
    // Each section brings a new name, so looking for duplicates by walking the list would take
    // about five billion comparisons here. The parents have no sections of their own and are known
    // from "Sub" alone.
    for (int i = 0; i < 100000; ++i)
        hive += hiveSection("Key" + QByteArray::number(i) + "\\\\Sub");
    folder.write(u"system.reg"_s, hive);
    const WineHiveFile::SubKeyListing listing =
        WineHiveFile::readSubKeys(folder.filePath(u"system.reg"_s));
    QVERIFY(listing.ok);
    QCOMPARE(listing.subKeys.size(), 100000);
    QCOMPARE(listing.subKeys.first(), QStringLiteral("Key0"));
    QCOMPARE(listing.subKeys.last(), QStringLiteral("Key99999"));
}

// Listing, cancelling and removal all run on the same large file, so the removal has to come last.
void TestWineHiveFile::hugeFileWithLongLines()
{
    // 100 MB: one value of 60 MB on one line, then 40 MB of hex lines.
    TempProgramFolder folder;
    {
        QFile file(folder.filePath(u"system.reg"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The section is left with an open quote; the next writes fill the string and close it.
        file.write(hiveHeader() + hiveSection("Big", "\"Long\"=\""));
        file.write(QByteArray(60 * 1024 * 1024, 'a'));
        file.write("\"\n\"Bin\"=hex:00,\\\n");
        // A line is 2 + 75 + 3 = 80 bytes, so the loop writes 524,288 of them. Each ends in a
        // backslash, which makes them all one value until the "00" line ends it.
        const QByteArray hexLine = "  " + QByteArray(75, '0') + ",\\\n";
        for (qint64 written = 0; written < 40 * 1024 * 1024; written += hexLine.size())
            file.write(hexLine);
        // Leaving the block closes the file, which flushes the last bytes before the listing reads
        // it.
        file.write("  00\n" + hiveSection("After"));
    }
    std::atomic_bool cancel = false;
    const WineHiveFile::SubKeyListing listing =
        WineHiveFile::readSubKeys(folder.filePath(u"system.reg"_s), &cancel);
    QVERIFY2(listing.ok, qPrintable(listing.problem));
    QCOMPARE(listing.subKeys, (QStringList{u"Big"_s, u"After"_s}));

    // A flag that is already set gives a failed listing with "stopped" as its problem, not a short
    // list that could pass for a full one.
    cancel = true;
    const WineHiveFile::SubKeyListing stopped =
        WineHiveFile::readSubKeys(folder.filePath(u"system.reg"_s), &cancel);
    QVERIFY(!stopped.ok);
    QVERIFY(stopped.problem.contains(u"stopped"_s));

    QCOMPARE(WineHiveFile::removeKey(folder.filePath(u"system.reg"_s), {u"Big"_s}).result,
             WineHiveFile::Removal::Removed);
    QCOMPARE(folder.read(u"system.reg"_s), hiveHeader() + hiveSection("After"));
}

// Each row gives the file in three pieces. The middle one alone may go, so a lost or doubled blank
// line at either seam shows up as a difference.
void TestWineHiveFile::removalKeepsEveryOtherByte_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("removed");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("key");
    const QByteArray head = hiveHeader() + hiveSection("Alpha", "\"A\"=\"1\"\n");
    const QByteArray tail = hiveSection("Omega\\\\Sub", "@=\"x\"\n\"Bin\"=hex:01,\\\n  02\n");
    // "BAD", "Bad" and "bad" are one key. Its sub-keys at any depth go with it, along with values
    // that continue over lines.
    QTest::newRow("key with sub-keys, values and hex lines")
        << head
        << hiveSection("Bad", "\"V\"=dword:00000001\n") + hiveSection("Bad\\\\Child") +
               hiveSection("bad\\\\Child\\\\Grandchild", "\"Bin\"=hex:01,\\\n  02\n")
        << tail << QStringList{u"BAD"_s};
    QTest::newRow("key known only from its sub-keys")
        << head << hiveSection("Bad\\\\A") + hiveSection("Bad\\\\B") << tail
        << QStringList{u"Bad"_s};
    QTest::newRow("last key of the file") << head + tail << hiveSection("Bad\\\\A", "\"x\"=\"y\"\n")
                                          << QByteArray() << QStringList{u"Bad"_s};
    // Names are compared whole: "Badger" and "Bad Key" start with "Bad" but are other keys and
    // stay.
    QTest::newRow("similar names stay") << head + hiveSection("Badger") << hiveSection("Bad")
                                        << hiveSection("Bad Key") + tail << QStringList{u"Bad"_s};
    QTest::newRow("CR LF lines") << head << QByteArray("\r\n[Bad] 1\r\n#time=1\r\n\"v\"=\"w\"\r\n")
                                 << QByteArray("\r\n[Next] 1\r\n") << QStringList{u"Bad"_s};
    // With a path of two names, the parent "Bad" stays, and so does "Bad\Children", whose text
    // merely begins like "Bad\Child".
    QTest::newRow("nested key path")
        << head + hiveSection("Bad") << hiveSection("Bad\\\\Child\\\\X")
        << hiveSection("Bad\\\\Children") + tail << QStringList{u"Bad"_s, u"Child"_s};
}

void TestWineHiveFile::removalKeepsEveryOtherByte()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, removed);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, key);
    TempProgramFolder folder;
    folder.write(u"system.reg"_s, before + removed + after);
    const WineHiveFile::RemovalOutcome outcome =
        WineHiveFile::removeKey(folder.filePath(u"system.reg"_s), key);
    QCOMPARE(outcome.result, WineHiveFile::Removal::Removed);
    QCOMPARE(folder.read(u"system.reg"_s), before + after);
}

void TestWineHiveFile::removalOfMissingKeyLeavesFileAlone()
{
    TempProgramFolder folder;
    // A damaged section line right after the key ends the key: what follows is kept.
    const QByteArray hive = hiveHeader() + hiveSection("Keep") + "\n[Broken\\\\ 1\n\"v\"=\"1\"\n";
    folder.write(u"system.reg"_s, hive);
    const QDateTime modified = QFileInfo(folder.filePath(u"system.reg"_s)).lastModified();
    QCOMPARE(WineHiveFile::removeKey(folder.filePath(u"system.reg"_s), {u"Gone"_s}).result,
             WineHiveFile::Removal::NotFound);
    QCOMPARE(folder.read(u"system.reg"_s), hive);
    // The unchanged time shows that a removal that finds nothing does not write the same bytes
    // back.
    QCOMPARE(QFileInfo(folder.filePath(u"system.reg"_s)).lastModified(), modified);

    QCOMPARE(WineHiveFile::removeKey(folder.filePath(u"system.reg"_s), {u"Keep"_s}).result,
             WineHiveFile::Removal::Removed);
    // Lines under the damaged section cannot be assigned to "Keep", so they are kept with it.
    QCOMPARE(folder.read(u"system.reg"_s), hiveHeader() + "\n[Broken\\\\ 1\n\"v\"=\"1\"\n");
}

void TestWineHiveFile::removalKeepsPermissionsAndLeavesNoTemporaryFile()
{
    TempProgramFolder folder;
    folder.write(u"system.reg"_s, hiveHeader() + hiveSection("Bad") + hiveSection("Good"));
    // On Unix, permissions() reports the rights of the current user beside those of the owner, so
    // both sets are needed for the comparison to hold.
    const QFile::Permissions ownerOnly =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    QVERIFY(QFile::setPermissions(folder.filePath(u"system.reg"_s), ownerOnly));
    QCOMPARE(WineHiveFile::removeKey(folder.filePath(u"system.reg"_s), {u"Bad"_s}).result,
             WineHiveFile::Removal::Removed);
    QCOMPARE(QFile::permissions(folder.filePath(u"system.reg"_s)), ownerOnly);
    // A file left over from the rewriting would appear here as a second name.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{u"system.reg"_s});
}

void TestWineHiveFile::removalRefusesWhatIsNotAHive()
{
    TempProgramFolder folder;
    // "[Bad]" would fit the key asked for, but the first line is not a hive's, so the removal
    // fails before it touches the file.
    const QByteArray notAHive = "REGEDIT4\n\n[Bad]\n";
    folder.write(u"system.reg"_s, notAHive);
    const WineHiveFile::RemovalOutcome outcome =
        WineHiveFile::removeKey(folder.filePath(u"system.reg"_s), {u"Bad"_s});
    QCOMPARE(outcome.result, WineHiveFile::Removal::Failed);
    QVERIFY(outcome.problem.endsWith(u"is not a Wine registry file."_s));
    QCOMPARE(folder.read(u"system.reg"_s), notAHive);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{u"system.reg"_s});
    // A missing file is Failed; NotFound is kept for a hive that was read and lacks the key.
    QCOMPARE(WineHiveFile::removeKey(folder.filePath(u"none.reg"_s), {u"Bad"_s}).result,
             WineHiveFile::Removal::Failed);
}

// These tests need no display, so a plain core application is enough.
QTEST_GUILESS_MAIN(TestWineHiveFile)
#include "tst_wine_hive_file.moc"
