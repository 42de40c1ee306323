#pragma once

#include "update/minisign_public_key.h"

#include <QString>

#include <optional>

namespace brindle {

class SettingsStore;

// The key that definition updates must be signed with: the value file
// "UpdateKey.txt", one minisign public key (the key line of the
// publisher's ".pub" file; a whole ".pub" file pasted in reads the same,
// since its key line is the file's last value). The default installation
// leaves it empty, and updates are then installed without a signature.
//
// Only a file that is there and holds no value means "no key". A name that
// is there but cannot be read as a file (a folder, a link to nothing, a file
// we may not open) is Unreadable: whoever put it there meant signed updates,
// and a fault must not turn them off.
class UpdateKey {
public:
    enum class State { NotSet, Valid, Invalid, Unreadable };

    static QString settingFileName();

    // Reads the setting as it stands now.
    explicit UpdateKey(const SettingsStore &settings);

    State state() const { return m_state; }
    // Set when the state is Valid.
    const std::optional<MinisignPublicKey> &key() const { return m_key; }
    // Why the value is not a key (Invalid), or why the file cannot be read
    // (Unreadable).
    const QString &problem() const { return m_problem; }

private:
    bool readFile(const QString &path, QByteArray &bytes);

    State m_state = State::NotSet;
    std::optional<MinisignPublicKey> m_key;
    QString m_problem;
};

} // namespace brindle
