// The minisign key and signature readers and the verifier, against keys and
// signatures made by the real minisign program; every verdict is checked
// against `minisign -V` on the same bytes.

#include "support/minisign_tool.h"
#include "support/required_input.h"
#include "update/minisign_public_key.h"
#include "update/minisign_signature.h"
#include "update/signature_verifier.h"

#include <QTemporaryFile>
#include <QtTest>

#include <functional>
#include <memory>

using namespace brindle;
using namespace Qt::StringLiterals;
using brindle::test::MinisignKeyPair;
using Outcome = SignatureCheck::Outcome;
using Kind = MinisignKeyPair::Kind;

// The macro specializes a Qt template, so it stands at global scope with the enum's full name. The
// verification test carries an Outcome column, and test data travels through Qt's metatype system.
Q_DECLARE_METATYPE(brindle::SignatureCheck::Outcome)

namespace {

// The _ba literal carries its own length, so the NUL does not end it and the bytes behind it are
// signed and verified too. The blank after \x02 also ends that hex escape; a hex digit there would
// be swallowed by it.
const QByteArray kContent = "Jet database bytes stand-in\r\n\x00\x01\x02 and more"_ba;

// The signature's second line re-encoded after `change` has edited its
// 74 bytes (algorithm, key id, signature).
QByteArray withSignatureLine(const QByteArray &signature,
                             const std::function<void(QByteArray &)> &change)
{
    // Splitting text that ends in a line feed leaves an empty last item, so the join at the end
    // gives that line feed back. The text must have at least two lines.
    QList<QByteArray> lines = signature.split('\n');
    QByteArray bytes = QByteArray::fromBase64(lines[1]);
    change(bytes);
    lines[1] = bytes.toBase64();
    return lines.join('\n');
}

// The index counts from 0, so 2 is the trusted comment. The new line is given without its line
// feed, which the join puts back.
QByteArray replaceLine(const QByteArray &signature, int index, const QByteArray &line)
{
    QList<QByteArray> lines = signature.split('\n');
    lines[index] = line;
    return lines.join('\n');
}

// The offset just after the n-th line feed (n from 1).
qsizetype afterLine(const QByteArray &text, int n)
{
    // Starting at -1 makes the first search begin at 0. For "a\nb\n" and n = 2 the position goes
    // from -1 to 1 to 3, and 4 is returned. The text must hold n line feeds, since a miss gives -1
    // and the next search would start again from the top.
    qsizetype at = -1;
    for (int i = 0; i < n; ++i)
        at = text.indexOf('\n', at + 1);
    return at + 1;
}

} // namespace

// Each data function makes its rows with the two key pairs from initTestCase, and the test of the
// same name runs once for each row. The second pair stands for a stranger whose signatures and key
// are well formed but not ours. Verification goes through memory first, then through a file on
// disk; the key reader is tested by itself at the end.
class TestMinisignSignatures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void verification_data();
    void verification();
    void fileVerification_data();
    void fileVerification();
    void publicKey_data();
    void publicKey();

private:
    // Held by pointer so that no key pair is made before initTestCase has looked for the minisign
    // program.
    std::unique_ptr<MinisignKeyPair> m_ours;
    std::unique_ptr<MinisignKeyPair> m_theirs;
};

// Qt Test runs this before the data functions and runs none of them if it fails or is skipped, so
// they can use both pairs without a null check.
void TestMinisignSignatures::initTestCase()
{
    if (MinisignKeyPair::program().isEmpty())
        BRINDLE_SKIP_UNLESS_CI("minisign is not installed");
    m_ours = std::make_unique<MinisignKeyPair>();
    m_theirs = std::make_unique<MinisignKeyPair>();
    QVERIFY2(m_ours->isValid(), qPrintable(m_ours->error()));
    QVERIFY2(m_theirs->isValid(), qPrintable(m_theirs->error()));
}

