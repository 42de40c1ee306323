#pragma once

#include <QString>

namespace brindle {

// What the results windows ask of the program that owns the ignore list, the
// removal and the quarantine. The windows read those parts read-only and
// change them only through these; an answer the window shows comes back as
// the result.
class ResultsCommands {
public:
    virtual ~ResultsCommands() = default;

    // The ignore window: a double-click on a last result, "Empty Ignore
    // List", and its closing, which saves; false when the list could not be
    // saved (the window then stays open).
    virtual void moveLastResultToIgnoreList(int row) = 0;
    virtual void emptyIgnoreList() = 0;
    virtual bool saveIgnoreList() = 0;

    // The removal window: it searches at each showing, a click picks an
    // instance, its two buttons delete, and its closing discards its lists.
    virtual void searchInstances() = 0;
    virtual void selectInstance(int row) = 0;
    virtual void deleteAllInstances() = 0;
    virtual void deleteSingleInstance() = 0;
    virtual void discardRemoval() = 0;

    // The Quarantine window: read afresh at each showing; its buttons answer
    // with the line the window shows (empty: nothing to tell).
    virtual void refreshQuarantine() = 0;
    virtual QString restoreFromQuarantine(int row) = 0;
    virtual QString deleteFromQuarantine(int row) = 0;
    virtual QString emptyQuarantine() = 0;

protected:
    ResultsCommands() = default;
    ResultsCommands(const ResultsCommands &) = default;
    ResultsCommands &operator=(const ResultsCommands &) = default;
};

} // namespace brindle
