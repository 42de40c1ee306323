#pragma once

#include "livehelp/chat_color.h"

#include <QList>
#include <QString>

namespace brindle {

class ChatColors;

// The colours the chat options offer, palette by palette.
namespace ChatPalettes {

enum class Palette { Background, ServerMessages, Typing };

struct Swatch {
    QString name;    // the colour's name
    QString caption; // what the swatch says (the typing palette's light blue says nothing)
    ChatColor color;
};

// The palette's swatches in the order they are shown.
QList<Swatch> swatches(Palette palette);

// Writes the colour into the holder the palette sets.
void apply(Palette palette, ChatColor color, ChatColors &colors);

// The colour the palette's "current colour" display shows.
ChatColor current(Palette palette, const ChatColors &colors);

} // namespace ChatPalettes

} // namespace brindle
