// RFC 4180 reading and writing, as brindle-defs uses it for its sources and dumps.

#include "definitions/csv_codec.h"

#include <QTest>

using namespace brindle;

// Checks the CSV codec in both directions. Byte texts must parse into exactly the expected records
// or be refused with a message that says where, and records written by formatRecord() must parse
// back unchanged. The declaration here lets a list of records be stored as a test data column, so
// parse_data() can keep each text beside its expected result.
Q_DECLARE_METATYPE(QList<QStringList>)

class TestCsvCodec : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void refusesMalformedText_data();
    void refusesMalformedText();
    void formattedRecordsReadBack();
};

void TestCsvCodec::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QStringList>>("records");
    // Builds an expected record from UTF-8 literals. An empty literal gives an empty field, which
    // still counts towards the width of the record.
    const auto row = [](std::initializer_list<const char *> fields) {
        QStringList list;
        for (const char *field : fields)
            list.append(QString::fromUtf8(field));
        return list;
    };
    QTest::newRow("CR LF records")
        << QByteArray("a,b\r\n1,2\r\n") << QList<QStringList>{row({"a", "b"}), row({"1", "2"})};
    QTest::newRow("LF records, no final line end")
        << QByteArray("a,b\n1,2") << QList<QStringList>{row({"a", "b"}), row({"1", "2"})};
    // Commas separate rather than end fields, so the two commas of the second line make three
    // empty fields.
    QTest::newRow("empty fields") << QByteArray("a,,c\r\n,,\r\n")
                                  << QList<QStringList>{row({"a", "", "c"}), row({"", "", ""})};
    QTest::newRow("quoted comma and doubled quote")
        << QByteArray("\"x, y\",\"say \"\"hi\"\"\"\r\n")
        << QList<QStringList>{row({"x, y", "say \"hi\""})};
    QTest::newRow("line break inside quotes")
        << QByteArray("\"two\r\nlines\",b\r\n") << QList<QStringList>{row({"two\r\nlines", "b"})};
    QTest::newRow("quoted empty field")
        << QByteArray("\"\",b\r\n") << QList<QStringList>{row({"", "b"})};
    QTest::newRow("spaces kept") << QByteArray(" a , b \r\n")
                                 << QList<QStringList>{row({" a ", " b "})};
    // The byte order mark must be dropped; if kept, it would become an invisible first character
    // of the first field.
    QTest::newRow("UTF-8 with byte order mark")
        << QByteArray("\xef\xbb\xbfno\xc3\xabl.exe,\xe5\x9e\x8b\r\n")
        << QList<QStringList>{row({"noël.exe", "型"})};
    QTest::newRow("apostrophe") << QByteArray("o'brien.exe\r\n")
                                << QList<QStringList>{row({"o'brien.exe"})};
    // Empty input means no records at all, not one record with an empty field.
    QTest::newRow("nothing") << QByteArray() << QList<QStringList>{};
}

void TestCsvCodec::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QStringList>, records);
    QList<QStringList> parsed;
    QString error;
    QVERIFY2(CsvCodec::parse(text, parsed, &error), qPrintable(error));
    QCOMPARE(parsed, records);
}

void TestCsvCodec::refusesMalformedText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("where");
    QTest::newRow("unclosed quote") << QByteArray("a\r\n\"open,b\r\n") << "line 3";
    QTest::newRow("quote inside a bare field") << QByteArray("a\r\nab\"c\r\n") << "line 2";
    QTest::newRow("text after a closing quote") << QByteArray("\"a\"b\r\n") << "line 1";
    // The byte E9 is é in Latin-1 but starts a longer sequence in UTF-8, and the CR after it can't
    // continue one. The message names the encoding instead of a line.
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9\r\n") << "UTF-8";
}

void TestCsvCodec::refusesMalformedText()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, where);
    QList<QStringList> parsed;
    QString error;
    QVERIFY(!CsvCodec::parse(text, parsed, &error));
    QVERIFY2(error.contains(where), qPrintable(error));
}

void TestCsvCodec::formattedRecordsReadBack()
{
    // Covers the fields that plain joining with commas would break, among them quotes, a comma, a
    // lone LF and a lone CR. The null string must come back as an empty field, which compares
    // equal to it.
    const QList<QStringList> records = {
        {QStringLiteral("plain"), QString(), QStringLiteral("with, comma")},
        {QStringLiteral("\"quoted\""), QStringLiteral("two\nlines"), QStringLiteral(" padded ")},
        {QStringLiteral("Ω型 noël"), QStringLiteral("o'brien.exe"), QStringLiteral("cr\ronly")},
    };
    QByteArray text;
    for (const QStringList &record : records)
        text.append(CsvCodec::formatRecord(record));
    // Fixes the written form too: the empty field has no quotes, and in this record only the field
    // with a comma gets them.
    QVERIFY(text.startsWith("plain,,\"with, comma\"\r\n"));
    QList<QStringList> parsed;
    QVERIFY(CsvCodec::parse(text, parsed));
    QCOMPARE(parsed, records);
}

QTEST_GUILESS_MAIN(TestCsvCodec)
#include "tst_csv_codec.moc"
