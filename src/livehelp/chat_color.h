#pragma once

#include <QtGlobal>

namespace brindle {

// A colour as the chat stores it: a 32-bit value with red in the lowest byte,
// green in the next and blue in the third. A value with the top bit set names
// a system colour instead (its low bits are the index); the windows resolve
// those against the desktop palette when they draw.
class ChatColor {
public:
    static constexpr quint32 kSystemFlag = 0x80000000u;
    // The system colour indexes the chat starts from.
    static constexpr quint32 kWindowIndex = 5;     // background of text boxes
    static constexpr quint32 kWindowTextIndex = 8; // text of text boxes

    constexpr ChatColor() = default;
    constexpr explicit ChatColor(quint32 value) : m_value(value) {}

    static constexpr ChatColor fromRgb(int red, int green, int blue)
    {
        return ChatColor(quint32(red & 0xff) | quint32(green & 0xff) << 8 |
                         quint32(blue & 0xff) << 16);
    }
    static constexpr ChatColor system(quint32 index) { return ChatColor(kSystemFlag | index); }

    constexpr quint32 value() const { return m_value; }
    constexpr bool isSystem() const { return (m_value & kSystemFlag) != 0; }
    constexpr quint32 systemIndex() const { return m_value & ~kSystemFlag; }
    constexpr int red() const { return int(m_value & 0xff); }
    constexpr int green() const { return int(m_value >> 8 & 0xff); }
    constexpr int blue() const { return int(m_value >> 16 & 0xff); }

    friend constexpr bool operator==(ChatColor, ChatColor) = default;

private:
    quint32 m_value = 0;
};

namespace chatcolors {
inline constexpr ChatColor black = ChatColor::fromRgb(0, 0, 0);
inline constexpr ChatColor darkBlue = ChatColor::fromRgb(0, 0, 128);
inline constexpr ChatColor darkRed = ChatColor::fromRgb(128, 0, 0);
inline constexpr ChatColor darkGreen = ChatColor::fromRgb(0, 128, 0);
inline constexpr ChatColor grey = ChatColor::fromRgb(128, 128, 128);
inline constexpr ChatColor windowText = ChatColor::system(ChatColor::kWindowTextIndex);
inline constexpr ChatColor window = ChatColor::system(ChatColor::kWindowIndex);
} // namespace chatcolors

} // namespace brindle
