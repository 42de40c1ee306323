#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace brindle::test {

// A key pair of the real minisign program, made with `minisign -G -W` (no
// password) in a folder of its own, and signatures made with it as a
// publisher makes them. Tests check what we read against what the tool
// itself writes and accepts.
class MinisignKeyPair {
public:
    enum class Kind { Prehashed, Legacy }; // `minisign -S`, `minisign -S -l`

    // The minisign executable, or an empty text when it is not installed.
    static QString program();

    MinisignKeyPair();

    // False (and error()) when minisign is missing or could not make the keys.
    bool isValid() const { return m_valid; }
    const QString &error() const { return m_error; }

    QString publicKeyPath() const;
    QByteArray publicKeyFile() const; // the whole ".pub" file
    QByteArray publicKeyLine() const; // its base64 key line
    QByteArray secretKeyFile() const; // the whole secret key file
    // The key id as the ".pub" file's comment gives it (hexadecimal).
    QString keyIdFromComment() const;

    // The ".minisig" text for these bytes, signed as a file of that name; an
    // empty trusted comment leaves minisign's default
    // ("timestamp:...<TAB>file:<fileName>...").
    QByteArray sign(const QByteArray &content, Kind kind = Kind::Prehashed,
                    const QString &trustedComment = QString(),
                    const QString &fileName = QStringLiteral("signed")) const;

    // Whether `minisign -V` accepts the signature text for the content.
    bool minisignAccepts(const QByteArray &content, const QByteArray &signature) const;

private:
    bool run(const QStringList &arguments, QString *output = nullptr) const;
    QString writeFile(const QString &name, const QByteArray &bytes) const;

    QTemporaryDir m_folder;
    bool m_valid = false;
    mutable QString m_error;
};

} // namespace brindle::test
