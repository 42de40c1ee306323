// The walk of one thread handing subfolders out ahead of their turn, through a
// sink that takes every one it is offered: where each handed subtree's mark
// goes, and that the marks of a folder moved away during the walk are placed
// as skipped, so that the reader drops what was walked of them.
#include "platform/linux/subtree_walk.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <list>

using namespace brindle;
using namespace Qt::StringLiterals;

namespace {

// Records what the walk tells, as lines; takes every subfolder it is offered
// ahead (closing its descriptor: nobody walks it here).
class HandingSink final : public WalkSink {
public:
    QStringList lines;
    std::function<void(QByteArrayView folderPath, QByteArrayView name)> onEntry;

    bool stopRequested() override { return false; }
    void folderStarted(QByteArrayView folderPath, const FolderFacts *) override
    {
        lines << u"folder "_s + relative(folderPath);
    }
    void visit(const WalkEntry &entry) override
    {
        if (onEntry)
            onEntry(entry.folderPath.sliced(root.size()), entry.name);
    }
    void folderUnreadable(QByteArrayView folderPath, int) override
    {
        lines << u"unreadable "_s + relative(folderPath);
    }
    bool wantsWorkAhead() override { return true; }
    HandOff handOverAhead(int folderFd, const QByteArray &folderPath,
                          std::shared_ptr<const AncestorLink>) override
    {
        close(folderFd);
        m_handed.push_back(folderPath);
        lines << u"handed "_s + relative(folderPath);
        return &m_handed.back();
    }
    void placeHandOff(HandOff handOff, bool skipped) override
    {
        const auto *path = static_cast<const QByteArray *>(handOff);
        lines << (skipped ? u"skipped "_s : u"placed "_s) + relative(*path);
    }
    QByteArray root;

private:
    QString relative(QByteArrayView path) const
    {
        return QString::fromUtf8(path.sliced(root.size()));
    }
    std::list<QByteArray> m_handed;
};

void makeFolders(const QByteArray &root, const QList<QByteArray> &folders)
{
    for (const QByteArray &folder : folders)
        QVERIFY(mkdir(QByteArray(root + folder).constData(), 0755) == 0);
}

} // namespace

class SubtreeWalkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_root = QFile::encodeName(m_dir->path()) + '/';
    }
    void cleanup() { m_dir.reset(); }

    void handedSubfoldersAreMarkedWhereTheWalkReachesThem();
    void handOffsOfAFolderMovedAwayAreSkipped();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_root;
};

// Three deep folders in P: while the first one listed is walked, the other two
// (the next ones of the shallowest folder with any left) go out, one at each
// subfolder entered; their marks come where the walk is back in P, in their
// listing order, and nothing of them is walked here.
const QList<QByteArray> kThreeDeepFolders{
    "P",         "P/A",          "P/A/d1", "P/A/d1/d2", "P/A/d1/d2/d3", "P/B",         "P/B/d1",
    "P/B/d1/d2", "P/B/d1/d2/d3", "P/C",    "P/C/d1",    "P/C/d1/d2",    "P/C/d1/d2/d3"};

void SubtreeWalkTest::handedSubfoldersAreMarkedWhereTheWalkReachesThem()
{
    makeFolders(m_root, kThreeDeepFolders);
    HandingSink sink;
    sink.root = m_root;
    WalkOptions options;
    FolderReader reader;
    SubtreeWalk(sink, options, 64, reader).run(m_root);

    QStringList handed, placed;
    for (const QString &line : sink.lines) {
        if (line.startsWith(u"handed "_s))
            handed << line.mid(7);
        if (line.startsWith(u"placed "_s))
            placed << line.mid(7);
    }
    QCOMPARE(handed.size(), 2);
    QCOMPARE(placed, handed);
    QVERIFY(!sink.lines.join(u'\n').contains(u"skipped"_s));
    // The first one is walked whole before the marks.
    const qsizetype firstPlaced = sink.lines.indexOf(u"placed "_s + handed.first());
    const qsizetype deepest = sink.lines.indexOf(QRegularExpression(u"^folder P/./d1/d2/d3/$"_s));
    QVERIFY(deepest >= 0 && deepest < firstPlaced);
    for (const QString &line : sink.lines) {
        for (const QString &path : handed)
            QVERIFY2(!line.startsWith(u"folder "_s + path), qPrintable(line));
    }
}

// With two descriptors open at most, P's is given up while the walk is deep in
// its first subfolder; that subfolder moves out of P meanwhile, so the way
// back through ".." no longer leads to P and the rest of P is skipped: the
// subfolders P handed out are marked skipped, none placed.
void SubtreeWalkTest::handOffsOfAFolderMovedAwayAreSkipped()
{
    makeFolders(m_root, kThreeDeepFolders);
    for (const char *leaf : {"P/A/d1/d2/d3/leaf", "P/B/d1/d2/d3/leaf", "P/C/d1/d2/d3/leaf"})
        QVERIFY(close(open(QByteArray(m_root + leaf).constData(), O_CREAT | O_WRONLY | O_CLOEXEC,
                           0644)) == 0);
    HandingSink sink;
    sink.root = m_root;
    // The first of P's folders walked moves out of P as its leaf is seen.
    bool moved = false;
    sink.onEntry = [&](QByteArrayView folderPath, QByteArrayView name) {
        if (moved || name != "leaf")
            return;
        moved = true;
        const QByteArray first = m_root + folderPath.first(3).toByteArray(); // "P/X"
        QVERIFY(rename(first.constData(), QByteArray(m_root + "moved").constData()) == 0);
    };
    WalkOptions options;
    FolderReader reader;
    SubtreeWalk(sink, options, 2, reader).run(m_root);

    QVERIFY(moved);
    qsizetype handed = 0, skipped = 0;
    for (const QString &line : sink.lines) {
        handed += line.startsWith(u"handed "_s) ? 1 : 0;
        skipped += line.startsWith(u"skipped "_s) ? 1 : 0;
        QVERIFY2(!line.startsWith(u"placed "_s), qPrintable(line));
    }
    QVERIFY(handed > 0);
    QCOMPARE(skipped, handed);
}

QTEST_GUILESS_MAIN(SubtreeWalkTest)
#include "tst_subtree_walk.moc"
