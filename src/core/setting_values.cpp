#include "core/setting_values.h"

namespace brindle {

namespace {

struct PeriodEntry {
    Period period;
    const char16_t *scheduleWord; // the scan schedule's and the updates' spelling
    const char16_t *locationWord; // the location schedule's spelling
    const char16_t *seconds;      // empty: no length
};

constexpr PeriodEntry kPeriods[] = {
    {Period::Hour, u"hour", nullptr, u"3600"},       {Period::Day, u"day", u"Day", u"86400"},
    {Period::TwoDays, u"2day", u"2Day", u"172800"},  {Period::Week, u"Week", u"Week", u"604800"},
    {Period::TurnOff, nullptr, u"TurnOFF", nullptr},
};

const char16_t *wordOf(const PeriodEntry &entry, PeriodWords words)
{
    return words == PeriodWords::Schedule ? entry.scheduleWord : entry.locationWord;
}

} // namespace

OnOff OnOff::fromText(QString text)
{
    OnOff value;
    value.m_text = std::move(text);
    return value;
}

OnOff OnOff::on()
{
    return fromText(QStringLiteral("ON"));
}

OnOff OnOff::off()
{
    return fromText(QStringLiteral("OFF"));
}

bool OnOff::isOn() const
{
    return m_text == u"ON";
}

bool OnOff::isOff() const
{
    return m_text == u"OFF";
}

PeriodWord PeriodWord::fromText(QString text)
{
    PeriodWord word;
    word.m_text = std::move(text);
    return word;
}

PeriodWord PeriodWord::of(Period period, PeriodWords words)
{
    for (const PeriodEntry &entry : kPeriods) {
        if (entry.period == period && wordOf(entry, words))
            return fromText(QString::fromUtf16(wordOf(entry, words)));
    }
    return {};
}

std::optional<Period> PeriodWord::period(PeriodWords words) const
{
    for (const PeriodEntry &entry : kPeriods) {
        const char16_t *word = wordOf(entry, words);
        if (word && m_text == QStringView(word))
            return entry.period;
    }
    return std::nullopt;
}

QString PeriodWord::seconds(PeriodWords words) const
{
    const std::optional<Period> named = period(words);
    for (const PeriodEntry &entry : kPeriods) {
        if (named == entry.period && entry.seconds)
            return QString::fromUtf16(entry.seconds);
    }
    return {};
}

} // namespace brindle
