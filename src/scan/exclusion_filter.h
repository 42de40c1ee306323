#pragma once

#include <QString>
#include <QStringList>

namespace brindle {

// The ExclusionList applied to found paths: a path is excluded when it
// contains one of the texts, without regard to case, "\" and "/" counting as
// the same separator (the texts are written with Windows separators). An
// empty text would exclude every path, so it is left out.
class ExclusionFilter {
public:
    ExclusionFilter() = default;
    explicit ExclusionFilter(const QStringList &exclusionList);

    bool excludes(const QString &path) const;
    bool isEmpty() const { return m_texts.isEmpty(); }
    friend bool operator==(const ExclusionFilter &, const ExclusionFilter &) = default;

private:
    QStringList m_texts;
};

} // namespace brindle
