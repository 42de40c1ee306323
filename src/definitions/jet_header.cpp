#include "definitions/jet_header.h"

#include "definitions/jet_format.h"

#include <QtEndian>

#include <array>
#include <cmath>
#include <cstring>

namespace brindle {

namespace {

constexpr int kEngineNameOffset = 0x04;
constexpr char kEngineName[] = "Standard Jet DB";
constexpr int kVersionOffset = 0x14;
constexpr quint8 kJet4Version = 0x01;
constexpr int kScrambledOffset = 0x18;
constexpr int kScrambledLength = 128;
constexpr int kCodePageOffset = 0x3c;
constexpr int kPageKeyOffset = 0x3e;
constexpr int kPasswordOffset = 0x42;
constexpr int kPasswordBytes = 2 * JetHeader::kMaxPasswordLength;
constexpr int kSortOrderOffset = 0x6e;
constexpr int kCreationDateOffset = 0x72;
constexpr quint16 kWesternCodePage = 1252;
constexpr std::array<quint8, 4> kHeaderKey = {0xc7, 0xda, 0x39, 0x6b};

// RC4 is its own inverse: the same call scrambles and unscrambles.
void rc4InPlace(const std::array<quint8, 4> &key, char *data, int length)
{
    std::array<quint8, 256> state{};
    for (int i = 0; i < 256; ++i)
        state[static_cast<size_t>(i)] = static_cast<quint8>(i);
    quint8 j = 0;
    for (size_t i = 0; i < 256; ++i) {
        j = static_cast<quint8>(j + state[i] + key[i % key.size()]);
        std::swap(state[i], state[j]);
    }
    quint8 x = 0;
    quint8 y = 0;
    for (int n = 0; n < length; ++n) {
        x = static_cast<quint8>(x + 1);
        y = static_cast<quint8>(y + state[x]);
        std::swap(state[x], state[y]);
        const quint8 k = state[static_cast<quint8>(state[x] + state[y])];
        data[n] = static_cast<char>(static_cast<quint8>(data[n]) ^ k);
    }
}

// Jet 4 masks the stored password with the whole days of the creation date,
// repeated every four bytes.
std::array<quint8, 4> passwordMask(double creationDate)
{
    std::array<quint8, 4> mask{};
    double days = std::floor(creationDate);
    if (!std::isfinite(days) || days < -2147483648.0 || days > 2147483647.0)
        days = 0;
    qToLittleEndian<qint32>(static_cast<qint32>(days), mask.data());
    return mask;
}

void applyPasswordMask(QByteArray &page)
{
    const auto mask =
        passwordMask(qFromLittleEndian<double>(page.constData() + kCreationDateOffset));
    char *password = page.data() + kPasswordOffset;
    for (int i = 0; i < kPasswordBytes; ++i)
        password[i] =
            static_cast<char>(static_cast<quint8>(password[i]) ^ mask[static_cast<size_t>(i % 4)]);
}

void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

} // namespace

JetHeader::JetHeader(QByteArray decodedPage) : m_decodedPage(std::move(decodedPage))
{
}

std::optional<JetHeader> JetHeader::read(QByteArrayView firstPage, QString *error)
{
    if (firstPage.size() < jet::kPageSize) {
        setError(error, QStringLiteral("the file is too short to be a Jet database"));
        return std::nullopt;
    }
    const QByteArrayView engineName(kEngineName, sizeof(kEngineName));
    if (firstPage.at(0) != 0 ||
        firstPage.sliced(kEngineNameOffset, engineName.size()) != engineName) {
        setError(error, QStringLiteral("the file is not a Jet database"));
        return std::nullopt;
    }
    if (static_cast<quint8>(firstPage.at(kVersionOffset)) != kJet4Version) {
        setError(error, QStringLiteral("the file is not a Jet 4 database"));
        return std::nullopt;
    }
    QByteArray page = firstPage.first(jet::kPageSize).toByteArray();
    rc4InPlace(kHeaderKey, page.data() + kScrambledOffset, kScrambledLength);
    applyPasswordMask(page);
    return JetHeader(std::move(page));
}

QByteArray JetHeader::build(const QString &password, double creationDate)
{
    QByteArray page(jet::kPageSize, '\0');
    char *data = page.data();
    data[1] = 0x01;
    std::memcpy(data + kEngineNameOffset, kEngineName, sizeof(kEngineName));
    data[kVersionOffset] = static_cast<char>(kJet4Version);
    qToLittleEndian<quint16>(kWesternCodePage, data + kCodePageOffset);
    qToLittleEndian<quint32>(0, data + kPageKeyOffset);
    const QString stored = password.left(kMaxPasswordLength);
    for (qsizetype i = 0; i < stored.size(); ++i)
        qToLittleEndian<quint16>(stored.at(i).unicode(), data + kPasswordOffset + 2 * i);
    qToLittleEndian<quint32>(jet::kGeneralSortOrder, data + kSortOrderOffset);
    qToLittleEndian<double>(creationDate, data + kCreationDateOffset);
    applyPasswordMask(page);
    rc4InPlace(kHeaderKey, page.data() + kScrambledOffset, kScrambledLength);
    return page;
}

QString JetHeader::storedPassword() const
{
    QString password;
    for (int i = 0; i < kPasswordBytes; i += 2) {
        const char16_t unit =
            qFromLittleEndian<quint16>(m_decodedPage.constData() + kPasswordOffset + i);
        if (unit == 0)
            break;
        password.append(QChar(unit));
    }
    return password;
}

bool JetHeader::hasPassword() const
{
    return !storedPassword().isEmpty();
}

bool JetHeader::passwordMatches(const QString &password) const
{
    return storedPassword() == password;
}

double JetHeader::creationDate() const
{
    return qFromLittleEndian<double>(m_decodedPage.constData() + kCreationDateOffset);
}

quint32 JetHeader::pageKey() const
{
    return qFromLittleEndian<quint32>(m_decodedPage.constData() + kPageKeyOffset);
}

} // namespace brindle
