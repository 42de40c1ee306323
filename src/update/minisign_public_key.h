#pragma once

#include "update/minisign_encoding.h"

#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>

namespace brindle {

// A minisign public key: an Ed25519 key and the id of its key pair.
//
// Given as minisign writes it: the base64 line of a ".pub" file (the line
// `minisign -G` prints after -P), or the whole ".pub" file, its
// "untrusted comment:" line first. Blanks and line ends around the key line
// do not matter; anything else that is not exactly one key is refused.
class MinisignPublicKey {
public:
    // Far more than a ".pub" file with the longest comment minisign writes.
    static constexpr qsizetype kMaxTextBytes = 4096;

    // nullopt and the reason in *error when the text is not one public key.
    static std::optional<MinisignPublicKey> parse(QByteArrayView text, QString *error);

    const minisign::KeyId &keyId() const { return m_keyId; }
    QString keyIdText() const { return minisign::keyIdText(m_keyId); }
    // The 32 bytes of the Ed25519 public key.
    const std::array<unsigned char, 32> &ed25519Key() const { return m_key; }

private:
    MinisignPublicKey() = default;
    static std::optional<QByteArrayView> keyLine(QByteArrayView text, QString *error);
    static std::optional<MinisignPublicKey> decode(QByteArrayView line, QString *error);

    minisign::KeyId m_keyId{};
    std::array<unsigned char, 32> m_key{};
};

} // namespace brindle
