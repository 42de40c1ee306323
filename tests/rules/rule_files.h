#pragma once

// Rules files for the tests of detection by rules, and literals with NUL
// bytes in them.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>

namespace brindle::test {

// The bytes of a literal that holds NUL bytes, all of them.
template <std::size_t N> QByteArray bytesOf(const char (&literal)[N])
{
    return QByteArray(literal, qsizetype(N - 1));
}

// Writes (or replaces) the rules file `name` in `folder`, made if need be.
inline void writeRules(const QString &folder, const QString &name, const QByteArray &text)
{
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

} // namespace brindle::test
