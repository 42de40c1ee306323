/*
 * Feeds hash list text through HashListReader into SignatureIndexBuilder and questions the
 * finished index. The order is the same throughout: add lists with addList, call finish() once,
 * then use needsFor, match and the counters on the result. List lines are made from small contents
 * by Qt's hashes, so a test can ask for the very content it listed. The cases cover the choice of
 * hash by size, entries without a size, duplicates, the memory budget and a large list.
 */
#include "signatures/hash_list_reader.h"
#include "signatures/signature_index_builder.h"

#include <QCryptographicHash>
#include <QtTest>

using namespace brindle;
using namespace Qt::StringLiterals;

namespace {

// The hashes of some content, computed here by Qt's own implementation, so
// that the index is checked against a hasher other than ours.
FileDigests digestsOf(const QByteArray &content)
{
    FileDigests digests;
    const QByteArray sha256 = QCryptographicHash::hash(content, QCryptographicHash::Sha256);
    const QByteArray md5 = QCryptographicHash::hash(content, QCryptographicHash::Md5);
    std::copy(sha256.begin(), sha256.end(), digests.sha256.begin());
    std::copy(md5.begin(), md5.end(), digests.md5.begin());
    // Both flags are set, so the index may use either digest. A test that wants only one clears
    // the other flag afterwards.
    digests.hasSha256 = digests.hasMd5 = true;
    return digests;
}

QByteArray hexSha256(const QByteArray &content)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
}

QByteArray hexMd5(const QByteArray &content)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex();
}

// One ".hsb" or ".hdb" line for the content.
QByteArray hsbLine(const QByteArray &content, const QByteArray &name)
{
    return QByteArray(hexSha256(content) + ':' + QByteArray::number(content.size()) + ':' + name +
                      '\n');
}

// For the content "123" and the name "D" this gives the MD5 in hex followed by ":3:D" and a
// newline.
QByteArray hdbLine(const QByteArray &content, const QByteArray &name)
{
    return QByteArray(hexMd5(content) + ':' + QByteArray::number(content.size()) + ':' + name +
                      '\n');
}

// Adds every line of `text` as a list of that name; false when the builder
// refused it (and dropped it whole).
bool addList(SignatureIndexBuilder &builder, const QString &fileName, const QByteArray &text)
{
    builder.beginList(fileName);
    // The file name picks the format, and the result is dereferenced unchecked, so callers must
    // pass a name with a known list suffix such as ".hsb", ".hdb" or ".sha256".
    HashListReader reader(*hashListFormatOf(fileName),
                          [&builder](const HashListLine &line) { return builder.add(line); });
    // The callback returns what add() says, so a refusal by the builder comes back through the
    // reader as false. finish() runs only if feed() succeeded.
    if (reader.feed(text) && reader.finish())
        return true;
    // Undoes the list opened by beginList, so that signatures already added from it do not stay
    // and the builder can go on with the next list.
    builder.abandonList();
    return false;
}

// This and the next text must have the same length, 53 bytes, and differ only in content. Changing
// one means changing the other.
const QByteArray kSample = "a sample of malware, as far as this test is concerned";
const QByteArray kSameSizeOther = "a sample of goodies, as far as this test is concerned";
const QByteArray kOldSample = "an older sample";

} // namespace

// The index answers the scan's two questions: is a file of this size worth
// reading, and which signature do its hashes match.
class SignatureIndexTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matchesBySha256AndByMd5_data();
    void matchesBySha256AndByMd5();
    void asksOnlyForTheHashesASizeNeeds();
    void signaturesOfAnySizeHaveABound();
    void theFirstListingOfAHashWins();
    void aListPastTheBudgetIsDroppedWhole();
    void manySignaturesOfManySizes();
};

void SignatureIndexTest::matchesBySha256AndByMd5_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("matches");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("list");
    QTest::addColumn<HashKind>("kind");
    QTest::newRow("by SHA-256") << kSample << true << u"Sample.A"_s << u"main.hsb"_s
                                << HashKind::Sha256;
    QTest::newRow("by MD5") << kOldSample << true << u"Old.B"_s << u"old.hdb"_s << HashKind::Md5;
    // The size is listed, so only the digest can tell this content from the sample. The next row
    // fails on size already: no list here has a one-byte entry.
    QTest::newRow("same size, other content")
        << kSameSizeOther << false << QString() << QString() << HashKind::Sha256;
    QTest::newRow("other size") << QByteArray("x") << false << QString() << QString()
                                << HashKind::Sha256;
}

