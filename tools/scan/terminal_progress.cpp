#include "terminal_progress.h"

#include <QIODevice>

#include <sys/ioctl.h>

#include <cwchar>

namespace brindle {

namespace {

constexpr int kDefaultColumns = 80;

// A character of a file name as the terminal may be given it: control
// characters (which could move the cursor or retitle the window) become "?".
char32_t printable(char32_t c)
{
    if (c < 0x20 || (c >= 0x7f && c < 0xa0))
        return U'?';
    return c;
}

int charWidth(char32_t c)
{
    const int width = ::wcwidth(static_cast<wchar_t>(c));
    return width < 0 ? 1 : width;
}

QString printableText(const QString &text)
{
    QList<uint> chars = text.toUcs4();
    for (uint &c : chars)
        c = printable(c);
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()), chars.size());
}

// The end of `text` that fits in `columns`, led by "..." when it was cut.
QString tailFitting(const QString &text, int columns)
{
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

QString elapsedText(qint64 elapsedMs)
{
    const qint64 seconds = elapsedMs / 1000;
    const auto twoDigits = [](qint64 n) { return QString::number(n).rightJustified(2, u'0'); };
    if (seconds < 3600)
        return QString::number(seconds / 60) + u':' + twoDigits(seconds % 60);
    return QString::number(seconds / 3600) + u':' + twoDigits(seconds / 60 % 60) + u':' +
           twoDigits(seconds % 60);
}

} // namespace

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
    const int room = columns - 1;
    if (displayWidth(counts) >= room)
        return tailFitting(counts, room);
    const QString separator = QStringLiteral("  ");
    const int folderRoom = room - displayWidth(counts) - int(separator.size());
    const QString folder = tailFitting(printableText(figures.folder), folderRoom);
    return folder.isEmpty() ? counts : counts + separator + folder;
}

void TerminalProgress::show(const ScanProgressFigures &figures, int columns)
{
    const QString line = lineFor(figures, columns);
    const int width = displayWidth(line);
    // Blanks over the rest of a longer old line; past the new text the line
    // then holds only blanks.
    write(u'\r' + line + QString(qMax(0, m_shownWidth - width), u' '));
    m_shownWidth = width;
}

void TerminalProgress::clear()
{
    if (m_shownWidth == 0)
        return;
    write(u'\r' + QString(m_shownWidth, u' ') + u'\r');
    m_shownWidth = 0;
}

void TerminalProgress::write(const QString &text)
{
    m_terminal.write(text.toUtf8());
}

int terminalColumns(int fd)
{
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return kDefaultColumns;
}

} // namespace brindle
