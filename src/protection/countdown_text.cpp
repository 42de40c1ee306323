#include "protection/countdown_text.h"

namespace brindle {

namespace {

qint64 leadingNumber(const QString &text)
{
    qsizetype at = 0;
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) {
        negative = text[at] == u'-';
        ++at;
    }
    qint64 value = 0;
    // Stop well before overflow: no countdown of ours is anywhere near 18 digits.
    for (int digits = 0; at < text.size() && text[at].isDigit() && digits < 18; ++at, ++digits)
        value = value * 10 + text[at].digitValue();
    return negative ? -value : value;
}

} // namespace

QString countdownMinusOne(const QString &countdown)
{
    return QString::number(leadingNumber(countdown) - 1);
}

} // namespace brindle
