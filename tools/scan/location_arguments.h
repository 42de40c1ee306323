#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace brindle {

// The paths a user gave brindle-scan, checked before the scan: each a file or
// a folder, made absolute (from the working folder's own bytes, which need
// not be UTF-8) and cleaned of "." and ".." by its text, as the shell's
// `cd` reads them. A path that cannot be scanned gives an error line and
// the others are scanned all the same.
class LocationArguments {
public:
    // `arguments` as path_text holds them.
    explicit LocationArguments(const QStringList &arguments);

    // The paths to scan, in the order given, as path_text holds them.
    const QStringList &locations() const { return m_locations; }
    // One line (without a line end) for each path that cannot be scanned.
    const QStringList &errors() const { return m_errors; }

    // `path` absolute and cleaned: no ".", "..", empty or trailing part.
    static QByteArray absoluteCleanPath(const QByteArray &path, const QByteArray &workingFolder);

private:
    QStringList m_locations;
    QStringList m_errors;
};

} // namespace brindle
