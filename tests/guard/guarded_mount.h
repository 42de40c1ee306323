#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace brindle::test {

// A tmpfs of the test's own, mounted in its private mount namespace: the
// only kind of file system a test may let a guard mark, since no other
// process sees it. Call enter() in initTestCase, before any thread starts.
class GuardedMount {
public:
    // Empty when the namespace and the mount are made, else why not.
    QString enter();
    ~GuardedMount();
    QByteArray path() const { return m_path; }
    // Writes a file on it (the test's own process is never held).
    QByteArray write(const QByteArray &name, const QByteArray &content, bool executable = false);

private:
    QTemporaryDir m_parent;
    QByteArray m_path;
};

// A zip of one member, as Python's zipfile writes it.
QByteArray zipOf(const QByteArray &memberName, const QByteArray &content);

} // namespace brindle::test
