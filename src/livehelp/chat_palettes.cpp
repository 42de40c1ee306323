/*
 * Holds one table of colours and connects the three palettes to the holders in ChatColors.
 * swatches filters and captions the table for a palette, while apply and current switch on the
 * same Palette value to write or read the matching holder. The two switches must pair each palette
 * with the same holder, or a palette would show a colour other than the one it sets.
 */
#include "livehelp/chat_palettes.h"

#include "livehelp/chat_colors.h"

#include <array>

namespace brindle::ChatPalettes {

namespace {

struct Entry {
    const char16_t *name;
    ChatColor color;
    bool onBackground; // two dark shades are not offered as a background
};

// The order here is the order in which swatches returns the colours, so moving an entry moves its
// swatch.
constexpr std::array<Entry, 18> kColors = {{
    {u"Red", ChatColor::fromRgb(255, 0, 0), true},
    {u"Dark Red", ChatColor::fromRgb(128, 0, 0), true},
    {u"Orange", ChatColor::fromRgb(255, 128, 0), true},
    {u"Brown", ChatColor::fromRgb(128, 64, 0), true},
    {u"Yellow", ChatColor::fromRgb(255, 255, 0), true},
    {u"Dark Yellow", ChatColor::fromRgb(128, 128, 0), true},
    {u"Green", ChatColor::fromRgb(0, 255, 0), true},
    {u"Dark Green", ChatColor::fromRgb(0, 128, 0), true},
    {u"Light Blue", ChatColor::fromRgb(0, 255, 255), true},
    {u"Dark Light Blue", ChatColor::fromRgb(0, 128, 128), false},
    {u"Blue", ChatColor::fromRgb(0, 0, 255), true},
    {u"Dark Blue", ChatColor::fromRgb(0, 0, 128), false},
    {u"Pink", ChatColor::fromRgb(255, 0, 255), true},
    {u"Purple", ChatColor::fromRgb(128, 0, 128), true},
    {u"Black", ChatColor::fromRgb(0, 0, 0), true},
    {u"Grey", ChatColor::fromRgb(192, 192, 192), true},
    {u"Dark Grey", ChatColor::fromRgb(64, 64, 64), true},
    {u"White", ChatColor::fromRgb(255, 255, 255), true},
}};

} // namespace

QList<Swatch> swatches(Palette palette)
{
    QList<Swatch> result;
    for (const Entry &entry : kColors) {
        // The background palette skips the entries marked false and so gets 16 of the 18; the
        // other palettes get the full table.
        if (palette == Palette::Background && !entry.onBackground)
            continue;
        const QString name = QString::fromUtf16(entry.name);
        // The whole name is compared, so "Dark Light Blue" keeps its caption. The swatch still
        // carries its name when the caption is empty.
        const bool uncaptioned = palette == Palette::Typing && name == u"Light Blue";
        result.append(Swatch{name, uncaptioned ? QString() : name, entry.color});
    }
    return result;
}

void apply(Palette palette, ChatColor color, ChatColors &colors)
{
    switch (palette) {
    case Palette::Background:
        colors.setBackgroundColor(color);
        break;
    case Palette::ServerMessages:
        colors.setServerMessageColor(color);
        break;
    case Palette::Typing:
        colors.setTypingColor(color);
        break;
    }
}

ChatColor current(Palette palette, const ChatColors &colors)
{
    switch (palette) {
    case Palette::Background:
        return colors.backgroundColor();
    case Palette::ServerMessages:
        return colors.serverMessageColor();
    case Palette::Typing:
        return colors.typingColor();
    }
    // Reached only by a value outside the enumeration; it yields the default colour, which is
    // black.
    return {};
}

} // namespace brindle::ChatPalettes
