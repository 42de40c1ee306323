/*
 * Searches folders by handing a visitor to a DirectoryWalker, which calls it back for the entries
 * it meets; the visitor filters them and appends full paths to the caller's list. The visitors
 * keep references to the caller's arguments, so each is a local object that lives for one walk.
 * Names and paths are decoded to text just for matching, while the list receives the raw bytes.
 */
#include "file_search.h"

#include <QFile>

namespace brindle::test {

QString stripNulls(const QString &text)
{
    // For example, "ab", NUL, "cd" gives "ab"; text without a NUL comes back unchanged.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

namespace {

class FindVisitor final : public WalkVisitor {
public:
    FindVisitor(const WildcardPattern &pattern, const ExclusionFilter &exclusions,
                FoundFileList &found, const std::atomic<bool> *stopRequested,
                const std::function<void(const QByteArray &)> &shown)
        : m_pattern(pattern), m_exclusions(exclusions), m_found(found),
          m_stopRequested(stopRequested), m_shown(shown)
    {
    }

    bool stopRequested() const override
    {
        // A null pointer means that the search cannot be stopped. Relaxed order is enough because
        // the flag announces no other data that the walk would have to see.
        return m_stopRequested && m_stopRequested->load(std::memory_order_relaxed);
    }

    void visit(const WalkEntry &entry) override
    {
        // The name is tested first, so that the full path is built just for entries that match.
        if (!m_pattern.matches(QFile::decodeName(entry.name.toByteArray())))
            return;
        const QByteArray path = entry.fullPath();
        if (m_exclusions.excludes(QFile::decodeName(path)))
            return;
        m_found.append(path);
        if (m_shown)
            m_shown(path);
    }

private:
    const WildcardPattern &m_pattern;
    const ExclusionFilter &m_exclusions;
    FoundFileList &m_found;
    const std::atomic<bool> *m_stopRequested;
    const std::function<void(const QByteArray &)> &m_shown;
};

class ListVisitor final : public WalkVisitor {
public:
    ListVisitor(const WildcardPattern &pattern, FoundFileList &found)
        : m_pattern(pattern), m_found(found)
    {
    }

    void visit(const WalkEntry &entry) override
    {
        // A folder whose own name matches the pattern fails the kind test and is not listed, but
        // files inside it can still be.
        if (entry.kind != WalkEntry::Kind::RegularFile || entry.isHidden())
            return;
        if (m_pattern.matches(QFile::decodeName(entry.name.toByteArray())))
            m_found.append(entry.fullPath());
    }

private:
    const WildcardPattern &m_pattern;
    FoundFileList &m_found;
};

} // namespace

FileSearch::FileSearch(DirectoryWalker &walker) : m_walker(walker)
{
}

void FileSearch::findFiles(const QString &folder, const WildcardPattern &pattern,
                           const ExclusionFilter &exclusions, FoundFileList &found,
                           const std::atomic<bool> *stopRequested,
                           const std::function<void(const QByteArray &)> &shown) const
{
    FindVisitor visitor(pattern, exclusions, found, stopRequested, shown);
    m_walker.walk(QFile::encodeName(folder), visitor, WalkOptions{true});
}

void FileSearch::listFiles(const QString &folder, const WildcardPattern &pattern,
                           FoundFileList &found) const
{
    ListVisitor visitor(pattern, found);
    m_walker.walk(QFile::encodeName(folder), visitor, WalkOptions{false});
}

} // namespace brindle::test
