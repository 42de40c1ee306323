#pragma once

#include <QByteArray>
#include <QString>

namespace brindle::test {

// Makes files and folders under a root folder, by raw relative path, so that
// names need not be valid UTF-8.
class TreeBuilder {
public:
    explicit TreeBuilder(QString root);
    const QString &root() const { return m_root; }
    QByteArray rawRoot() const;

    void file(const QByteArray &relativePath, const QByteArray &content = {}) const;
    void folder(const QByteArray &relativePath) const;
    void symlink(const QByteArray &relativePath, const QByteArray &target) const;

private:
    QString m_root;
};

} // namespace brindle::test
