#include "update/signature_verifier.h"

#include <QCoreApplication>
#include <QFile>

#include <sodium.h>

namespace brindle {

namespace {

constexpr qint64 kHashBlockBytes = 64 * 1024;

QString verifierText(const char *text)
{
    return QCoreApplication::translate("brindle::SignatureVerifier", text);
}

const unsigned char *bytesOf(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char *>(view.data());
}

bool ed25519Verifies(const MinisignSignature::Ed25519Signature &signature, QByteArrayView message,
                     const MinisignPublicKey &key)
{
    return crypto_sign_verify_detached(signature.data(), bytesOf(message),
                                       static_cast<unsigned long long>(message.size()),
                                       key.ed25519Key().data()) == 0;
}

using Blake2b512 = std::array<unsigned char, crypto_generichash_BYTES_MAX>;

// BLAKE2b-512 without a key, as minisign hashes the files it signs.
std::optional<Blake2b512> hashFile(QFile &file)
{
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    QByteArray block(kHashBlockBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(block.data(), block.size());
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        crypto_generichash_update(&state, bytesOf(block), static_cast<unsigned long long>(read));
    }
    Blake2b512 hash;
    crypto_generichash_final(&state, hash.data(), hash.size());
    return hash;
}

Blake2b512 hashBytes(QByteArrayView content)
{
    Blake2b512 hash;
    crypto_generichash(hash.data(), hash.size(), bytesOf(content),
                       static_cast<unsigned long long>(content.size()), nullptr, 0);
    return hash;
}

QByteArrayView viewOf(const Blake2b512 &hash)
{
    return QByteArrayView(reinterpret_cast<const char *>(hash.data()), qsizetype(hash.size()));
}

} // namespace

SignatureVerifier::SignatureVerifier(const MinisignPublicKey &key) : m_key(key)
{
}

SignatureCheck SignatureVerifier::failed(SignatureCheck::Outcome outcome, const QString &reason)
{
    SignatureCheck check;
    check.outcome = outcome;
    check.reason = reason;
    return check;
}

SignatureCheck SignatureVerifier::verify(QByteArrayView content, QByteArrayView signatureText) const
{
    std::optional<MinisignSignature> signature;
    if (SignatureCheck check = checkWithoutContent(signatureText, signature); !check.verified())
        return check;
    if (signature->kind() == MinisignSignature::Kind::Legacy)
        return checkFileSignature(*signature, content);
    return checkFileSignature(*signature, viewOf(hashBytes(content)));
}

SignatureCheck SignatureVerifier::verifyFile(const QString &path,
                                             QByteArrayView signatureText) const
{
    std::optional<MinisignSignature> signature;
    if (SignatureCheck check = checkWithoutContent(signatureText, signature); !check.verified())
        return check;
    QFile file(path);
    const auto unreadable = [&file] {
        return failed(SignatureCheck::Outcome::CannotCheck,
                      verifierText("it could not be read (%1)").arg(file.errorString()));
    };
    if (!file.open(QIODevice::ReadOnly))
        return unreadable();
    if (signature->kind() == MinisignSignature::Kind::Legacy) {
        // The older kind signs the bytes themselves, so they are needed whole.
        const QByteArray content = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return unreadable();
        return checkFileSignature(*signature, content);
    }
    const std::optional<Blake2b512> hash = hashFile(file);
    if (!hash)
        return unreadable();
    return checkFileSignature(*signature, viewOf(*hash));
}

SignatureCheck
SignatureVerifier::checkWithoutContent(QByteArrayView signatureText,
                                       std::optional<MinisignSignature> &signature) const
{
    if (sodium_init() < 0)
        return failed(
            SignatureCheck::Outcome::CannotCheck,
            verifierText("it could not be checked: the cryptography library would not start"));
    QString parseError;
    signature = MinisignSignature::parse(signatureText, &parseError);
    if (!signature)
        return failed(SignatureCheck::Outcome::Malformed,
                      verifierText("its signature is malformed (%1)").arg(parseError));
    if (signature->keyId() != m_key.keyId())
        return failed(
            SignatureCheck::Outcome::OtherKey,
            verifierText("it is signed with another key (key id %1) than the update key (key id "
                         "%2)")
                .arg(signature->keyIdText(), m_key.keyIdText()));
    // The second signature covers the first one and the trusted comment.
    QByteArray signedComment(reinterpret_cast<const char *>(signature->fileSignature().data()),
                             qsizetype(signature->fileSignature().size()));
    signedComment += signature->trustedComment();
    if (!ed25519Verifies(signature->commentSignature(), signedComment, m_key))
        return failed(
            SignatureCheck::Outcome::CommentAltered,
            verifierText("the trusted comment of its signature is not the one that was signed"));
    SignatureCheck check;
    check.outcome = SignatureCheck::Outcome::Verified;
    return check;
}

SignatureCheck SignatureVerifier::checkFileSignature(const MinisignSignature &signature,
                                                     QByteArrayView signedBytes) const
{
    if (!ed25519Verifies(signature.fileSignature(), signedBytes, m_key))
        return failed(
            SignatureCheck::Outcome::Mismatch,
            verifierText("its signature does not match it (the file was changed after it was "
                         "signed, or the signature belongs to another file)"));
    SignatureCheck check;
    check.outcome = SignatureCheck::Outcome::Verified;
    check.trustedComment = signature.trustedCommentText();
    return check;
}

} // namespace brindle
