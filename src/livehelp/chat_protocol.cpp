/*
 * Translates between frame text and ChatFrame values, and builds the client's outgoing bytes.
 * dispatch picks a handler from the first three characters, then splits the frame at STX and
 * passes the fields on. The handlers read through field, which turns a missing field into an empty
 * string, so short frames need no checks of their own.
 */
#include "livehelp/chat_protocol.h"

#include "livehelp/windows_1252.h"

namespace brindle::chat_protocol {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString field(const QStringList &fields, qsizetype index)
{
    return index < fields.size() ? fields.at(index) : QString();
}

std::optional<QStringList> fieldsOf(const QString &frame)
{
    if (!frame.contains(kStx))
        return std::nullopt;
    return frame.split(kStx);
}

} // namespace

std::optional<ChatFrame> dispatch(const QString &frame)
{
    // This check also guarantees the three characters that first(3) below requires. A bare "MSG"
    // is therefore rejected before its verb is looked at.
    if (frame.size() <= 3)
        return std::nullopt;
    const QStringView verb = QStringView(frame).first(3);
    // Answered before the STX test, since this verb carries no fields: "XXX" plus one further
    // character is enough.
    if (verb == u"XXX")
        return ChatFrame{ChatFrame::Kind::ResetTyping, {}, {}, {}, false};
    ChatFrame (*handler)(const QStringList &) = nullptr;
    if (verb == u"MSG")
        handler = &handleMessage;
    else if (verb == u"LST")
        handler = &handleUserList;
    else if (verb == u"ENT" || verb == u"LEA")
        handler = &handlePresence;
    else
        return std::nullopt;
    const std::optional<QStringList> fields = fieldsOf(frame);
    if (!fields)
        return std::nullopt;
    return handler(*fields);
}

ChatFrame handleMessage(const QStringList &fields)
{
    // A frame without a message field shows the name and an empty message.
    return ChatFrame{ChatFrame::Kind::Message, field(fields, 1), field(fields, 2), {}, false};
}

ChatFrame handleUserList(const QStringList &fields)
{
    const QString list = field(fields, 1);
    QStringList names;
    // Text without a CR LF counts as one name, even when it is empty. With line ends,
    // "ann\r\nbob\r\n" gives "ann" and "bob", the empty part after the last CR LF being skipped.
    if (!list.contains(kCrLf))
        names.append(list);
    else
        names = list.split(kCrLf, Qt::SkipEmptyParts);
    return ChatFrame{ChatFrame::Kind::UserList, {}, {}, names, false};
}

ChatFrame handlePresence(const QStringList &fields)
{
    // Only a first field of exactly "ENT" is a join; "ENTER" and "LEA" leave.
    const bool joined = field(fields, 0) == u"ENT";
    return ChatFrame{ChatFrame::Kind::Presence, field(fields, 1), {}, {}, joined};
}

QByteArray connectFrame(const QString &nickname)
{
    return Windows1252::encode(QStringLiteral("CON") + kStx + nickname + kEot);
}

QByteArray messageFrame(const QString &nickname, const QString &message, const QString &timeText)
{
    // The time text follows the EOT, so it lies outside the "MSG" frame and gets no EOT of its
    // own. Nickname and message go in unescaped; breaksFraming tells beforehand whether a field
    // would split the frame.
    return Windows1252::encode(QStringLiteral("MSG") + kStx + nickname + kStx + message + kEot +
                               timeText);
}

bool breaksFraming(const QString &field)
{
    return field.contains(kStx) || field.contains(kEot);
}

} // namespace brindle::chat_protocol