void SignatureIndexTest::matchesBySha256AndByMd5()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, matches);
    // Guards the "same size, other content" row, which would prove nothing if the two texts
    // drifted apart in length.
    QCOMPARE(kSample.size(), kSameSizeOther.size());
    SignatureIndexBuilder builder;
    QVERIFY(addList(builder, u"main.hsb"_s, hsbLine(kSample, "Sample.A")));
    QVERIFY(addList(builder, u"old.hdb"_s, hdbLine(kOldSample, "Old.B")));
    const auto index = builder.finish();
    QCOMPARE(index->signatureCount(), 2u);

    const auto match = index->match(quint64(content.size()), digestsOf(content));
    QCOMPARE(match.has_value(), matches);
    // The name, list and kind columns are fillers in rows without a match, so they must not be
    // compared.
    if (!matches)
        return;
    QTEST(match->name, "name");
    QTEST(match->listFile, "list");
    QTEST(match->kind, "kind");
    QCOMPARE(match->size, quint64(content.size()));
    // digestHex gives the digest of the kind that matched, so the expected value has to be chosen
    // by kind.
    QCOMPARE(match->digestHex().toLatin1(),
             match->kind == HashKind::Sha256 ? hexSha256(content) : hexMd5(content));
}

void SignatureIndexTest::asksOnlyForTheHashesASizeNeeds()
{
    SignatureIndexBuilder builder;
    // With the next list this puts size 53 in SHA-256 only, size 5 in both kinds and size 3 in MD5
    // only. Sizes 4 and 0 are in neither, so no hash is wanted for them.
    QVERIFY(addList(builder, u"a.hsb"_s, hsbLine(kSample, "A") + hsbLine("12345", "B")));
    QVERIFY(addList(builder, u"b.hdb"_s, hdbLine("12345", "C") + hdbLine("123", "D")));
    const auto index = builder.finish();
    // Turns the two flags into one text, so that a single comparison checks both and a failure
    // shows which hashes were asked for.
    const auto needs = [&index](quint64 size) -> QByteArray {
        const HashNeeds n = index->needsFor(size);
        return QByteArray(n.sha256 ? "sha256" : "") + (n.md5 ? "md5" : "");
    };
    QCOMPARE(needs(quint64(kSample.size())), "sha256");
    QCOMPARE(needs(5), "sha256md5");
    QCOMPARE(needs(3), "md5");
    QCOMPARE(needs(4), "");
    QCOMPARE(needs(0), "");
    // Both hashes known, the MD5 one matches for its size.
    QCOMPARE(index->match(5, digestsOf("12345"))->name, u"B"_s);
    // The SHA-256 bytes are still there but the flag says not to use them, so the answer moves
    // from B to the MD5 signature C.
    FileDigests md5Only = digestsOf("12345");
    md5Only.hasSha256 = false;
    QCOMPARE(index->match(5, md5Only)->name, u"C"_s);
}

// A ".sha256" line carries no size, so its signature applies to sizes from 1 up to and including
// kAnySizeLimit. Empty files and files one byte over the limit are not asked for.
void SignatureIndexTest::signaturesOfAnySizeHaveABound()
{
    SignatureIndexBuilder builder;
    QVERIFY(addList(builder, u"feed.sha256"_s, QByteArray(hexSha256(kSample) + "  sample.bin\n")));
    const auto index = builder.finish();
    QVERIFY(index->needsFor(1).sha256);
    QVERIFY(index->needsFor(SignatureIndex::kAnySizeLimit).sha256);
    QVERIFY(!index->needsFor(SignatureIndex::kAnySizeLimit + 1).any());
    QVERIFY(!index->needsFor(0).any());
    const auto match = index->match(quint64(kSample.size()), digestsOf(kSample));
    QVERIFY(match);
    QCOMPARE(match->name, u"sample.bin"_s);
    // The list gave no size, so the match reports the size of the file that was looked up.
    QCOMPARE(match->size, quint64(kSample.size()));
}

