/*
 * Checks the name and path matching on its own, without running a scan: wildcard patterns, the bit
 * mask of matching passes, cutting at NUL characters, path exclusion and the lookup of known
 * names. The tests are table driven, with each _data slot feeding the slot of the same name. Where
 * a raw-byte route and a decoded-text route exist side by side, both get the same input and must
 * agree.
 */
#include "file_search.h"
#include "scan/definition_index.h"
#include "scan/exclusion_filter.h"
#include "scan/pass_pattern_table.h"
#include "scan/wildcard_pattern.h"

#include <QtTest>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

class ScanMatchingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wildcard_data();
    void wildcard();
    void passMatcherAgreesWithPatterns_data();
    void passMatcherAgreesWithPatterns();
    void stripNulls_data();
    void stripNulls();
    void exclusion_data();
    void exclusion();
    void definitionIndex_data();
    void definitionIndex();
};

void ScanMatchingTest::wildcard_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");

    QTest::newRow("exe plain") << u"*.exe*"_s << u"a.exe"_s << true;
    QTest::newRow("exe upper") << u"*.exe*"_s << u"a.EXE"_s << true;
    QTest::newRow("exe then more") << u"*.exe*"_s << u"a.exe.bak"_s << true;
    // The trailing star lets anything follow the extension, so a longer one such as .exec matches
    // too.
    QTest::newRow("exec") << u"*.exe*"_s << u"a.exec"_s << true;
    QTest::newRow("dll is not exe") << u"*.exe*"_s << u"b.dll"_s << false;
    // The dot is an ordinary character here, unlike in a regular expression, where it would match
    // any character.
    QTest::newRow("no dot") << u"*.exe*"_s << u"aexe"_s << false;
    QTest::newRow("name is the extension") << u"*.exe*"_s << u".exe"_s << true;
    QTest::newRow("txt end") << u"*.txt"_s << u"notes.TXT"_s << true;
    QTest::newRow("txt must end") << u"*.txt"_s << u"notes.txt.bak"_s << false;
    QTest::newRow("question one char") << u"a?c"_s << u"abc"_s << true;
    QTest::newRow("question not zero") << u"a?c"_s << u"ac"_s << false;
    QTest::newRow("question not two") << u"a?c"_s << u"abbc"_s << false;
    QTest::newRow("star alone, empty name") << u"*"_s << u""_s << true;
    QTest::newRow("star between") << u"a*b*c"_s << u"aXXbYYc"_s << true;
    // Taking the first fit for each part isn't enough. The second "ab" first fits at index 3, but
    // the name goes on, so the matcher must try again and find it at index 6, the end.
    QTest::newRow("needs backtracking") << u"*ab*ab"_s << u"abxabyab"_s << true;
    // Every "ab" is followed by more text, and the pattern has no star at its end, so retrying
    // must give up.
    QTest::newRow("backtracking fails") << u"*ab*ab"_s << u"abxaba"_s << false;
    QTest::newRow("whole name") << u"virus.exe"_s << u"xvirus.exe"_s << false;
    QTest::newRow("exact ignoring case") << u"VIRUS.EXE"_s << u"virus.exe"_s << true;
    QTest::newRow("non-ASCII case") << u"*.exe*"_s << QString::fromUtf8("ÄRGER.EXE") << true;
    QTest::newRow("non-ASCII fold")
        << QString::fromUtf8("ärger.*") << QString::fromUtf8("ÄRGER.exe") << true;
    // This character takes two UTF-16 units in a QString. A matcher that steps by single units
    // would leave half of it over and fail.
    QTest::newRow("question is one code point")
        << u"?.jpg"_s << QString::fromUtf8("\xF0\x9F\x98\x80.jpg") << true;
    QTest::newRow("pattern empty") << u""_s << u"a"_s << false;
    // Linux file names may hold the wildcard characters themselves.
    QTest::newRow("star in the name") << u"*.exe*"_s << u"*x.exe"_s << true;
    // U+212A, the Kelvin sign, folds to a plain k. The stars in the name are ordinary characters
    // and must not end the search before "kernel" is reached.
    QTest::newRow("stars in the name, later match") << u"*kernel*"_s << u"*a*\u212Aernel"_s << true;
    QTest::newRow("question mark in the name") << u"?b"_s << u"?b"_s << true;
}

void ScanMatchingTest::wildcard()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(WildcardPattern(pattern).matches(name), matches);
}

void ScanMatchingTest::passMatcherAgreesWithPatterns_data()
{
    QTest::addColumn<QByteArray>("rawName");
    QTest::newRow("exe") << QByteArray("setup.exe");
    QTest::newRow("two passes") << QByteArray("a.ExE.DlL");
    QTest::newRow("every extension") << QByteArray(".exe.dll.jpg.zip.wmv.avi.mp3.wav.bmp.txt.dat");
    QTest::newRow("none") << QByteArray("readme");
    QTest::newRow("dot at end") << QByteArray("x.ex");
    QTest::newRow("hidden") << QByteArray(".profile.dat");
    QTest::newRow("invalid UTF-8") << QByteArray("\xff\xfe.mp3");
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9.JPG");
    QTest::newRow("newline") << QByteArray("a\n.wav");
}

