/*
 * Loads a folder of good, faulty and unloadable hash lists and checks the lines that the narrator
 * puts in the status box, then mends the folder and checks that a second load adds none.
 */
#include "support/scan_fixture.h"

#include "signatures/signature_folder.h"

#include <QDir>
#include <QtTest>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

// The narrator tells the scan status box what a load of the hash lists
// refused or skipped, one line per list, and nothing of a clean load.
class HashListLinesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneLinePerListThatNeedsOne();
};

void HashListLinesTest::oneLinePerListThatNeedsOne()
{
    ScanFixture fixture;
    const QString folder = SignatureFolder::pathIn(fixture.folder.path());
    QVERIFY(QDir().mkpath(folder));
    fixture.folder.write(
        u"signatures/clean.hsb"_s,
        "275a021bbfb6489e54d471899f7db9d1663fc695ec2fe2a2c4538aabf651fd0f:68:EICAR-Test-File\r\n");
    fixture.folder.write(u"signatures/feed.sha256"_s, "not a line\nnor this\n");
    // A folder with a list's name: it is refused as a whole, where feed.sha256 is read and has its
    // two lines skipped.
    QVERIFY(QDir(folder).mkdir(u"odd.hdb"_s));

    fixture.narrator->tellDetectorLoad(SignatureFolder::load(folder).statusLines());
    QCOMPARE(fixture.statusLines(),
             (QStringList{u"Hash list feed.sha256: 2 lines skipped: 2 with a bad hash."_s,
                          u"Hash list odd.hdb not loaded: it is not a regular file."_s}));

    // The box keeps its earlier lines, so silence shows as an unchanged count.
    const qsizetype before = fixture.statusLines().size();
    QVERIFY(QDir(folder).rmdir(u"odd.hdb"_s));
    // An empty list has no line to skip, so it is as quiet as clean.hsb.
    fixture.folder.write(u"signatures/feed.sha256"_s, {});
    fixture.narrator->tellDetectorLoad(SignatureFolder::load(folder).statusLines());
    QCOMPARE(fixture.statusLines().size(), before);
}

QTEST_GUILESS_MAIN(HashListLinesTest)
#include "tst_hash_list_lines.moc"
