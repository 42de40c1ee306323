#pragma once

#include "livehelp/chat_color.h"

#include <QColor>
#include <QPalette>

namespace brindle {

// A chat colour as the desktop draws it: plain colours as they are, system
// colours from the palette role of the same meaning, as an enabled control
// shows them (a display swatch is disabled but must not look greyed).
inline QColor resolveChatColor(ChatColor color, const QPalette &palette)
{
    if (!color.isSystem())
        return QColor(color.red(), color.green(), color.blue());
    switch (color.systemIndex()) {
    case ChatColor::kWindowIndex:
        return palette.color(QPalette::Active, QPalette::Base);
    case ChatColor::kWindowTextIndex:
        return palette.color(QPalette::Active, QPalette::Text);
    case 15: // button face
        return palette.color(QPalette::Active, QPalette::Button);
    case 18: // button text
        return palette.color(QPalette::Active, QPalette::ButtonText);
    default:
        return palette.color(QPalette::Active, QPalette::WindowText);
    }
}

} // namespace brindle
