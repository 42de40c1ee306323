#pragma once

#include <QString>

namespace brindle {

// A countdown of seconds, kept as the decimal text the user sees and stores,
// and whether its timer runs. The schedules of scans and updates each hold one.
class Countdown {
public:
    const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    bool running() const { return m_running; }
    void setRunning(bool running) { m_running = running; }

    // One timer tick: the number falls by one; true when it reached "0", and
    // then the timer stops. A text that is not a number falls from 0, so it
    // never reaches zero (see countdownMinusOne).
    bool tick();
    // Counts `seconds` afresh with the timer running; false, and nothing
    // changes, when `seconds` is empty (no period chosen).
    bool restart(const QString &seconds);

private:
    QString m_text;
    bool m_running = false;
};

} // namespace brindle
