#pragma once

#include "signatures/hash_list_line.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <functional>

namespace brindle {

// What reading one list gave: the signatures taken, and the lines skipped
// for each fault.
struct ListTally {
    qint64 signatures = 0;
    std::array<qint64, kLineFaultCount> faults{};

    qint64 skipped() const;
    qint64 count(LineFault fault) const { return faults[std::size_t(fault)]; }
};

// Reads a hash list as it comes, in pieces of any size, line by line (LF or
// CR LF line ends, a UTF-8 byte order mark at the start dropped): each
// signature goes to the sink, blank and comment lines are passed over, and
// malformed ones are counted. A line longer than any real one is counted as
// such without being held, so a list without line ends costs no memory.
class HashListReader {
public:
    // Takes one signature line; false ends the reading.
    using Sink = std::function<bool(const HashListLine &line)>;

    HashListReader(HashListFormat format, Sink sink);

    // The next bytes of the list; false once the sink has ended the reading.
    bool feed(QByteArrayView bytes);
    // The end of the list: its last line needs no line end.
    bool finish();

    const ListTally &tally() const { return m_tally; }

private:
    bool takeLine(QByteArrayView line);
    bool takePartialLine();

    HashListFormat m_format;
    Sink m_sink;
    QByteArray m_partial;    // the start of a line whose end has not come yet
    bool m_overlong = false; // the line being read is past the bound
    bool m_firstLine = true;
    bool m_ended = false;
    ListTally m_tally;
};

} // namespace brindle
