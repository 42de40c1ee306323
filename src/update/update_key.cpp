#include "update/update_key.h"

#include "core/settings_store.h"

namespace brindle {

QString UpdateKey::settingFileName()
{
    return QStringLiteral("UpdateKey.txt");
}

UpdateKey::UpdateKey(const SettingsStore &settings)
{
    const QString value = settings.readValue(settingFileName()).value_or(QString()).trimmed();
    if (value.isEmpty())
        return;
    m_key = MinisignPublicKey::parse(value.toUtf8(), &m_problem);
    m_state = m_key ? State::Valid : State::Invalid;
}

} // namespace brindle
