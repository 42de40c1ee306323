#pragma once

#include <QByteArray>
#include <QMutex>
#include <QStringList>
#include <QtGlobal>

#include <atomic>

namespace brindle {

// What the content checks of one scan could not do, counted from the
// listing threads as they go: files that kept changing while they were read
// (not checked), files left unread by the content limits, and the bytes read
// against the scan's budget.
//
// The limits: a file larger than kFileBytesLimit, or mostly holes (see
// isMostlyHoles), is not read; once a scan has read kScanBytesBudget bytes of
// content, the files after that are not read either. Such files are still
// checked by name. An archive not looked inside in full is one line each, the
// first kArchiveLinesKept of them kept (a scan can meet any number).
class ContentTally {
public:
    static constexpr qsizetype kArchiveLinesKept = 1000;

    static constexpr quint64 kFileBytesLimit = quint64(1) << 30;
    static constexpr quint64 kScanBytesBudget = quint64(16) << 30;

    explicit ContentTally(quint64 scanBudget = kScanBytesBudget) : m_scanBudget(scanBudget) {}

    struct Counts {
        qint64 notChecked = 0;
        QByteArray notCheckedExample; // the path of the first one
        qint64 passedOver = 0;
        bool budgetReached = false;
        qint64 notLookedInside = 0;
        QStringList notLookedInsideLines;
    };

    // Takes `bytes` of the scan's budget for a file about to be read; false,
    // with the budget marked as reached, when they are not left.
    bool takeBudget(quint64 bytes);
    // Gives back what a file that was not read after all had taken.
    void giveBack(quint64 bytes);
    void countNotChecked(const QByteArray &path);
    void countPassedOver();
    // An archive not looked inside in full, with the line that says why.
    void countNotLookedInside(const QString &line);

    Counts counts() const;
    void reset();

private:
    const quint64 m_scanBudget;
    std::atomic<quint64> m_bytesTaken{0};
    std::atomic<bool> m_budgetReached{false};
    std::atomic<qint64> m_notChecked{0};
    std::atomic<qint64> m_passedOver{0};
    std::atomic<qint64> m_notLookedInside{0};
    mutable QMutex m_exampleLock;
    QByteArray m_notCheckedExample;
    QStringList m_notLookedInsideLines;
};

} // namespace brindle
