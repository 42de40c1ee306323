#include "scan/wildcard_pattern.h"

#include <QList>

#include <string>

namespace brindle {

namespace {

std::vector<char32_t> foldedCodePoints(const QString &text)
{
    const QList<uint> points = text.toCaseFolded().toUcs4();
    return std::vector<char32_t>(points.cbegin(), points.cend());
}

} // namespace

WildcardPattern::WildcardPattern(const QString &pattern)
    : m_text(pattern), m_folded(foldedCodePoints(pattern))
{
}

bool WildcardPattern::matches(const QString &name) const
{
    const std::vector<char32_t> text = foldedCodePoints(name);
    std::size_t p = 0;
    std::size_t t = 0;
    // Where the last "*" was seen, and the text position it now stands for.
    std::size_t starPattern = std::string::npos;
    std::size_t starText = 0;
    while (t < text.size()) {
        // A "*" is a wildcard even where the name holds a "*" too: taken as
        // a literal, it would not be remembered for backtracking.
        if (p < m_folded.size() && m_folded[p] == U'*') {
            starPattern = p++;
            starText = t;
        } else if (p < m_folded.size() && (m_folded[p] == U'?' || m_folded[p] == text[t])) {
            ++p;
            ++t;
        } else if (starPattern != std::string::npos) {
            // Let the last "*" swallow one more character and try again.
            p = starPattern + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < m_folded.size() && m_folded[p] == U'*')
        ++p;
    return p == m_folded.size();
}

QString WildcardPattern::enclosedLiteral() const
{
    if (m_text.size() < 3 || !m_text.startsWith(QLatin1Char('*')) ||
        !m_text.endsWith(QLatin1Char('*')))
        return {};
    const QString inner = m_text.mid(1, m_text.size() - 2);
    if (inner.contains(QLatin1Char('*')) || inner.contains(QLatin1Char('?')))
        return {};
    return inner;
}

} // namespace brindle
