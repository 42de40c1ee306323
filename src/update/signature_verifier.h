#pragma once

#include "update/minisign_public_key.h"
#include "update/minisign_signature.h"

#include <QByteArrayView>
#include <QString>

namespace brindle {

// What checking one signed file found. `reason` reads as the end of a
// sentence about the file ("it is signed with another key ..."), so that
// callers can say which file it was.
struct SignatureCheck {
    enum class Outcome {
        Verified,
        Malformed,      // the signature text is not a minisign signature
        OtherKey,       // made by another key pair than the trusted key
        CommentAltered, // the trusted comment is not the one that was signed
        Mismatch,       // the file is not the one that was signed
        CannotCheck,    // the file could not be read, or no cryptography is at hand
    };

    Outcome outcome = Outcome::CannotCheck;
    QString reason;         // empty when verified
    QString trustedComment; // when verified: the signed comment, as text

    bool verified() const { return outcome == Outcome::Verified; }
};

// Checks files against minisign signatures made with one trusted key, as
// `minisign -V` does: the key id must be the key's, the second signature
// must cover the signature and the trusted comment, and the first must
// cover the file (its BLAKE2b-512 hash for the "ED" kind, the bytes
// themselves for the older "Ed" kind). Ed25519 and BLAKE2b are libsodium's.
//
// Every signed file an update brings is checked with one call, before it
// is put in place.
class SignatureVerifier {
public:
    explicit SignatureVerifier(const MinisignPublicKey &key);

    SignatureCheck verify(QByteArrayView content, QByteArrayView signatureText) const;
    // The file is read in pieces for the "ED" kind, whole for the "Ed" kind.
    SignatureCheck verifyFile(const QString &path, QByteArrayView signatureText) const;

private:
    // Reads the signature into `signature` and checks everything that can be
    // checked without the file's content; a check that is not Verified when
    // something failed.
    SignatureCheck checkWithoutContent(QByteArrayView signatureText,
                                       std::optional<MinisignSignature> &signature) const;
    SignatureCheck checkFileSignature(const MinisignSignature &signature,
                                      QByteArrayView signedBytes) const;
    static SignatureCheck failed(SignatureCheck::Outcome outcome, const QString &reason);

    MinisignPublicKey m_key;
};

} // namespace brindle
