/*
 * Tests FileSearch against real folders through PosixDirectoryWalker. Before each test a new
 * temporary folder is made, a TreeBuilder fills it, and the paths found are compared with the
 * expected ones relative to its root. The order in which a file system lists a folder is not
 * fixed, so tests either work the expected order out from the folder itself or sort the result
 * first.
 */
#include "file_search.h"
#include "platform/linux/posix_directory_walker.h"
#include "support/tree_builder.h"

#include <QTemporaryDir>
#include <QtTest>

#include <dirent.h>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

// The names of a folder in the order the file system lists them.
QList<QByteArray> listingOrder(const QByteArray &folder)
{
    QList<QByteArray> names;
    DIR *dir = opendir(folder.constData());
    // A folder that cannot be opened gives an empty list.
    if (!dir)
        return names;
    while (const dirent *item = readdir(dir)) {
        const QByteArray name(item->d_name);
        // readdir also returns the folder itself and its parent, which are not part of its
        // contents.
        if (name != "." && name != "..")
            names.append(name);
    }
    closedir(dir);
    return names;
}

QList<QByteArray> relative(const FoundFileList &found, const QByteArray &root)
{
    QList<QByteArray> paths;
    // The root has no trailing slash, so one more character is cut for the separator: with root
    // /tmp/t, /tmp/t/a/b.exe becomes a/b.exe.
    for (const QByteArray &path : found)
        paths.append(path.mid(root.size() + 1));
    return paths;
}

} // namespace

class FileSearchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void findIsDepthFirstMatchesBeforeSubfolders();
    void findListsFoldersHiddenEntriesAndLinksWithoutFollowing();
    void findHonoursExclusionsWrittenWithBackslashes();
    void findStopsBeforeTheNextEntry();
    void findTakesFolderWithOrWithoutTrailingSeparator_data();
    void findTakesFolderWithOrWithoutTrailingSeparator();
    void listFilesTakesPlainFilesOnly();
    void listFilesOfMissingFolderGivesNothing();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    PosixDirectoryWalker m_walker;
};

void FileSearchTest::init()
{
    // Qt Test calls init before every test function and data row. Assigning a new folder destroys
    // the previous QTemporaryDir, which removes its files, so each run starts empty.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void FileSearchTest::findIsDepthFirstMatchesBeforeSubfolders()
{
    test::TreeBuilder tree(m_dir->path());
    // The deeper file is created before its neighbour s1.exe, so creation order cannot be what
    // puts s1.exe first in the result.
    tree.file("sub1/deep/d.exe");
    tree.file("sub1/s1.exe");
    tree.file("sub2/s2.exe");
    tree.file("top.exe");
    tree.file("other.dll");

    FoundFileList found;
    FileSearch(m_walker).findFiles(m_dir->path(), WildcardPattern(u"*.exe*"_s), {}, found);

    QList<QByteArray> expected{"top.exe"};
    // Whether sub1 or sub2 comes first is up to the file system, so the expected list follows the
    // order the folder really has. Within sub1 the order is fixed: its own match, then the one in
    // deep.
    for (const QByteArray &name : listingOrder(tree.rawRoot())) {
        if (name == "sub1")
            expected << "sub1/s1.exe"
                     << "sub1/deep/d.exe";
        else if (name == "sub2")
            expected << "sub2/s2.exe";
    }
    QCOMPARE(relative(found, tree.rawRoot()), expected);
}

void FileSearchTest::findListsFoldersHiddenEntriesAndLinksWithoutFollowing()
{
    test::TreeBuilder tree(m_dir->path());
    tree.folder("folder.exe");
    tree.file(".hidden.exe");
    tree.file("real/inside.exe");
    // The link itself matches by name and is listed, but a walk that followed it would add
    // link.exe/inside.exe as well.
    tree.symlink("link.exe", "real");
    // Points back at the folder that holds it, so a walk that followed links would keep entering
    // the same folder.
    tree.symlink("loop", ".");

    FoundFileList found;
    FileSearch(m_walker).findFiles(m_dir->path(), WildcardPattern(u"*.exe*"_s), {}, found);

    QList<QByteArray> paths = relative(found, tree.rawRoot());
    std::sort(paths.begin(), paths.end());
    QCOMPARE(paths,
             (QList<QByteArray>{".hidden.exe", "folder.exe", "link.exe", "real/inside.exe"}));
}

void FileSearchTest::findHonoursExclusionsWrittenWithBackslashes()
{
    test::TreeBuilder tree(m_dir->path());
    tree.file("WINDOWS/system32/x.exe");
    tree.file("Program Files/x.exe");

    FoundFileList found;
    // The exclusion differs from the path WINDOWS/system32 in both case and separator, and must
    // still match it.
    FileSearch(m_walker).findFiles(m_dir->path(), WildcardPattern(u"*.exe*"_s),
                                   ExclusionFilter({u"windows\\system32"_s}), found);
    QCOMPARE(relative(found, tree.rawRoot()), QList<QByteArray>{"Program Files/x.exe"});
}

void FileSearchTest::findStopsBeforeTheNextEntry()
{
    test::TreeBuilder tree(m_dir->path());
    for (int i = 0; i < 20; ++i)
        tree.file(QByteArray::number(i) + ".exe");
    tree.file("sub/later.exe");

    std::atomic<bool> stop{false};
    FoundFileList found;
    // The callback sets the flag as soon as the first path is appended. The flag is read before
    // the next entry, so exactly one of the 21 matching files is found.
    FileSearch(m_walker).findFiles(m_dir->path(), WildcardPattern(u"*.exe*"_s), {}, found, &stop,
                                   [&stop](const QByteArray &) { stop = true; });
    QCOMPARE(found.size(), 1);
}

void FileSearchTest::findTakesFolderWithOrWithoutTrailingSeparator_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("without") << QString();
    QTest::newRow("with") << u"/"_s;
}

