#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <unordered_set>

namespace brindle {

// The DefinitionList as a hash set of case-folded names, so that telling
// whether a file name is a known-bad name costs one look-up, however long the
// list is. Names compare as whole strings without regard to case.
class DefinitionIndex {
public:
    DefinitionIndex() = default;
    explicit DefinitionIndex(const QStringList &definitionList);

    bool contains(const QString &name) const;
    // The same test on a name as the file system gave it.
    bool containsRaw(QByteArrayView rawName) const;
    bool isEmpty() const { return m_folded.empty(); }
    // Tells indexes apart without comparing them: each index made from a
    // list has a number of its own; a copy keeps it.
    quint64 serial() const { return m_serial; }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_set<std::string, Hash, std::equal_to<>> m_folded;
    quint64 m_serial = 0;
};

} // namespace brindle
