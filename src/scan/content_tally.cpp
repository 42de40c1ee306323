/*
 * Keeps one scan's counts and read budget while several listing threads add to them. The numbers
 * are relaxed atomics, each right by itself but not ordered against the others; the texts need the
 * mutex. A caller takes budget before reading and gives back the same amount if the file was not
 * read.
 */
#include "scan/content_tally.h"

namespace brindle {

bool ContentTally::takeBudget(quint64 bytes)
{
    quint64 taken = m_bytesTaken.load(std::memory_order_relaxed);
    do {
        // The bytes taken never pass the budget here, so the subtraction cannot wrap, as a sum
        // with a huge size could. With 10 left, a file of 12 is refused and one of 10 still fits.
        // A failed exchange reloads `taken`, and the test runs again.
        if (bytes > m_scanBudget - taken) {
            m_budgetReached.store(true, std::memory_order_relaxed);
            return false;
        }
    } while (!m_bytesTaken.compare_exchange_weak(taken, taken + bytes, std::memory_order_relaxed));
    return true;
}

void ContentTally::giveBack(quint64 bytes)
{
    m_bytesTaken.fetch_sub(bytes, std::memory_order_relaxed);
}

void ContentTally::countNotChecked(const QByteArray &path)
{
    if (m_notChecked.fetch_add(1, std::memory_order_relaxed) == 0) {
        const QMutexLocker locker(&m_exampleLock);
        m_notCheckedExample = path;
    }
}

void ContentTally::countPassedOver()
{
    m_passedOver.fetch_add(1, std::memory_order_relaxed);
}

void ContentTally::countNotLookedInside(const QString &line)
{
    // The old count decides, so exactly the first kArchiveLinesKept callers store a line, while
    // later ones are only counted and skip the lock.
    if (m_notLookedInside.fetch_add(1, std::memory_order_relaxed) < kArchiveLinesKept) {
        const QMutexLocker locker(&m_exampleLock);
        m_notLookedInsideLines.append(line);
    }
}

ContentTally::Counts ContentTally::counts() const
{
    Counts counts;
    counts.notChecked = m_notChecked.load(std::memory_order_relaxed);
    counts.passedOver = m_passedOver.load(std::memory_order_relaxed);
    counts.budgetReached = m_budgetReached.load(std::memory_order_relaxed);
    counts.notLookedInside = m_notLookedInside.load(std::memory_order_relaxed);
    const QMutexLocker locker(&m_exampleLock);
    counts.notCheckedExample = m_notCheckedExample;
    counts.notLookedInsideLines = m_notLookedInsideLines;
    return counts;
}

void ContentTally::reset()
{
    m_bytesTaken = 0;
    m_budgetReached = false;
    m_notChecked = 0;
    m_passedOver = 0;
    m_notLookedInside = 0;
    const QMutexLocker locker(&m_exampleLock);
    m_notCheckedExample.clear();
    m_notLookedInsideLines.clear();
}

} // namespace brindle
