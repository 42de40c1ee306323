#include "scan/walked_content_read.h"

namespace brindle {

namespace {

WalkedContentRead notJudged(std::optional<quint32> verdict)
{
    WalkedContentRead outcome;
    outcome.verdict = verdict;
    return outcome;
}

} // namespace

WalkedContentRead WalkedContentRead::read(int folderFd, const char *name, const SeenFile &seen,
                                          const FileRead &read, HashNeeds needs, quint64 bytesLimit,
                                          QByteArray *keptContent)
{
    ContentTally *tally = read.tally;
    if (seen.size > bytesLimit) {
        read.passedOver = true;
        if (tally)
            tally->countPassedOver();
        return notJudged(0); // not read while it stays this size
    }
    // Past the scan's budget a file is left for the next scan to read.
    if (tally && !tally->takeBudget(seen.size)) {
        tally->countPassedOver();
        return notJudged(std::nullopt);
    }
    WalkedContentRead outcome;
    outcome.hashed =
        ContentHasher::hash(folderFd, name, needs, &seen, &read.stop,
                            HashRules{.passOverMostlyHoles = true, .keptContent = keptContent});
    switch (outcome.hashed.outcome) {
    case ContentHasher::Outcome::Hashed:
        return outcome;
    case ContentHasher::Outcome::MostlyHoles:
        read.passedOver = true;
        if (tally) {
            tally->giveBack(seen.size);
            tally->countPassedOver();
        }
        outcome.verdict = 0;
        return outcome;
    case ContentHasher::Outcome::Changed:
        if (tally)
            tally->countNotChecked(read.folderPath.toByteArray() + name);
        return outcome;
    default:
        // Gone, replaced or unreadable: told nothing of now, and read again
        // the next time.
        if (tally)
            tally->giveBack(seen.size);
        return outcome;
    }
}

} // namespace brindle
