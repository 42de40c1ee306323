/*
 * Cuts a byte stream into lines and passes the signatures to a sink. feed() parses a line that
 * lies whole in one piece straight from the caller's bytes and gathers a split one in m_partial;
 * finish() must follow the last feed() to take a line without a line end. Once the sink refuses,
 * m_ended stays set and later input is ignored.
 */
#include "signatures/hash_list_reader.h"

namespace brindle {

qint64 ListTally::skipped() const
{
    qint64 total = 0;
    for (qint64 count : faults)
        total += count;
    return total;
}

HashListReader::HashListReader(HashListFormat format, Sink sink)
    : m_format(format), m_sink(std::move(sink))
{
}

bool HashListReader::feed(QByteArrayView bytes)
{
    while (!m_ended && !bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf('\n');
        const QByteArrayView piece = end < 0 ? bytes : bytes.first(end);
        bytes = end < 0 ? QByteArrayView() : bytes.sliced(end + 1);
        // A CR before the LF is part of the line until the parser drops it.
        if (!m_overlong && m_partial.size() + piece.size() > HashListLine::kMaxLineBytes + 1) {
            // Frees what was held; the rest of the line is then skipped up to its LF, however many
            // pieces that takes.
            m_overlong = true;
            m_partial.clear();
        }
        if (end < 0) {
            if (!m_overlong)
                m_partial.append(piece);
            break;
        }
        if (m_overlong) {
            m_overlong = false;
            // The byte order mark belongs to the first line alone, even when that line was too
            // long to parse.
            m_firstLine = false;
            ++m_tally.faults[std::size_t(LineFault::TooLong)];
        } else if (m_partial.isEmpty()) {
            takeLine(piece);
        } else {
            m_partial.append(piece);
            takePartialLine();
        }
    }
    return !m_ended;
}

bool HashListReader::finish()
{
    if (m_ended)
        return false;
    if (m_overlong) {
        m_overlong = false;
        ++m_tally.faults[std::size_t(LineFault::TooLong)];
    } else if (!m_partial.isEmpty()) {
        takePartialLine();
    }
    return !m_ended;
}

bool HashListReader::takePartialLine()
{
    // Empties m_partial for the next line, while the local copy keeps the bytes alive during
    // takeLine.
    const QByteArray line = std::exchange(m_partial, QByteArray());
    return takeLine(line);
}

bool HashListReader::takeLine(QByteArrayView line)
{
    // Without this the mark would stand before the hash, or hide a leading "#".
    if (std::exchange(m_firstLine, false) && line.startsWith("\xEF\xBB\xBF"))
        line = line.sliced(3);
    const HashListLine parsed = HashListLine::parse(m_format, line);
    switch (parsed.kind) {
    case HashListLine::Kind::Ignored:
        return true;
    case HashListLine::Kind::Malformed:
        ++m_tally.faults[std::size_t(parsed.fault)];
        return true;
    case HashListLine::Kind::Signature:
        break;
    }
    // The refused signature is not counted in the tally.
    if (!m_sink(parsed)) {
        m_ended = true;
        return false;
    }
    ++m_tally.signatures;
    return true;
}

} // namespace brindle
