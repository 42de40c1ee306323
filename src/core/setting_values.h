#pragma once

#include <QString>

#include <optional>

namespace brindle {

// A switch as a settings file holds it: "ON", "OFF" or any other text, an
// empty one included, kept as stored so that it is shown and written back
// as it stands. Letter case matters: "on" is neither on nor off.
class OnOff {
public:
    OnOff() = default;
    static OnOff fromText(QString text);
    static OnOff on();
    static OnOff off();
    static OnOff of(bool on) { return on ? OnOff::on() : off(); }

    bool isOn() const;
    bool isOff() const;
    bool isEmpty() const { return m_text.isEmpty(); }
    const QString &text() const { return m_text; }
    friend bool operator==(const OnOff &, const OnOff &) = default;

private:
    QString m_text;
};

// The periods the schedules count.
enum class Period { Hour, Day, TwoDays, Week, TurnOff };

// How a schedule spells its periods in its files. The scan schedule and the
// automatic updates write "hour", "day", "2day" and "Week"; the location
// schedule's files hold "Day", "2Day", "Week" and "TurnOFF". Letter case
// matters: each schedule knows only its own spellings.
enum class PeriodWords { Schedule, LocationSchedule };

// A period as a settings file holds it: the word, kept as stored so that a
// word the schedule does not know is written back unchanged.
class PeriodWord {
public:
    PeriodWord() = default;
    static PeriodWord fromText(QString text);
    static PeriodWord of(Period period, PeriodWords words);

    // The period the word names in that spelling; none for any other word.
    std::optional<Period> period(PeriodWords words) const;
    // The period's length in seconds, as a countdown text ("3600"); empty
    // when the word names no period with a length.
    QString seconds(PeriodWords words) const;
    bool isEmpty() const { return m_text.isEmpty(); }
    const QString &text() const { return m_text; }
    friend bool operator==(const PeriodWord &, const PeriodWord &) = default;

private:
    QString m_text;
};

// How each kind of value reads from and writes to its one-value file.
inline void fromSettingText(const QString &text, QString &value)
{
    value = text;
}
inline QString settingText(const QString &value)
{
    return value;
}
inline void fromSettingText(const QString &text, OnOff &value)
{
    value = OnOff::fromText(text);
}
inline QString settingText(const OnOff &value)
{
    return value.text();
}
inline void fromSettingText(const QString &text, PeriodWord &value)
{
    value = PeriodWord::fromText(text);
}
inline QString settingText(const PeriodWord &value)
{
    return value.text();
}

} // namespace brindle
