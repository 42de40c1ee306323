#pragma once

#include <QString>

class QIODevice;

namespace brindle {

// Where a scan stands, as its progress line tells it.
struct ScanProgressFigures {
    qint64 entriesLookedAt = 0;
    qint64 detections = 0;
    QString folder; // the folder being searched
    qint64 elapsedMs = 0;
};

// One line on a terminal that a scan rewrites in place: carriage return, the
// new text, blanks over what is left of the old one. The text never reaches
// the terminal's last column, so it cannot wrap onto a second line, and no
// control character of a file name reaches the terminal.
class TerminalProgress {
public:
    explicit TerminalProgress(QIODevice &terminal) : m_terminal(terminal) {}

    // The line for these figures, at most `columns` - 1 columns wide: the
    // counts and the time first, then as much of the folder's end as fits.
    static QString lineFor(const ScanProgressFigures &figures, int columns);
    // The width of a text on a terminal: two columns for wide characters.
    static int displayWidth(const QString &text);

    // Replaces the line on the terminal, `columns` wide.
    void show(const ScanProgressFigures &figures, int columns);
    // Blanks the line and puts the cursor back at its start.
    void clear();

    // From now on an interrupt (Ctrl-C) or a termination blanks the line last
    // shown on `fd` and writes `farewell` there (a text that lives as long as
    // the process), before the signal ends the process, as it would have
    // ended it anyway: the shell's prompt then starts on a clean line. A
    // process shows one progress line, so one line is followed.
    static void blankOnInterrupt(int fd, const char *farewell = nullptr);

private:
    void write(const QString &text);

    QIODevice &m_terminal;
    int m_shownWidth = 0;
};

// The width of the terminal on a file descriptor; 80 when it does not say.
int terminalColumns(int fd);

} // namespace brindle
