/*
 * Scans the same temporary folders twice, once with a plain search per pattern and once through
 * LocationScan, and requires the same names in the same order and spelling. The trees come from a
 * seeded generator, so a failing row can be repeated with the same files. SequentialPasses and
 * engineScan() both take the locations in turn, carry detections from one to the next and drop
 * ignored names after each. The remaining tests look at a stopped scan, repeated names, awkward
 * file types and path lengths, and how often progress is reported.
 */
#include "file_search.h"
#include "platform/linux/posix_directory_walker.h"
#include "scan/detection_list.h"
#include "scan/location_scan.h"
#include "support/tree_builder.h"

#include <QRandomGenerator>

#include <QTemporaryDir>
#include <QtTest>
#include <climits>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

// The scan as separate passes, one search per pattern, written as plainly as
// possible: the yardstick the one-walk scan is held to.
class SequentialPasses {
public:
    SequentialPasses(DirectoryWalker &walker, QStringList definitions, QStringList exclusions,
                     QString tempFolder)
        : m_search(walker), m_definitions(std::move(definitions)),
          m_exclusions(std::move(exclusions)), m_tempFolder(std::move(tempFolder))
    {
    }

    // Detections build up across locations, so a name found under the first is not added again
    // under the second. Ignored names go only after a location's last pass; one that turns up
    // again in the next location is added and dropped once more.
    QStringList scan(const QStringList &locations, const QStringList &ignoreEntries) const
    {
        QStringList detections;
        for (const QString &location : locations) {
            for (const PassPattern &pass : passPatternTable())
                runPass(location, pass.pattern, detections);
            for (const QString &ignored : ignoreEntries)
                detections.removeIf([&](const QString &d) { return equal(d, ignored); });
        }
        return detections;
    }

private:
    static bool equal(const QString &a, const QString &b)
    {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    }
    static qsizetype findExact(const QStringList &list, const QString &name)
    {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (equal(list.at(i), name))
                return i;
        }
        return -1;
    }

    // Matches under the location come first, then the temp folder's texts, and both are checked by
    // bare file name against the definitions. With VIRUS.EXE defined and both a/virus.exe and
    // b/Virus.exe on disk, the first one found is kept in its own spelling and the other is
    // skipped.
    void runPass(const QString &location, const QString &pattern, QStringList &detections) const
    {
        FoundFileList found;
        m_search.findFiles(location, WildcardPattern(pattern), ExclusionFilter(m_exclusions),
                           found);
        m_search.listFiles(m_tempFolder, WildcardPattern(u"*.txt"_s), found);
        for (const QByteArray &path : found) {
            const QString name = QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
            if (findExact(m_definitions, name) >= 0 && findExact(detections, name) < 0)
                detections.append(name);
        }
        // Detections hold no two names that differ only in case, so taking out one entry is
        // enough. It happens after each pass, before the next one adds names.
        const qsizetype nero = findExact(detections, u"NeroCheck.exe"_s);
        if (nero >= 0)
            detections.removeAt(nero);
    }

    FileSearch m_search;
    QStringList m_definitions;
    QStringList m_exclusions;
    QString m_tempFolder;
};

// A random tree with the traps that matter: names in several case spellings,
// the same name in several folders, names that match several passes, hidden
// files and folders, folders whose names match, and the temp folder's texts.
class RandomTree {
public:
    // The seed fixes the sequence of draws, so the same number and file count give the same tree
    // and definitions. Adding or reordering a draw changes what each test row covers.
    RandomTree(quint32 variant, const QString &root) : m_random(variant), m_tree(root) {}