// The same hash and size come three times, twice in a.hsb and once in b.hsb, and only the first is
// kept. The entry without a size is counted apart, yet the sized one is the answer.
void SignatureIndexTest::theFirstListingOfAHashWins()
{
    SignatureIndexBuilder builder;
    QVERIFY(addList(builder, u"a.hsb"_s, hsbLine(kSample, "First") + hsbLine(kSample, "Again")));
    QVERIFY(addList(builder, u"b.hsb"_s, hsbLine(kSample, "Later")));
    QVERIFY(addList(builder, u"c.sha256"_s, QByteArray(hexSha256(kSample) + "  any size\n")));
    const auto index = builder.finish();
    QCOMPARE(index->signatureCount(), 2u); // the sized one, once, and the one of any size
    const auto match = index->match(quint64(kSample.size()), digestsOf(kSample));
    QCOMPARE(match->name, u"First"_s);
    QCOMPARE(match->listFile, u"a.hsb"_s);
}

void SignatureIndexTest::aListPastTheBudgetIsDroppedWhole()
{
    // Room for the names' first chunk and a few signatures.
    SignatureIndexBuilder builder((std::size_t(1) << 20) +
                                  40 * DigestTable<32>::kBytesPerSignature);
    QVERIFY(addList(builder, u"small.hsb"_s, hsbLine(kSample, "Small")));
    QByteArray big;
    // A hundred signatures against room for about forty, so the builder has to refuse partway
    // through the list.
    for (int i = 0; i < 100; ++i) {
        const QByteArray content = "content " + QByteArray::number(i);
        big += hsbLine(content, QByteArray("Big" + QByteArray::number(i)));
    }
    QVERIFY(!addList(builder, u"big.hsb"_s, big));
    // Adding this list shows that the builder still works, and still has room, after a list was
    // dropped.
    QVERIFY(addList(builder, u"after.hdb"_s, hdbLine(kOldSample, "After")));
    const auto index = builder.finish();
    QCOMPARE(index->signatureCount(), 2u);
    // "content 0" is 9 bytes long and the first line of the refused list. Finding it would mean
    // that part of the list had stayed.
    QVERIFY(!index->match(9, digestsOf("content 0")));
    QCOMPARE(index->match(quint64(kSample.size()), digestsOf(kSample))->listFile, u"small.hsb"_s);
    QCOMPARE(index->match(quint64(kOldSample.size()), digestsOf(kOldSample))->listFile,
             u"after.hdb"_s);
}

void SignatureIndexTest::manySignaturesOfManySizes()
{
    // More than one chunk of signatures, sizes shared and not, names in runs.
    SignatureIndexBuilder builder;
    QByteArray list;
    QList<QByteArray> contents;
    for (int i = 0; i < 70000; ++i) {
        // The leading number keeps the contents distinct, while the padding makes sizes repeat.
        // For i = 997 it is "997" and 97 times "z", 100 bytes, under the name Family142, which
        // seven neighbouring lines share.
        contents.append(QByteArray::number(i) + QByteArray(i % 300, 'z'));
        list += hsbLine(contents.last(), QByteArray("Family" + QByteArray::number(i / 7)));
    }
    QVERIFY(addList(builder, u"many.hsb"_s, list));
    const auto index = builder.finish();
    QCOMPARE(index->signatureCount(), std::size_t(contents.size()));
    // Looks up 71 entries spread over the list, from 0 to 69790, to keep the test quick.
    for (int i = 0; i < contents.size(); i += 997) {
        const auto match = index->match(quint64(contents.at(i).size()), digestsOf(contents.at(i)));
        QVERIFY2(match, qPrintable(QString::number(i)));
        QCOMPARE(match->name, u"Family"_s + QString::number(i / 7));
    }
    // The digest is in the index, but with size 7, and it is asked for with size 6, which other
    // content has. Size and digest must belong together.
    QVERIFY(!index->match(quint64(contents.at(5).size()), digestsOf(contents.at(6))));
    // Allows 64 bytes for each signature, half of which the SHA-256 digest takes, plus 2 MiB of
    // fixed room: 6,577,152 bytes for 70,000 signatures.
    QVERIFY(index->memoryBytes() < std::size_t(contents.size()) * 64 + (std::size_t(2) << 20));
}

QTEST_GUILESS_MAIN(SignatureIndexTest)
#include "tst_signature_index.moc"
