#pragma once

#include "update/minisign_encoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>

namespace brindle {

// A minisign signature file (".minisig"), as `minisign -S` writes it, four
// lines ended by line feeds:
//
//   untrusted comment: <anything, not signed>
//   <base64: algorithm "Ed" or "ED", the key id, the signature of the file>
//   trusted comment: <text that the second signature covers>
//   <base64: the signature of the file's signature followed by that text>
//
// "ED" (minisign's default) signs the BLAKE2b-512 hash of the file, "Ed"
// (`minisign -S -l`, the older kind) the file itself. Reading follows
// minisign's own: the same line limits, one CR before a line feed allowed,
// anything after the fourth line ignored. parse() only reads the text; the
// signatures are checked by SignatureVerifier.
class MinisignSignature {
public:
    enum class Kind { Legacy, Prehashed };
    using Ed25519Signature = std::array<unsigned char, 64>;

    // A signature file holds at most about 9.5 KB; anything larger is not one.
    static constexpr qsizetype kMaxTextBytes = 16384;
    static constexpr qsizetype kMaxUntrustedLineBytes = 1022;
    static constexpr qsizetype kMaxTrustedLineBytes = 8190;

    // "DatabaseMain12.mdb.minisig" for "DatabaseMain12.mdb".
    static QString fileNameFor(const QString &signedFileName);

    // nullopt and the reason in *error when the text is not a signature file.
    static std::optional<MinisignSignature> parse(QByteArrayView text, QString *error);

    Kind kind() const { return m_kind; }
    const minisign::KeyId &keyId() const { return m_keyId; }
    QString keyIdText() const { return minisign::keyIdText(m_keyId); }
    const Ed25519Signature &fileSignature() const { return m_fileSignature; }
    // The trusted comment's bytes exactly as signed, and as text.
    const QByteArray &trustedComment() const { return m_trustedComment; }
    QString trustedCommentText() const { return QString::fromUtf8(m_trustedComment); }
    const Ed25519Signature &commentSignature() const { return m_commentSignature; }

private:
    MinisignSignature() = default;
    bool readSignatureLine(QByteArrayView line, QString *error);
    bool readTrustedComment(QByteArrayView line, QString *error);
    bool readCommentSignature(QByteArrayView line, QString *error);

    Kind m_kind = Kind::Prehashed;
    minisign::KeyId m_keyId{};
    Ed25519Signature m_fileSignature{};
    QByteArray m_trustedComment;
    Ed25519Signature m_commentSignature{};
};

} // namespace brindle
