#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace brindle {

// A blacklist file: one entry per line, lines ended by CR LF or a lone CR.
// A lone LF is not a line end, so it stays inside its entry. Entries are kept
// exactly as written: blanks, empty lines and lines that are no address
// included. A line end at the very end adds no empty entry.
class BlacklistFile {
public:
    // Larger files are refused rather than read: a real list of addresses is a
    // small fraction of this, and a runaway file must not stall the window.
    static constexpr qint64 kMaximumSize = 64 * 1024 * 1024;

    struct Contents {
        bool ok = false;
        QStringList entries;
        QString problem; // why the file could not be read, when not ok
    };

    static QStringList parse(QByteArrayView bytes);
    static Contents read(const QString &filePath);
};

} // namespace brindle
