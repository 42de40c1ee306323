#include "support/tree_builder.h"

#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle::test {

TreeBuilder::TreeBuilder(QString root) : m_root(std::move(root))
{
}

QByteArray TreeBuilder::rawRoot() const
{
    return QFile::encodeName(m_root);
}

void TreeBuilder::folder(const QByteArray &relativePath) const
{
    // Every missing parent too.
    QByteArray path = rawRoot();
    for (const QByteArray &part : relativePath.split('/')) {
        if (part.isEmpty())
            continue;
        path += '/' + part;
        if (mkdir(path.constData(), 0755) != 0 && errno != EEXIST)
            QFAIL(qPrintable(QStringLiteral("cannot make folder ") + QFile::decodeName(path)));
    }
}

void TreeBuilder::file(const QByteArray &relativePath, const QByteArray &content) const
{
    const qsizetype slash = relativePath.lastIndexOf('/');
    if (slash > 0)
        folder(relativePath.left(slash));
    const QByteArray path = rawRoot() + '/' + relativePath;
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        QFAIL(qPrintable(QStringLiteral("cannot make file ") + QFile::decodeName(path)));
    if (!content.isEmpty() && write(fd, content.constData(), std::size_t(content.size())) < 0)
        QFAIL("cannot write file");
    close(fd);
}

void TreeBuilder::symlink(const QByteArray &relativePath, const QByteArray &target) const
{
    const QByteArray path = rawRoot() + '/' + relativePath;
    if (::symlink(target.constData(), path.constData()) != 0)
        QFAIL("cannot make link");
}

} // namespace brindle::test
