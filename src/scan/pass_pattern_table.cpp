#include "scan/pass_pattern_table.h"

#include <QFile>

#include <bit>

namespace brindle {

namespace {

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// ASCII letters whose case-insensitive match a byte test would miss: other
// characters fold to "k" (KELVIN SIGN) and "s" (LATIN SMALL LETTER LONG S).
bool byteTestIsExact(const QString &literal)
{
    for (const QChar c : literal) {
        if (c.unicode() >= 0x80)
            return false;
        const char lower = lowerAscii(char(c.unicode()));
        if (lower == 'k' || lower == 's')
            return false;
    }
    return !literal.isEmpty();
}

} // namespace

const QList<PassPattern> &passPatternTable()
{
    static const QList<PassPattern> table = {
        {QStringLiteral("*.exe*"), QStringLiteral(".exe")},
        {QStringLiteral("*.dll*"), QStringLiteral(".dll")},
        {QStringLiteral("*.jpg*"), QStringLiteral(".jpg")},
        {QStringLiteral("*.zip*"), QStringLiteral(".zip")},
        {QStringLiteral("*.wmv*"), QStringLiteral(".wmv")},
        {QStringLiteral("*.avi*"), QStringLiteral(".avi")},
        {QStringLiteral("*.mp3*"), QStringLiteral(".mp3")},
        {QStringLiteral("*.wav*"), QStringLiteral(".wav")},
        {QStringLiteral("*.bmp*"), QStringLiteral(".bmp")},
        {QStringLiteral("*.txt*"), QStringLiteral(".txt")},
        {QStringLiteral("*.dat*"), QStringLiteral(".dat")},
    };
    return table;
}

PassMatcher::PassMatcher(const QList<PassPattern> &table)
{
    Q_ASSERT(table.size() <= 32);
    for (qsizetype pass = 0; pass < table.size(); ++pass) {
        const WildcardPattern pattern(table.at(pass).pattern);
        m_patterns.append(pattern);
        const QString literal = pattern.enclosedLiteral();
        if (!byteTestIsExact(literal)) {
            m_lowerLiterals.append(QByteArray());
            m_otherPasses.append(int(pass));
            continue;
        }
        const QByteArray lower = literal.toLatin1().toLower();
        m_lowerLiterals.append(lower);
        const auto first = static_cast<unsigned char>(lower.front());
        const std::uint32_t bit = std::uint32_t(1) << pass;
        m_passesStartingWith[first] |= bit;
        if (first >= 'a' && first <= 'z')
            m_passesStartingWith[first - 'a' + 'A'] |= bit;
    }
}

std::uint32_t PassMatcher::match(QByteArrayView rawName) const
{
    std::uint32_t passes = matchLiterals(rawName);
    if (!m_otherPasses.isEmpty()) {
        const QString decoded = QFile::decodeName(rawName.toByteArray());
        for (const int pass : m_otherPasses) {
            if (m_patterns.at(pass).matches(decoded))
                passes |= std::uint32_t(1) << pass;
        }
    }
    return passes;
}

// Every literal at once: each byte of the name says which literals could
// start there, and only those are compared, so a name without any of their
// first bytes costs one table look-up per byte.
std::uint32_t PassMatcher::matchLiterals(QByteArrayView rawName) const
{
    std::uint32_t passes = 0;
    const char *name = rawName.data();
    const qsizetype length = rawName.size();
    for (qsizetype start = 0; start < length; ++start) {
        std::uint32_t candidates =
            m_passesStartingWith[static_cast<unsigned char>(name[start])] & ~passes;
        while (candidates != 0) {
            const int pass = std::countr_zero(candidates);
            candidates &= candidates - 1;
            const QByteArray &literal = m_lowerLiterals.at(pass);
            const qsizetype literalLength = literal.size();
            if (start + literalLength > length)
                continue;
            qsizetype i = 1;
            while (i < literalLength && lowerAscii(name[start + i]) == literal.at(i))
                ++i;
            if (i == literalLength)
                passes |= std::uint32_t(1) << pass;
        }
    }
    return passes;
}

} // namespace brindle