void TestMinisignSignatures::verification_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("told"); // part of the reason, or the trusted comment

    const QString comment = QStringLiteral("definitions of 2027-03-01, build 41");
    // Both kinds sign the same content with the same comment, so rows that differ only in kind can
    // share their expectations.
    const QByteArray prehashed = m_ours->sign(kContent, Kind::Prehashed, comment);
    const QByteArray legacy = m_ours->sign(kContent, Kind::Legacy, comment);
    const QByteArray other = "another database";

    QTest::newRow("prehashed") << kContent << prehashed << Outcome::Verified << comment;
    QTest::newRow("legacy") << kContent << legacy << Outcome::Verified << comment;
    // minisign's default comment begins with the time of signing, so only the part after it can be
    // compared.
    QTest::newRow("default trusted comment")
        << kContent << m_ours->sign(kContent) << Outcome::Verified << "\tfile:signed\thashed";
    QTest::newRow("UTF-8 trusted comment")
        << kContent << m_ours->sign(kContent, Kind::Prehashed, QStringLiteral("Définitions №7"))
        << Outcome::Verified << QStringLiteral("Définitions №7");
    QTest::newRow("empty file") << QByteArray() << m_ours->sign(QByteArray()) << Outcome::Verified
                                << "file:signed";
    // The replace works in place, hence the copy. The comment's signature covers the text without
    // a carriage return, so this verifies only if the reader drops it from the line end.
    QTest::newRow("CR LF line ends")
        << kContent << QByteArray(prehashed).replace("\n", "\r\n") << Outcome::Verified << comment;
    QTest::newRow("no line feed after the last line")
        << kContent << prehashed.chopped(1) << Outcome::Verified << comment;
    QTest::newRow("lines after the fourth are not read")
        << kContent << prehashed + "whatever follows\n"
        << Outcome::Verified << comment;
    QTest::newRow("untrusted comment changed (it is not signed)")
        << kContent << replaceLine(prehashed, 0, "untrusted comment: anything at all")
        << Outcome::Verified << comment;

    // Three alterations for either kind. The first two leave the comment's signature valid and
    // break only the file's; the third does the reverse, which is why its outcome differs.
    for (const auto &[name, signature] :
         {std::pair{"prehashed", prehashed}, std::pair{"legacy", legacy}}) {
        QTest::addRow("%s, another file", name)
            << other << signature << Outcome::Mismatch << "does not match it";
        // The extra byte is a NUL, which a comparison that stops at the end of a C string would
        // miss.
        QTest::addRow("%s, file one byte longer", name)
            << kContent + '\0' << signature << Outcome::Mismatch << "does not match it";
        QTest::addRow("%s, trusted comment altered", name)
            << kContent << replaceLine(signature, 2, "trusted comment: definitions of 2099")
            << Outcome::CommentAltered << "trusted comment";
    }
    // The reason must name the signature's key first and ours second. Both ids are padded to 16
    // hex digits because minisign may leave out leading zeros.
    QTest::newRow("another key") << kContent << m_theirs->sign(kContent) << Outcome::OtherKey
                                 << QString(u"another key (key id " +
                                            m_theirs->keyIdFromComment().rightJustified(16, u'0') +
                                            u") than the update key (key id " +
                                            m_ours->keyIdFromComment().rightJustified(16, u'0') +
                                            u')');
    // A decoded key line is 42 bytes: 2 for the algorithm, 8 for the key id and 32 for the key.
    // The id has the same offset in a signature line, so it can be copied straight across.
    const QByteArray ourId = QByteArray::fromBase64(m_ours->publicKeyLine()).mid(2, 8);
    // With our id written in, the signature gets past the key id comparison, yet neither of its
    // two signatures fits our key. Expecting CommentAltered here fixes the order: the comment's
    // signature is judged before the file's.
    QTest::newRow("another key, our key id written in")
        << kContent
        << withSignatureLine(m_theirs->sign(kContent),
                             [&](QByteArray &bytes) { bytes.replace(2, 8, ourId); })
        << Outcome::CommentAltered << "trusted comment";
    // The comment's signature covers the 64 signature bytes and the comment but not the algorithm
    // bytes, so it still holds. The file's does not, because "Ed" signs the content itself and
    // "ED" its hash.
    QTest::newRow("kind byte changed from ED to Ed")
        << kContent << withSignatureLine(prehashed, [](QByteArray &bytes) { bytes[1] = 'd'; })
        << Outcome::Mismatch << "does not match it";
    QTest::newRow("unknown algorithm")
        << kContent << withSignatureLine(prehashed, [](QByteArray &bytes) { bytes[0] = 'X'; })
        << Outcome::Malformed << "neither \"ED\" nor \"Ed\"";

    // Each offset is the start of a line. A cut exactly there leaves the line before it whole and
    // the next one absent, which is told differently from a cut inside a line.
    const qsizetype line2 = afterLine(prehashed, 1);
    const qsizetype line3 = afterLine(prehashed, 2);
    const qsizetype line4 = afterLine(prehashed, 3);
    // The prefix "untrusted comment: " has 19 characters, so a cut at 25 leaves six of the
    // comment. The signature line has 100 characters, so 50 is its middle. A cut in the fourth
    // line cannot be told by a lacking line feed, as that is allowed there; it shows only in the
    // line's length.
    const struct {
        const char *name;
        qsizetype cut;
        const char *told;
    } cuts[] = {{"empty", 0, "it is empty"},
                {"inside the untrusted comment", 25, "ends inside its untrusted comment line"},
                {"after the untrusted comment", line2, "ends before its signature line"},
                {"inside the signature line", line2 + 50, "ends inside its signature line"},
                {"after the signature line", line3, "ends before its trusted comment line"},
                {"inside the trusted comment", line3 + 20, "ends inside its trusted comment line"},
                {"after the trusted comment", line4, "ends before its comment signature line"},
                {"inside the comment signature", line4 + 40, "fourth line is not"}};
    for (const auto &cut : cuts)
        QTest::addRow("cut short: %s", cut.name)
            << kContent << prehashed.left(cut.cut) << Outcome::Malformed
            << QString::fromLatin1(cut.told);

    // The last line runs on, so that minisign (which reads no further than
    // four lines) refuses it too.
    QTest::newRow("1 MB") << kContent << prehashed.chopped(1) + QByteArray(1 << 20, 'A')
                          << Outcome::Malformed
                          << "a signature file is never longer than 16384 bytes";
    // A fixed formula gives the same bytes on each run. The first is 7, so the prefix check fails
    // at once, and 4096 bytes stay below the size limit, which would otherwise be the reason
    // given.
    QByteArray garbage(4096, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 151 + 7) % 256);
    QTest::newRow("binary garbage")
        << kContent << garbage << Outcome::Malformed << "first line does not start with";
    QTest::newRow("an HTML page") << kContent << QByteArray("<html><body>Not here</body></html>\n")
                                  << Outcome::Malformed << "first line does not start with";
    // The first line of a key file passes as an untrusted comment. Its second is too short for a
    // signature, but the lack of a third line is what gets reported.
    QTest::newRow("a public key file") << kContent << m_ours->publicKeyFile() << Outcome::Malformed
                                       << "ends before its trusted comment line";
    // The length of 100 is right, so only the characters can be the cause.
    QTest::newRow("signature line not base64")
        << kContent << replaceLine(prehashed, 1, QByteArray(100, '!')) << Outcome::Malformed
        << "second line is not";
    // 74 bytes encode to 100 characters ending in one "=". That padding is what is dropped here,
    // and a lenient decoder would still return all 74 bytes.
    QTest::newRow("signature line one character short")
        << kContent << replaceLine(prehashed, 1, prehashed.split('\n')[1].chopped(1))
        << Outcome::Malformed << "second line is not";
    // This and the next three rows also break the comment's signature. Malformed is expected all
    // the same, so the text is checked before any signature is.
    QTest::newRow("control character in the trusted comment")
        << kContent << replaceLine(prehashed, 2, "trusted comment: bell\x07") << Outcome::Malformed
        << "control characters";
    QTest::newRow("trusted comment not UTF-8")
        << kContent << replaceLine(prehashed, 2, "trusted comment: caf\xe9") << Outcome::Malformed
        << "not UTF-8";
    QTest::newRow("carriage return inside a line")
        << kContent << replaceLine(prehashed, 2, "trusted comment: a\rb") << Outcome::Malformed
        << "holds a carriage return";
    // With its prefix of 17 characters the line is 8197 bytes long while the comment alone is
    // 8180, so the limit of 8190 counts the whole line. The file as a whole stays under 16384
    // bytes.
    QTest::newRow("trusted comment too long")
        << kContent << replaceLine(prehashed, 2, "trusted comment: " + QByteArray(8180, 'x'))
        << Outcome::Malformed << "longer than 8190 bytes";
}

