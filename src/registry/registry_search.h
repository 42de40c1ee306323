#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

namespace brindle {

// How a registry code is compared with key names. The mode is the index of
// the search-mode list: 0 "Portion" (the name contains the code), 1 (the
// name equals the code); any other index matches nothing.
class RegistrySearch {
public:
    static constexpr int Portion = 0;
    static constexpr int Whole = 1;

    // With matchCase off both texts are compared in lower case, so an empty
    // code is part of every name.
    static bool matches(const QString &keyName, const QString &code, int mode, bool matchCase);

    // For each code in order, the names it matches, in the names' order and
    // spelt as given. A set `cancel` flag stops early with what was found.
    static QList<QStringList> searchAll(const QStringList &keyNames, const QStringList &codes,
                                        int mode, bool matchCase,
                                        const std::atomic_bool *cancel = nullptr);
};

} // namespace brindle
