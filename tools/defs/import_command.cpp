/*
 * Turns a text list of SHA-256 digests into signature lines on standard output. The arguments are
 * settled first, then the list is read line by line: digestOf picks the digest out of a line, a
 * set of digests already written drops repeats, and the rest go out at once in the order read.
 * Messages go to standard error, so the output can be redirected into a list. A write failure
 * midway therefore leaves the earlier lines already written.
 */
#include "import_command.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstdio>

namespace brindle {

namespace {

// SHA-256 gives 32 bytes, and each takes two hex digits.
constexpr qsizetype kDigestHexLength = 64;
// A feed of every sample ever seen is a few million lines; a file much
// larger than that is not such a list.
constexpr qint64 kMaxListBytes = qint64(1) << 30;

bool isHexDigest(QByteArrayView text)
{
    if (text.size() != kDigestHexLength)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// The digest a feed line holds: the line itself, or its first field when
// the feed adds some after blanks or a comma; quotes around it are dropped.
QByteArray digestOf(QByteArray line)
{
    line = line.trimmed();
    // The earliest separator wins, whichever kind it is; with none, the whole line is the field. A
    // quoted digest followed by a comma and a file name is cut to 66 characters, then to 64
    // without its quotes.
    qsizetype cut = line.size();
    for (const char separator : {' ', '\t', ','}) {
        const qsizetype at = line.indexOf(separator);
        if (at >= 0 && at < cut)
            cut = at;
    }
    QByteArray field = line.left(cut);
    if (field.size() >= 2 && field.startsWith('"') && field.endsWith('"'))
        field = field.mid(1, field.size() - 2);
    // Lower case makes the same digest in either case one entry in the caller's set. An empty
    // result means no digest.
    return isHexDigest(field) ? field.toLower() : QByteArray();
}

// A name as a list line can hold it (no colon, no control character).
QByteArray signatureName(const QString &name)
{
    QByteArray bytes = name.toUtf8();
    for (char &c : bytes) {
        if (c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '_';
    }
    return bytes;
}

int failWith(const QString &message, int code)
{
    std::fprintf(stderr, "brindle-defs: %s\n", message.toLocal8Bit().constData());
    return code;
}

} // namespace

int importSha256(const QStringList &arguments)
{
    if (arguments.size() != 1 && !(arguments.size() == 3 && arguments.at(1) == u"--name"))
        return failWith(QStringLiteral("usage: brindle-defs import-sha256 LIST [--name NAME]"), 2);
    const QString path = arguments.at(0);
    // Without --name, "feed.v2.txt" gives the name "feed.v2", and ".txt" gives none and is refused
    // below.
    const QByteArray name =
        signatureName(arguments.size() == 3 ? arguments.at(2) : QFileInfo(path).completeBaseName());
    if (name.isEmpty())
        return failWith(QStringLiteral("the signatures need a name (--name NAME)"), 2);
    QFile list(path);
    if (!QFileInfo(path).isFile() || !list.open(QIODevice::ReadOnly))
        return failWith(QStringLiteral("%1: cannot read it as a list").arg(path), 1);
    if (list.size() > kMaxListBytes)
        return failWith(QStringLiteral("%1: it is larger than 1 GB").arg(path), 1);

    QSet<QByteArray> seen;
    qint64 lineNumber = 0;
    qint64 skipped = 0;
    while (!list.atEnd()) {
        const QByteArray line = list.readLine();
        // Blank and comment lines count too, so the number reported matches the line in the file.
        ++lineNumber;
        const QByteArray text = line.trimmed();
        if (text.isEmpty() || text.startsWith('#') || text.startsWith(';'))
            continue;
        const QByteArray digest = digestOf(text);
        if (digest.isEmpty()) {
            // Only the first five bad lines are shown; the rest are just counted for the summary.
            if (++skipped <= 5)
                std::fprintf(stderr, "brindle-defs: %s:%lld: not a SHA-256 digest\n",
                             QFile::encodeName(path).constData(),
                             static_cast<long long>(lineNumber));
            continue;
        }
        if (seen.contains(digest))
            continue;
        seen.insert(digest);
        const QByteArray out = digest + ":*:" + name + '\n';
        if (std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout) !=
            std::size_t(out.size()))
            return failWith(QStringLiteral("cannot write the list"), 1);
    }
    if (skipped > 0)
        std::fprintf(stderr, "brindle-defs: %s: %lld %s skipped\n",
                     QFile::encodeName(path).constData(), static_cast<long long>(skipped),
                     skipped == 1 ? "line" : "lines");
    // Skipped lines alone are no failure, but a list without a single digest is.
    if (seen.isEmpty())
        return failWith(QStringLiteral("%1: no SHA-256 digest in it").arg(path), 1);
    return 0;
}

} // namespace brindle
