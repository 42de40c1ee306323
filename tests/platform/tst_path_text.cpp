/*
 * Checks that path bytes survive the way into text and back, and that the text for display shows
 * one U+FFFD for each byte that is not part of valid UTF-8.
 */
#include "platform/path_text.h"

#include <QtTest>

using namespace brindle;

class PathTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bytesComeBackAsTheyWere_data();
    void bytesComeBackAsTheyWere();
};

void PathTextTest::bytesComeBackAsTheyWere_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown"); // as a reader sees it
    QTest::newRow("ASCII") << QByteArray("/home/ann/a.exe") << QStringLiteral("/home/ann/a.exe");
    QTest::newRow("UTF-8") << QByteArray("/d\xc3\xbc/\xe2\x82\xac")
                           << QStringLiteral(u"/d\u00fc/\u20ac");
    QTest::newRow("one bad byte") << QByteArray("/d\xff/x") << QStringLiteral(u"/d\uFFFD/x");
    QTest::newRow("Latin-1 letters")
        << QByteArray("caf\xe9 \xe0") << QStringLiteral(u"caf\uFFFD \uFFFD");
    // The bytes e2 82 begin the three-byte euro sign; without the third, each is marked by itself.
    QTest::newRow("a cut sequence") << QByteArray("a\xe2\x82") << QStringLiteral(u"a\uFFFD\uFFFD");
    // Decoded loosely, c0 af would give 2f, a slash, and so a folder boundary that the name does
    // not have.
    QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf") << QStringLiteral(u"a\uFFFD\uFFFD");
    QTest::newRow("encoded surrogate")
        << QByteArray("\xed\xa0\x80") << QStringLiteral(u"\uFFFD\uFFFD\uFFFD");
    // The literal is split because the 2 would otherwise be read as one more digit of the hex
    // escape.
    QTest::newRow("C1 byte alone") << QByteArray("\x9b"
                                                 "2J")
                                   << QStringLiteral(u"\uFFFD2J");
    // These bytes would come to U+110000, one past the last code point.
    QTest::newRow("past U+10FFFF")
        << QByteArray("\xf4\x90\x80\x80") << QStringLiteral(u"\uFFFD\uFFFD\uFFFD\uFFFD");
    QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80") << QStringLiteral(u"\U0001F600");
    QTest::newRow("NUL-free empty") << QByteArray() << QString();
}

// Whatever the bytes, text made of them gives them back; valid UTF-8 is
// plain text, and a reader sees U+FFFD where a byte is not UTF-8.
void PathTextTest::bytesComeBackAsTheyWere()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const QString text = path_text::fromBytes(bytes);
    QCOMPARE(path_text::toBytes(text), bytes);
    QCOMPARE(path_text::forDisplay(text), shown);
    if (bytes.isValidUtf8())
        QCOMPARE(text, QString::fromUtf8(bytes));
}

QTEST_GUILESS_MAIN(PathTextTest)
#include "tst_path_text.moc"
