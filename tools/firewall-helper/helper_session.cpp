/*
 * Answers protocol lines from the state kept between them. A list line announces a count, that
 * many span lines follow, and the last one puts the new set in place as a whole. Outside a list, a
 * line is a request to end a connection, and the kernel's socket table decides whether that
 * happens. m_spansAwaited is the switch between the two modes: above zero, a list is being read.
 */
#include "helper_session.h"

#include "firewall/firewall_helper_protocol.h"
#include "platform/linux/tcp_socket_destroyer.h"
#include "platform/linux/tcp_socket_lookup.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace protocol = brindle::firewall_helper_protocol;

namespace {

std::string refused(std::string_view reason)
{
    return protocol::answerLine(protocol::Answer::Refused, reason);
}

std::string malformed(std::string_view reason)
{
    return protocol::answerLine(protocol::Answer::Malformed, reason);
}

bool noSuchSocket(int error)
{
    // ESTALE: a socket with those ends exists, but not with that cookie.
    return error == ENOENT || error == ESTALE;
}

} // namespace

std::optional<std::string> HelperSession::take(std::string_view line)
{
    // Must come first: inside a list every line counts as a span, even one that looks like a list
    // line or a request.
    if (m_spansAwaited > 0)
        return takeSpan(line);
    if (protocol::isListLine(line))
        return startList(line);
    return endConnection(line);
}

std::optional<std::string> HelperSession::takeUnreadable(std::string_view problem)
{
    if (m_spansAwaited == 0)
        return malformed(problem);
    if (m_listProblem.empty())
        m_listProblem = problem;
    // An unreadable line uses up its place in the list too; otherwise the next request would be
    // taken for the missing span.
    return spanDone();
}

std::optional<std::string> HelperSession::startList(std::string_view line)
{
    // Until the new list is whole, nothing is held: the old one is no longer
    // what the program has loaded.
    m_held = {};
    m_incoming.clear();
    m_listProblem.clear();
    std::string problem;
    const auto count = protocol::parseListLine(line, problem);
    if (!count)
        return malformed(problem);
    // No span line will follow to trigger the answer, so it is given here, with the held set left
    // empty.
    if (*count == 0)
        return protocol::answerLine(protocol::Answer::Held, {}, 0);
    m_spansAwaited = m_spansAnnounced = *count;
    return std::nullopt;
}

std::optional<std::string> HelperSession::takeSpan(std::string_view line)
{
    std::string problem;
    if (const auto span = protocol::parseSpanLine(line, problem))
        m_incoming.push_back(*span);
    else if (m_listProblem.empty())
        m_listProblem = problem;
    return spanDone();
}

std::optional<std::string> HelperSession::spanDone()
{
    // For a list of 3, the first two spans give no answer and the third takes the count to 0 and
    // answers for all.
    if (--m_spansAwaited > 0)
        return std::nullopt;
    std::vector<brindle::AddressSpanSet::Span> spans = std::exchange(m_incoming, {});
    // One bad line rejects the whole list, and m_held stays empty since startList cleared it. The
    // exchange also resets the problem for the next list.
    if (!m_listProblem.empty())
        return malformed(std::exchange(m_listProblem, {}));
    m_held = brindle::AddressSpanSet::from(std::move(spans));
    return protocol::answerLine(protocol::Answer::Held, {}, m_spansAnnounced);
}

std::string HelperSession::endConnection(std::string_view line) const
{
    std::string problem;
    const auto named = protocol::parseRequest(line, problem);
    if (!named)
        return malformed(problem);
    // Judged by what the kernel's table holds under that name: a listening
    // socket on the local port answers for a connection that is not there.
    brindle::FoundTcpSocket found;
    if (const int error = brindle::lookUpTcpSocket(*named, found))
        return noSuchSocket(error) ? protocol::answerLine(protocol::Answer::Gone)
                                   : refused(std::strerror(error));
    if (found.listening || found.socket.remoteAddress.isUnspecified() ||
        found.socket.cookie != named->cookie)
        return refused("the socket so named is no connection");
    if (!m_held.contains(found.socket.remoteAddress))
        return refused("its remote address is on none of the program's loaded blacklists");
    // Passes on the socket the kernel reported, the one just checked. It may still close after the
    // lookup, hence the second test for Gone.
    const int error = brindle::destroyTcpSocket(found.socket);
    if (error == 0)
        return protocol::answerLine(protocol::Answer::Ended);
    return noSuchSocket(error) ? protocol::answerLine(protocol::Answer::Gone)
                               : refused(std::strerror(error));
}