    // Makes the files and returns the definitions to scan with. Two rounds may pick the same path,
    // so files is an upper limit. About one name in three is defined, in a case spelling drawn
    // separately: viRus.exe on disk may be defined as virUS.exe.
    QStringList build(int files)
    {
        const QList<QByteArray> stems{"virus",     "Trojan", "spy",          "a",
                                      "NeroCheck", "keylog", "\xc3\xa4rger", "x y"};
        const QList<QByteArray> extensions{".exe", ".dll", ".jpg",     ".zip",     ".wmv",
                                           ".avi", ".mp3", ".wav",     ".bmp",     ".txt",
                                           ".dat", ".doc", ".exe.bak", ".txt.dll", ""};
        QList<QByteArray> folders{"",          "sub",
                                  "sub/inner", ".hidden",
                                  "Sub2",      "sub/inner/deepest",
                                  "excluded",  "sub/excluded/more",
                                  "plain.exe", "tmp"};
        QStringList definitions;
        for (int i = 0; i < files; ++i) {
            const QByteArray stem = pick(stems);
            const QByteArray extension = pick(extensions);
            const QByteArray name = variant(stem + extension);
            QByteArray folder = pick(folders);
            if (m_random.bounded(4) == 0)
                folder = hiddenOrNot(folder);
            m_tree.file((folder.isEmpty() ? QByteArray() : folder + '/') + name);
            if (m_random.bounded(3) == 0)
                definitions.append(QFile::decodeName(variant(stem + extension)));
        }
        definitions.append(u"NeroCheck.exe"_s);
        return definitions;
    }

private:
    QByteArray pick(const QList<QByteArray> &from)
    {
        return from.at(m_random.bounded(int(from.size())));
    }
    // Raises about one lower-case letter in five. Capitals and bytes outside a to z stay as they
    // are, which keeps multi-byte characters whole.
    QByteArray variant(QByteArray name)
    {
        for (char &c : name) {
            if (c >= 'a' && c <= 'z' && m_random.bounded(5) == 0)
                c = char(c - 'a' + 'A');
        }
        return name;
    }
    QByteArray hiddenOrNot(const QByteArray &folder)
    {
        return folder.isEmpty() ? QByteArray(".dot") : folder + "/.dot";
    }

    QRandomGenerator m_random;
    test::TreeBuilder m_tree;
};

// Sets the stop flag from inside the scan, on the report that brings the count to zero: with 7,
// the seventh. The flag is held by reference and must outlive this object.
class StopAfter final : public LocationScan::ProgressSink {
public:
    StopAfter(int files, std::atomic<bool> &stop) : m_left(files), m_stop(stop) {}
    void currentFile(const QString &, const QString &) override
    {
        if (--m_left <= 0)
            m_stop = true;
    }

private:
    int m_left;
    std::atomic<bool> &m_stop;
};

// With stopAfterFiles at 0 no sink is passed and the scan runs to its end. A positive number stops
// it at that many reports, and the locations still to come are skipped; what was found up to then
// is returned.
QStringList engineScan(DirectoryWalker &walker, const QStringList &locations,
                       const QString &tempFolder, const QStringList &definitions,
                       const QStringList &exclusions, const QStringList &ignoreEntries,
                       int stopAfterFiles = 0)
{
    const DefinitionIndex index(definitions);
    const ExclusionFilter filter(exclusions);
    LocationScan scan(walker, index, filter);
    // Without throttling StopAfter counts files; otherwise a quick scan could end before enough
    // reports were made.
    scan.setProgressInterval(std::chrono::milliseconds(0));
    std::atomic<bool> stop{false};
    StopAfter stopper(stopAfterFiles, stop);
    DetectionList detections;
    for (const QString &location : locations) {
        if (stop)
            break;
        detections.takeIn(
            scan.run(location, tempFolder, stop, stopAfterFiles > 0 ? &stopper : nullptr));
        // Done per location as in the yardstick, because a dropped name that is found again later
        // takes a different place in the order.
        detections.removeIgnored(ignoreEntries);
    }
    return detections.names();
}

} // namespace

class LocationScanEquivalenceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameResultsAsSequentialPasses_data();
    void sameResultsAsSequentialPasses();
    void stoppedScanFindsASubset_data();
    void stoppedScanFindsASubset();
    void sameNameInSeveralFoldersAndPassesIsOneDetection();
    void badInputTreeEndsAndReports();
    void progressIsThrottled_data();
    void progressIsThrottled();
};