void TestMinisignSignatures::verification()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, signature);
    QFETCH(Outcome, outcome);
    QFETCH(QString, told);
    const auto key = MinisignPublicKey::parse(m_ours->publicKeyLine(), nullptr);
    QVERIFY(key);

    const SignatureCheck check = SignatureVerifier(*key).verify(content, signature);

    QCOMPARE(check.outcome, outcome);
    // A good signature has no reason, and a refused one must not hand out its comment, since
    // nothing then vouches for that text.
    if (check.verified()) {
        QVERIFY(check.reason.isEmpty());
        QVERIFY2(check.trustedComment.contains(told), qPrintable(check.trustedComment));
    } else {
        QVERIFY2(check.reason.contains(told), qPrintable(check.reason));
        QVERIFY(check.trustedComment.isEmpty());
    }
    // The tool that wrote the signature agrees on every verdict.
    QCOMPARE(m_ours->minisignAccepts(content, signature), check.verified());
}

void TestMinisignSignatures::fileVerification_data()
{
    // The kind travels as an int and is cast back in the test, so the enum needs no metatype
    // declaration.
    QTest::addColumn<int>("kind");
    QTest::newRow("prehashed, read in pieces") << int(Kind::Prehashed);
    QTest::newRow("legacy, read whole") << int(Kind::Legacy);
}

