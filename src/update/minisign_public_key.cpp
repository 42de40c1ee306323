#include "update/minisign_public_key.h"

#include <QCoreApplication>

#include <algorithm>

namespace brindle {

namespace {

constexpr QByteArrayView kCommentPrefix = "untrusted comment:";
constexpr QByteArrayView kEd25519 = "Ed";
constexpr qsizetype kKeyBytes = 2 + 8 + 32; // algorithm, key id, Ed25519 key
// A secret key file's key line decodes to this many bytes: algorithm, key
// derivation and checksum names, salt, two limits, key id, secret key, checksum.
constexpr qsizetype kSecretKeyBytes = 2 + 2 + 2 + 32 + 8 + 8 + 8 + 64 + 32;

QString tr(const char *text)
{
    return QCoreApplication::translate("brindle::MinisignPublicKey", text);
}

} // namespace

std::optional<MinisignPublicKey> MinisignPublicKey::parse(QByteArrayView text, QString *error)
{
    const std::optional<QByteArrayView> line = keyLine(text, error);
    if (!line)
        return std::nullopt;
    return decode(*line, error);
}

std::optional<QByteArrayView> MinisignPublicKey::keyLine(QByteArrayView text, QString *error)
{
    if (text.size() > kMaxTextBytes) {
        *error = tr("it is longer than %1 bytes").arg(kMaxTextBytes);
        return std::nullopt;
    }
    QList<QByteArrayView> lines;
    for (const minisign::TextLine &line : minisign::splitLines(text, text.size() + 1)) {
        if (!line.text.trimmed().isEmpty())
            lines.append(line.text.trimmed());
    }
    if (lines.isEmpty()) {
        *error = tr("it is empty");
        return std::nullopt;
    }
    const bool wholeFile = lines.first().startsWith(kCommentPrefix);
    if (wholeFile)
        lines.removeFirst();
    if (lines.size() != 1) {
        *error = lines.isEmpty() ? tr("the key line after the comment is missing")
                                 : tr("it holds more than one key line");
        return std::nullopt;
    }
    return lines.first();
}

std::optional<MinisignPublicKey> MinisignPublicKey::decode(QByteArrayView line, QString *error)
{
    if (minisign::decodeBase64(line, kSecretKeyBytes)) {
        *error = tr("it is a minisign secret key, which must stay with the publisher; give the "
                    "key line of the public key's .pub file instead");
        return std::nullopt;
    }
    const std::optional<QByteArray> bytes = minisign::decodeBase64(line, kKeyBytes);
    if (!bytes) {
        *error = tr("the key line is not the 56 characters of base64 of a minisign public key");
        return std::nullopt;
    }
    if (!bytes->startsWith(kEd25519)) {
        *error = tr("it is not an Ed25519 key (its algorithm is not \"Ed\")");
        return std::nullopt;
    }
    MinisignPublicKey key;
    const auto *raw = reinterpret_cast<const unsigned char *>(bytes->constData());
    std::copy_n(raw + 2, key.m_keyId.size(), key.m_keyId.begin());
    std::copy_n(raw + 2 + key.m_keyId.size(), key.m_key.size(), key.m_key.begin());
    return key;
}

} // namespace brindle