void LocationScanEquivalenceTest::sameResultsAsSequentialPasses_data()
{
    QTest::addColumn<quint32>("variant");
    QTest::addColumn<int>("files");
    for (quint32 variant = 1; variant <= 12; ++variant)
        QTest::addRow("variant %u", variant) << variant << int(40 + variant * 15);
}

void LocationScanEquivalenceTest::sameResultsAsSequentialPasses()
{
    QFETCH(quint32, variant);
    QFETCH(int, files);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList definitions = RandomTree(variant, dir.path()).build(files);
    QTemporaryDir temp;
    RandomTree(variant + 1000, temp.path()).build(files / 4);
    // The first location lies inside the second, so both find the same files.
    const QStringList locations{dir.path() + u"/sub"_s, dir.path()};
    const QStringList exclusions{u"\\EXCLUDED\\"_s};
    const QStringList ignore{u"spy.dll"_s, u"A.JPG"_s};

    PosixDirectoryWalker walker;
    const QStringList expected =
        SequentialPasses(walker, definitions, exclusions, temp.path()).scan(locations, ignore);
    const QStringList actual =
        engineScan(walker, locations, temp.path(), definitions, exclusions, ignore);
    // Two empty lists would compare equal, so this rules out a row that tests nothing.
    QVERIFY(!expected.isEmpty());
    // This comparison is ordered and case-sensitive, so the engine must also report the spelling
    // that the yardstick found first.
    QCOMPARE(actual, expected);
}

void LocationScanEquivalenceTest::stoppedScanFindsASubset_data()
{
    QTest::addColumn<int>("stopAfter");
    QTest::newRow("first file") << 1;
    QTest::newRow("a few files") << 7;
    QTest::newRow("many files") << 60;
}

void LocationScanEquivalenceTest::stoppedScanFindsASubset()
{
    QFETCH(int, stopAfter);
    QTemporaryDir dir;
    const QStringList definitions = RandomTree(77, dir.path()).build(300);
    QTemporaryDir temp;
    PosixDirectoryWalker walker;
    const QStringList locations{dir.path(), dir.path() + u"/sub"_s};
    const QStringList full = engineScan(walker, locations, temp.path(), definitions, {}, {});
    const QStringList stopped =
        engineScan(walker, locations, temp.path(), definitions, {}, {}, stopAfter);
    // Strictly fewer, because a scan that ignored the stop would return the full list and still
    // pass the subset check below.
    QVERIFY(stopped.size() < full.size());
    for (const QString &name : stopped)
        QVERIFY2(full.contains(name), qPrintable(name));
}

void LocationScanEquivalenceTest::sameNameInSeveralFoldersAndPassesIsOneDetection()
{
    QTemporaryDir dir;
    test::TreeBuilder tree(dir.path());
    tree.file("a/virus.exe");
    tree.file("b/VIRUS.EXE");
    tree.file("virus.exe.txt");
    tree.file("c/Virus.Exe");
    QTemporaryDir temp;
    PosixDirectoryWalker walker;
    // The folder b is scanned again on its own after the root has covered it. The name
    // virus.exe.txt differs from the definition as a whole and adds nothing.
    const QStringList found = engineScan(walker, {dir.path(), dir.path() + u"/b"_s}, temp.path(),
                                         {u"VIRUS.EXE"_s}, {}, {});
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().compare(u"virus.exe"_s, Qt::CaseInsensitive), 0);
}

