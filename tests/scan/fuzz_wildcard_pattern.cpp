// libFuzzer target for file-name patterns (definition names come from a
// downloaded database) and the names they are matched against (any bytes a
// folder holds). The input is patterns, one a line, then a NUL, then the raw
// name. Every pattern matches exactly when a plain dynamic-programming
// matcher says it does, and the scan's one-walk matcher, with its byte test
// for "*literal*" patterns, gives the same answer as the patterns one by one.

#include "scan/pass_pattern_table.h"
#include "scan/wildcard_pattern.h"

#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <vector>

using brindle::WildcardPattern;

namespace {

constexpr qsizetype kMaxPatterns = 8;

std::vector<char32_t> folded(const QString &text)
{
    const QList<uint> points = text.toCaseFolded().toUcs4();
    return std::vector<char32_t>(points.cbegin(), points.cend());
}

// matched[i][j]: the first i pattern characters match the first j name characters.
bool referenceMatch(const QString &patternText, const QString &nameText)
{
    const std::vector<char32_t> pattern = folded(patternText);
    const std::vector<char32_t> name = folded(nameText);
    std::vector<std::vector<bool>> matched(pattern.size() + 1,
                                           std::vector<bool>(name.size() + 1, false));
    matched[0][0] = true;
    for (std::size_t i = 1; i <= pattern.size(); ++i) {
        const char32_t p = pattern[i - 1];
        matched[i][0] = p == U'*' && matched[i - 1][0];
        for (std::size_t j = 1; j <= name.size(); ++j) {
            if (p == U'*')
                matched[i][j] = matched[i - 1][j] || matched[i][j - 1];
            else
                matched[i][j] = matched[i - 1][j - 1] && (p == U'?' || p == name[j - 1]);
        }
    }
    return matched[pattern.size()][name.size()];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const qsizetype split = bytes.indexOf('\0');
    if (split < 0)
        return 0;
    const QByteArray rawName = bytes.mid(split + 1);
    const QString name = QFile::decodeName(rawName);
    QList<brindle::PassPattern> table;
    for (const QByteArray &line : bytes.left(split).split('\n')) {
        if (table.size() == kMaxPatterns)
            break;
        table.append({QString::fromUtf8(line), QString()});
    }

    std::uint32_t expected = 0;
    for (qsizetype pass = 0; pass < table.size(); ++pass) {
        const bool matches = WildcardPattern(table.at(pass).pattern).matches(name);
        if (matches != referenceMatch(table.at(pass).pattern, name))
            std::abort();
        if (matches)
            expected |= std::uint32_t(1) << pass;
    }
    if (brindle::PassMatcher(table).match(rawName) != expected)
        std::abort();
    return 0;
}
