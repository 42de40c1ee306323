#pragma once

#include <QString>

namespace brindle {

// How the Jet writer's steps end when they fail: the message goes to the
// caller's error text, when it asked for one, and the step gives false.
inline bool failWith(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace brindle