void LocationScanEquivalenceTest::badInputTreeEndsAndReports()
{
    // Declared before the guard below, so on leaving the test the guard removes the odd name first
    // and dir cleans up after it.
    QTemporaryDir dir;
    test::TreeBuilder tree(dir.path());
    const QByteArray root = tree.rawRoot();
    const QByteArray longName = QByteArray(247, 'L') + ".exe.dll"; // 255 bytes
    tree.file(longName);
    tree.file("two\nlines.exe");
    tree.file("bad\xff.exe");
    // QTemporaryDir cannot remove a name that is not UTF-8.
    const auto removeOddName =
        qScopeGuard([&] { unlink(QByteArray(root + "/bad\xff.exe").constData()); });
    // Opening a pipe for reading waits for a writer, so a scan that opened its matches could hang
    // here. The name alone has to be enough.
    QVERIFY(mkfifo(QByteArray(root + "/pipe.exe").constData(), 0644) == 0);
    tree.folder("loop");
    // This link leads back to the root, so following it would go round in circles. The next one
    // points at itself and cannot be resolved, yet its name is still expected among the
    // detections.
    tree.symlink("loop/again", "..");
    tree.symlink("self.exe", "self.exe");
    // A file at the bottom of a chain of folders longer than PATH_MAX.
    const int depth = PATH_MAX / 100 + 5;
    // With PATH_MAX at 4096 the depth is 40 + 5 = 45 levels of 101 bytes each, slash included, or
    // 4545 bytes. A single path that long is refused, so each folder is made and opened relative
    // to its parent, which is closed once the child is open.
    int fd = open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const QByteArray component(100, 'p');
    for (int level = 0; level < depth; ++level) {
        mkdirat(fd, component.constData(), 0755);
        const int next = openat(fd, component.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = next;
    }
    close(openat(fd, "deep.exe", O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    close(fd);

    const QStringList definitions{QString::fromLatin1(longName), u"TWO\nLINES.EXE"_s, u"pipe.exe"_s,
                                  u"deep.exe"_s, u"self.exe"_s};
    PosixDirectoryWalker walker;
    QTemporaryDir temp;
    QStringList found = engineScan(walker, {dir.path()}, temp.path(), definitions, {}, {});
    std::sort(found.begin(), found.end());
    QStringList expected{QString::fromLatin1(longName), u"two\nlines.exe"_s, u"pipe.exe"_s,
                         u"deep.exe"_s, u"self.exe"_s};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(found, expected);

    // QTemporaryDir cannot remove what lies beyond PATH_MAX; take the chain apart from the bottom.
    std::function<void(int, int)> removeChain = [&](int parentFd, int level) {
        // Each level keeps its folder open while the deeper ones are taken apart, because
        // AT_REMOVEDIR works only on an empty folder. The last level holds deep.exe instead of
        // another folder.
        const int here =
            openat(parentFd, component.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (level + 1 < depth)
            removeChain(here, level + 1);
        else
            unlinkat(here, "deep.exe", 0);
        close(here);
        unlinkat(parentFd, component.constData(), AT_REMOVEDIR);
    };
    const int rootFd = open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    removeChain(rootFd, 0);
    close(rootFd);
}

void LocationScanEquivalenceTest::progressIsThrottled_data()
{
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<int>("reports");
    // The 30 .dll files are reported and the .doc is not, hence 30 and not 31. In the next row
    // only the first file is reported, which shows that the interval does not delay the first
    // report.
    QTest::newRow("every file when unthrottled") << 0 << 30;
    QTest::newRow("one in an hour") << 3600 * 1000 << 1;
}

void LocationScanEquivalenceTest::progressIsThrottled()
{
    QFETCH(int, intervalMs);
    QFETCH(int, reports);
    QTemporaryDir dir;
    test::TreeBuilder tree(dir.path());
    for (int i = 0; i < 30; ++i)
        tree.file("f" + QByteArray::number(i) + ".dll");
    tree.file("not-a-match.doc");
    class Counter final : public LocationScan::ProgressSink {
    public:
        void currentFile(const QString &, const QString &type) override
        {
            ++count;
            lastType = type;
        }
        int count = 0;
        QString lastType;
    } counter;
    PosixDirectoryWalker walker;
    // With no definitions nothing can be detected, so the reports depend on the file types alone.
    const DefinitionIndex index;
    const ExclusionFilter filter;
    LocationScan scan(walker, index, filter);
    scan.setProgressInterval(std::chrono::milliseconds(intervalMs));
    const std::atomic<bool> stop{false};
    scan.run(dir.path(), dir.path() + u"/none"_s, stop, &counter);
    QCOMPARE(counter.count, reports);
    QCOMPARE(counter.lastType, u".dll"_s);
}

QTEST_GUILESS_MAIN(LocationScanEquivalenceTest)
#include "tst_location_scan_equivalence.moc"
