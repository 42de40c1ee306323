#pragma once

#include <QProcess>
#include <QString>
#include <QUrl>

namespace brindle::test {

// Python's http.server serving a folder on 127.0.0.1: the plain static web
// server the README tells publishers is enough for an update folder.
class StaticFolderServer {
public:
    // The python3 executable, or an empty text when it is not installed.
    static QString python();

    ~StaticFolderServer();

    // Starts serving `folder` and waits until the server says its port.
    bool start(const QString &folder, QString *error);
    // http://127.0.0.1:<port>/<path>
    QUrl url(const QString &path) const;

private:
    QProcess m_process;
    int m_port = 0;
};

} // namespace brindle::test
