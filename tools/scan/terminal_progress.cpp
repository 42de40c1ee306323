/*
 * Keeps a single status line on a terminal, redrawn in place, and removes it when a signal ends
 * the program. Each update builds a line that fits the width, returns the cursor to the start and
 * writes over the old text. The width last shown is remembered to know how much to cover, and
 * copied into atomics because the signal handler cannot reach the object. The handler works only
 * after blankOnInterrupt has run, and its descriptor must lead to the same terminal as the device.
 */
#include "terminal_progress.h"

#include "scan_output.h"

#include <QIODevice>

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <cwchar>

namespace brindle {

namespace {

constexpr int kDefaultColumns = 80;

// wcwidth gives 2 for wide characters, 0 for combining marks and -1 for those it cannot print,
// which count as one column here. Its answers depend on the process locale.
int charWidth(char32_t c)
{
    const int width = ::wcwidth(static_cast<wchar_t>(c));
    return width < 0 ? 1 : width;
}

// The end of `text` that fits in `columns`, led by "..." when it was cut.
QString tailFitting(const QString &text, int columns)
{
    // With "/var/lib/data/" and 10 columns, 7 remain after the dots and the result is
    // "...b/data/". Characters are taken from the end while they fit, so a wide one at the edge
    // may leave a column unused. With three columns or fewer, a text that does not fit gives an
    // empty string.
    if (TerminalProgress::displayWidth(text) <= columns)
        return text;
    const QString lead = QStringLiteral("...");
    const int room = columns - int(lead.size());
    if (room <= 0)
        return {};
    const QList<uint> chars = text.toUcs4();
    int width = 0;
    qsizetype first = chars.size();
    while (first > 0 && width + charWidth(chars.at(first - 1)) <= room)
        width += charWidth(chars.at(--first));
    return lead + QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()) + first,
                                    chars.size() - first);
}

// Part seconds are dropped. 65000 ms gives "1:05" and 3725000 ms gives "1:02:05"; minutes are
// padded only once hours are shown.
QString elapsedText(qint64 elapsedMs)
{
    const qint64 seconds = elapsedMs / 1000;
    const auto twoDigits = [](qint64 n) { return QString::number(n).rightJustified(2, u'0'); };
    if (seconds < 3600)
        return QString::number(seconds / 60) + u':' + twoDigits(seconds % 60);
    return QString::number(seconds / 3600) + u':' + twoDigits(seconds / 60 % 60) + u':' +
           twoDigits(seconds % 60);
}

// What the signal handler reads of the line on the terminal: plain values,
// safe to read at any moment.
std::atomic<int> shownWidthForSignal{0};
// Until a descriptor is set, -1 keeps the handler from writing.
std::atomic<int> terminalFdForSignal{-1};
std::atomic<const char *> farewellForSignal{nullptr};

// write may accept only part of the bytes, so the rest is sent again. An error ends the attempt,
// as the handler has nobody to report it to.
void writeAll(int fd, const char *bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written <= 0)
            return;
        bytes += written;
        size -= std::size_t(written);
    }
}

// Only what a signal handler may call: write, sigaction, raise.
extern "C" void blankLineThenEnd(int signalNumber)
{
    // Built at compile time, so that the handler neither allocates nor initialises anything.
    static constexpr std::array<char, 64> blanks = [] {
        std::array<char, 64> spaces{};
        spaces.fill(' ');
        return spaces;
    }();
    const int fd = terminalFdForSignal.load();
    int width = shownWidthForSignal.load();
    if (fd >= 0 && width > 0) {
        writeAll(fd, "\r", 1);
        // A width of 150 is covered in pieces of 64, 64 and 22.
        for (; width > 0; width -= int(blanks.size()))
            writeAll(fd, blanks.data(), std::size_t(qMin(width, int(blanks.size()))));
        writeAll(fd, "\r", 1);
    }
    if (const char *farewell = farewellForSignal.load(); fd >= 0 && farewell)
        writeAll(fd, farewell, std::strlen(farewell));
    // The signal is blocked while its handler runs, so the raised one takes effect on return. The
    // process then ends by the signal itself, which a shell can tell from an ordinary exit.
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    ::sigaction(signalNumber, &usual, nullptr);
    ::raise(signalNumber);
}

} // namespace

void TerminalProgress::blankOnInterrupt(int fd, const char *farewell)
{
    // Set before the handlers are installed, so that an early signal finds them. Only the pointer
    // to the farewell is kept: the text must live as long as the process.
    terminalFdForSignal = fd;
    farewellForSignal = farewell;
    struct sigaction blanking {};
    blanking.sa_handler = blankLineThenEnd;
    sigemptyset(&blanking.sa_mask);
    for (const int signalNumber : {SIGINT, SIGTERM})
        ::sigaction(signalNumber, &blanking, nullptr);
}

int TerminalProgress::displayWidth(const QString &text)
{
    int width = 0;
    for (const uint c : text.toUcs4())
        width += charWidth(c);
    return width;
}

QString TerminalProgress::lineFor(const ScanProgressFigures &figures, int columns)
{
    const QString counts = elapsedText(figures.elapsedMs) + QStringLiteral("  ") +
                           QString::number(figures.entriesLookedAt) +
                           QStringLiteral(" files looked at, ") +
                           QString::number(figures.detections) + QStringLiteral(" found");
    // The last column stays free, because filling it could wrap the line, and a carriage return
    // would then no longer reach its start.
    const int room = columns - 1;
    if (displayWidth(counts) >= room)
        return tailFitting(counts, room);
    const QString separator = QStringLiteral("  ");
    // With 80 columns and the counts "0:05  1200 files looked at, 3 found", which take 35, the
    // folder gets 79 - 35 - 2 = 42.
    const int folderRoom = room - displayWidth(counts) - int(separator.size());
    // Control characters are replaced before measuring, so that the width matches what is written.
    const QString folder = tailFitting(scan_output::visibleText(figures.folder), folderRoom);
    return folder.isEmpty() ? counts : counts + separator + folder;
}

void TerminalProgress::show(const ScanProgressFigures &figures, int columns)
{
    const QString line = lineFor(figures, columns);
    const int width = displayWidth(line);
    // Blanks over the rest of a longer old line; past the new text the line
    // then holds only blanks.
    write(u'\r' + line + QString(qMax(0, m_shownWidth - width), u' '));
    // Only the new text counts, not the blanks after it: going from 50 columns to 44 writes 6
    // blanks once.
    m_shownWidth = width;
    shownWidthForSignal = width;
}

void TerminalProgress::clear()
{
    // With no line showing, nothing is written, so clearing twice or before the first update does
    // no harm.
    if (m_shownWidth == 0)
        return;
    write(u'\r' + QString(m_shownWidth, u' ') + u'\r');
    m_shownWidth = 0;
    shownWidthForSignal = 0;
}

void TerminalProgress::write(const QString &text)
{
    m_terminal.write(text.toUtf8());
}

int terminalColumns(int fd)
{
    // The call fails when the descriptor is not a terminal, and some terminals report zero
    // columns; both get the default.
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return kDefaultColumns;
}

} // namespace brindle