void FileSearchTest::findTakesFolderWithOrWithoutTrailingSeparator()
{
    QFETCH(QString, suffix);
    test::TreeBuilder tree(m_dir->path());
    tree.file("a/b.exe");
    FoundFileList found;
    FileSearch(m_walker).findFiles(m_dir->path() + suffix, WildcardPattern(u"*.exe*"_s), {}, found);
    // Both rows expect the same path: a slash at the end of the start folder must not lead to a
    // doubled one in the result.
    QCOMPARE(found, QList<QByteArray>{tree.rawRoot() + "/a/b.exe"});
}

void FileSearchTest::listFilesTakesPlainFilesOnly()
{
    test::TreeBuilder tree(m_dir->path());
    tree.file("note.txt");
    tree.file("NOTE2.TXT");
    tree.file(".hidden.txt");
    tree.file(".hiddenfolder/in.txt");
    // The folder's name matches the pattern, but only the file inside it may be listed.
    tree.folder("folder.txt");
    tree.file("folder.txt/inner.txt");
    tree.file("nested/deeper/x.txt");
    // Contains .txt but does not end in it, so *.txt must not match; the pattern covers the whole
    // name.
    tree.file("nested/x.txt.bak");
    tree.symlink("link.txt", "note.txt");

    FoundFileList found;
    FileSearch(m_walker).listFiles(m_dir->path(), WildcardPattern(u"*.txt"_s), found);
    QList<QByteArray> paths = relative(found, tree.rawRoot());
    std::sort(paths.begin(), paths.end());
    // Byte order puts upper case before lower case, so NOTE2.TXT comes first. Its presence also
    // shows that the pattern ignores case, while the hidden entries and the link are absent.
    QCOMPARE(paths, (QList<QByteArray>{"NOTE2.TXT", "folder.txt/inner.txt", "nested/deeper/x.txt",
                                       "note.txt"}));
}

void FileSearchTest::listFilesOfMissingFolderGivesNothing()
{
    // The path is never created, and the call has no error result to check: an empty list is what
    // the caller gets.
    FoundFileList found;
    FileSearch(m_walker).listFiles(m_dir->path() + u"/missing"_s, WildcardPattern(u"*.txt"_s),
                                   found);
    QVERIFY(found.isEmpty());
}

QTEST_GUILESS_MAIN(FileSearchTest)
#include "tst_file_search.moc"