void TestMinisignSignatures::fileVerification()
{
    QFETCH(int, kind);
    // Larger than one piece of the hash, and not a multiple of it.
    QByteArray content(3 * 64 * 1024 + 1234, '\0');
    // Without the second term the pattern would repeat every 256 bytes and all 64 KB pieces would
    // be equal, hiding a piece read twice or out of order. With it, byte 0 is 0 and byte 65536 is
    // 65.
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char(i * 7 + i / 1000);
    const QByteArray signature = m_ours->sign(content, Kind(kind), QStringLiteral("big file"));
    const SignatureVerifier verifier(*MinisignPublicKey::parse(m_ours->publicKeyLine(), nullptr));
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(content);
    file.flush();

    const SignatureCheck good = verifier.verifyFile(file.fileName(), signature);
    QVERIFY2(good.verified(), qPrintable(good.reason));
    QCOMPARE(good.trustedComment, QStringLiteral("big file"));

    // One byte changed in the last piece.
    file.seek(content.size() - 1);
    // The last byte was 124, so writing "!" (33) really changes it. The flush matters because
    // verifyFile opens the file by name and would not see bytes still in this object's buffer.
    file.write("!");
    file.flush();
    QCOMPARE(verifier.verifyFile(file.fileName(), signature).outcome, Outcome::Mismatch);

    const SignatureCheck missing =
        verifier.verifyFile(file.fileName() + QStringLiteral(".gone"), signature);
    // A file that cannot be read has an outcome of its own, so it is not mistaken for one that was
    // changed.
    QCOMPARE(missing.outcome, Outcome::CannotCheck);
    QVERIFY2(missing.reason.startsWith(u"it could not be read"), qPrintable(missing.reason));
}

