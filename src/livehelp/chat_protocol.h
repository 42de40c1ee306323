#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace brindle {

// What one received frame asks of the chat.
struct ChatFrame {
    enum class Kind {
        Message,     // "MSG": a line from `nickname`
        UserList,    // "LST": replace the users online with `names`
        Presence,    // "ENT" / "LEA": `nickname` joined (`joined`) or left
        ResetTyping, // "XXX": the message box goes back to the typing colour
    };
    Kind kind = Kind::Message;
    QString nickname;
    QString text;
    QStringList names;
    bool joined = false;

    friend bool operator==(const ChatFrame &, const ChatFrame &) = default;
};

// The chat's wire protocol: fields separated by STX (2), frames ended by EOT
// (4), a three-letter verb first. Nothing is escaped, so a field must hold
// neither control character.
namespace chat_protocol {

inline constexpr QChar kStx = QChar(2);
inline constexpr QChar kEot = QChar(4);

// Decides what a frame (the text between two EOTs) means; nullopt for frames
// of three characters or fewer, unknown verbs, and handled verbs without an STX.
std::optional<ChatFrame> dispatch(const QString &frame);

// The handlers, given a frame's fields (field 0 is the text before the first STX).
ChatFrame handleMessage(const QStringList &fields);
ChatFrame handleUserList(const QStringList &fields);
ChatFrame handlePresence(const QStringList &fields);

// The client's frames, in the single-byte text of the wire.
QByteArray connectFrame(const QString &nickname);
// The "MSG" frame followed, behind its EOT, by the time text.
QByteArray messageFrame(const QString &nickname, const QString &message, const QString &timeText);

// A field the wire cannot carry intact.
bool breaksFraming(const QString &field);

} // namespace chat_protocol

} // namespace brindle