// PassMatcher works on raw bytes in one go. The test works out the same answer slowly, pattern by
// pattern on the decoded name, so the two can't disagree unnoticed.
void ScanMatchingTest::passMatcherAgreesWithPatterns()
{
    QFETCH(QByteArray, rawName);
    const PassMatcher matcher;
    const QString decoded = QFile::decodeName(rawName);
    std::uint32_t expected = 0;
    for (qsizetype pass = 0; pass < passPatternTable().size(); ++pass) {
        // Pass number n owns bit n. If passes 0 and 1 both match, the mask is 1 | 2 = 3.
        if (WildcardPattern(passPatternTable().at(pass).pattern).matches(decoded))
            expected |= std::uint32_t(1) << pass;
    }
    QCOMPARE(matcher.match(rawName), expected);
}

void ScanMatchingTest::stripNulls_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stripped");
    QTest::newRow("no NUL") << u"abc.exe"_s << u"abc.exe"_s;
    // The length is given because a view of a literal would otherwise end at the first NUL: 7
    // characters plus 3 NULs make 10.
    QTest::newRow("NUL padding") << QStringView(u"abc.exe\0\0\0", 10).toString() << u"abc.exe"_s;
    // The text is cut at the first NUL, not merely freed of NULs, so what follows is lost and the
    // result is empty.
    QTest::newRow("NUL first") << QStringView(u"\0abc", 4).toString() << u""_s;
    QTest::newRow("empty") << u""_s << u""_s;
}

void ScanMatchingTest::stripNulls()
{
    QFETCH(QString, text);
    QFETCH(QString, stripped);
    // The full name is needed: inside this class, plain stripNulls would find the test slot
    // itself.
    QCOMPARE(brindle::test::stripNulls(text), stripped);
}

void ScanMatchingTest::exclusion_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("excluded");
    const QStringList system32{u"windows\\system32"_s};
    QTest::newRow("Windows separators match native ones")
        << system32 << u"/WINDOWS/system32/x.exe"_s << true;
    QTest::newRow("other folder kept") << system32 << u"/Program Files/x.exe"_s << false;
    QTest::newRow("forward text") << QStringList{u"usr/lib"_s} << u"/usr/lib/x.dll"_s << true;
    // Both separators count as equal on the path side as well, so a backslash that is part of a
    // Linux file name matches a forward slash in the text.
    QTest::newRow("backslash in a name") << QStringList{u"a/b"_s} << u"/x/a\\b.exe"_s << true;
    QTest::newRow("case ignored") << QStringList{u"TRUSTED"_s} << u"/home/trusted.exe"_s << true;
    // Every path contains the empty string, so without a special case one blank entry would
    // exclude every file.
    QTest::newRow("empty text excludes nothing") << QStringList{u""_s} << u"/home/a.exe"_s << false;
    QTest::newRow("no texts") << QStringList{} << u"/home/a.exe"_s << false;
    QTest::newRow("second text") << QStringList{u"zzz"_s, u"home"_s} << u"/home/a.exe"_s << true;
}

void ScanMatchingTest::exclusion()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, path);
    QFETCH(bool, excluded);
    QCOMPARE(ExclusionFilter(texts).excludes(path), excluded);
}

void ScanMatchingTest::definitionIndex_data()
{
    QTest::addColumn<QByteArray>("rawName");
    QTest::addColumn<bool>("known");
    QTest::newRow("exact") << QByteArray("virus.exe") << true;
    QTest::newRow("upper") << QByteArray("VIRUS.EXE") << true;
    QTest::newRow("prefix is not a match") << QByteArray("virus.ex") << false;
    QTest::newRow("longer is not a match") << QByteArray("virus.exe ") << false;
    // The bytes are UTF-8 for a capital letter with umlaut, while the index holds the small one,
    // so folding must go beyond ASCII.
    QTest::newRow("non-ASCII both cases") << QByteArray("\xc3\x84rger.dll") << true;
    // A stray byte must make the name unknown; it may not be skipped to leave "virus.exe".
    QTest::newRow("invalid UTF-8") << QByteArray("\xffvirus.exe") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void ScanMatchingTest::definitionIndex()
{
    QFETCH(QByteArray, rawName);
    QFETCH(bool, known);
    const DefinitionIndex index(
        QStringList{QStringLiteral("Virus.exe"), QString::fromUtf8("ärger.DLL")});
    // The raw and the decoded lookup must give the same answer for each row, including the one
    // with invalid UTF-8.
    QCOMPARE(index.containsRaw(rawName), known);
    QCOMPARE(index.contains(QFile::decodeName(rawName)), known);
}

QTEST_GUILESS_MAIN(ScanMatchingTest)
#include "tst_scan_matching.moc"