void TestMinisignSignatures::publicKey_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("problem"); // empty: a key, our own

    const QByteArray line = m_ours->publicKeyLine();
    const QByteArray file = m_ours->publicKeyFile();
    QTest::newRow("key line") << line << QString();
    QTest::newRow("whole .pub file") << file << QString();
    QTest::newRow("whole .pub file, CR LF") << QByteArray(file).replace("\n", "\r\n") << QString();
    // Blanks are dropped around the key line only; the "blank inside" row shows that one within it
    // is refused.
    QTest::newRow("blanks and blank lines around") << "\n  \t" + line + "  \r\n\r\n" << QString();

    QTest::newRow("empty") << QByteArray() << "it is empty";
    QTest::newRow("blanks only") << QByteArray(" \r\n\t\n") << "it is empty";
    QTest::newRow("comment only") << file.split('\n')[0] << "key line after the comment is missing";
    QTest::newRow("two keys") << line + "\n" + m_theirs->publicKeyLine()
                              << "more than one key line";
    // 42 bytes encode to exactly 56 characters with no padding, so one character less or more can
    // be refused by length alone.
    QTest::newRow("one character short") << line.chopped(1) << "not the 56 characters";
    QTest::newRow("one character more") << line + "A"
                                        << "not the 56 characters";
    QTest::newRow("not base64") << QByteArray(line).replace(10, 1, "!") << "not the 56 characters";
    QTest::newRow("blank inside") << QByteArray(line).insert(20, ' ') << "not the 56 characters";
    QTest::newRow("a signature line")
        << m_ours->sign(kContent).split('\n')[1] << "not the 56 characters";
    // "Ed" becomes "ED", which is known as a signature kind but not as a key's algorithm. The
    // length stays right, so the algorithm check is the one reached.
    QByteArray otherAlgorithm = QByteArray::fromBase64(line);
    otherAlgorithm[1] = 'D';
    QTest::newRow("another algorithm") << otherAlgorithm.toBase64() << "not an Ed25519 key";
    QTest::newRow("the secret key file") << m_ours->secretKeyFile() << "secret key";
    // Trimmed, this would be a good key. The refusal shows that the limit is applied to the text
    // as given, here 4152 bytes.
    QTest::newRow("longer than 4096 bytes")
        << line + QByteArray(4096, ' ') << "longer than 4096 bytes";
}

void TestMinisignSignatures::publicKey()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, problem);
    QString error;

    const std::optional<MinisignPublicKey> key = MinisignPublicKey::parse(text, &error);

    // An empty problem marks the rows that must give our own key; the others end here.
    if (!problem.isEmpty()) {
        QVERIFY(!key);
        QVERIFY2(error.contains(problem), qPrintable(error));
        return;
    }
    QVERIFY2(key, qPrintable(error));
    // The id is the one minisign wrote into the comment of the .pub file
    // (older minisign leaves out leading zeros).
    bool ok = false;
    // Compared as numbers, so leading zeros do not matter. The flag checked next rules out an id
    // that is not hexadecimal and was read as 0, and the size check demands that ours keeps its
    // zeros.
    QCOMPARE(key->keyIdText().toULongLong(&ok, 16),
             m_ours->keyIdFromComment().toULongLong(nullptr, 16));
    QVERIFY(ok);
    QCOMPARE(key->keyIdText().size(), 16);
    const QByteArray decoded = QByteArray::fromBase64(m_ours->publicKeyLine());
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(key->ed25519Key().data()), 32),
             decoded.right(32));
}

// A core application without a GUI is enough, so the test runs without a display.
QTEST_GUILESS_MAIN(TestMinisignSignatures)
#include "tst_minisign_signatures.moc"
