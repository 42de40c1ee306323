#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace brindle {

// The database definition page (page 0) of a Jet 4 file: the format version,
// the page-scrambling key and the database password. Jet keeps part of this
// page RC4-scrambled with a fixed key, and the password is further masked
// with the creation date; this class undoes both so that the password can be
// checked, and does both when a new file is made.
class JetHeader {
public:
    static constexpr int kMaxPasswordLength = 20;

    // nullopt, with *error set, when the page is not a Jet 4 definition page.
    static std::optional<JetHeader> read(QByteArrayView firstPage, QString *error = nullptr);

    // A complete definition page for a new, unscrambled-pages Jet 4 file,
    // created at the given OLE date (see jet::oleDate). The password must be
    // at most kMaxPasswordLength UTF-16 units.
    static QByteArray build(const QString &password, double creationDate);

    bool hasPassword() const;
    // Jet compares the password exactly (case matters). A file without a
    // password matches only the empty password: Jet itself opens it whatever
    // is given, but where a password is asked for, a file anyone could have
    // made without it is not the one expected.
    bool passwordMatches(const QString &password) const;
    double creationDate() const; // an OLE date
    // Non-zero when every page after the first is RC4-scrambled.
    quint32 pageKey() const;

private:
    explicit JetHeader(QByteArray decodedPage);
    QString storedPassword() const;

    QByteArray m_decodedPage;
};

} // namespace brindle
