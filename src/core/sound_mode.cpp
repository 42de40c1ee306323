#include "core/sound_mode.h"

namespace brindle {

QString SoundMode::value() const
{
    return m_value;
}

void SoundMode::set(const QString &value)
{
    m_value = value.isEmpty() ? onPermanently() : value;
}

bool SoundMode::cuesOn() const
{
    return m_value == onPermanently() || m_value == onTemporarily();
}

QString SoundMode::valueStoredAtExit() const
{
    if (m_value == onTemporarily())
        return offPermanently();
    if (m_value == offTemporarily())
        return onPermanently();
    return m_value;
}

QString SoundMode::statusText() const
{
    if (m_value == offTemporarily())
        return QStringLiteral("Audio notifications are temporarily disabled.");
    if (m_value == onTemporarily())
        return QStringLiteral("Audio notifications are temporarily enabled.");
    if (m_value == onPermanently())
        return QStringLiteral("Audio notifications are permanently enabled.");
    // "OFFPerm", and any other mode: silent now and kept as it is at exit.
    return QStringLiteral("Audio notifications are permanently disabled.");
}

} // namespace brindle
